// The board diagram, always from White's side, and the result line of a game.
#pragma once

#include "position/gameend.h"

void show_board();
// Prints the result line of the end of the game under the rules (see
// game_end), nothing while the game goes on.
void announce_game_end(Position &pos, GameEndRules rules);
