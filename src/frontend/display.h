// The board diagram, always from White's side.
#pragma once

void show_board();
