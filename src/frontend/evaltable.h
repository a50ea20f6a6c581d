// The console's "eval": the static evaluation of the current position term
// by term, as a table with a column for each side.
#pragma once

void show_evaluation();
