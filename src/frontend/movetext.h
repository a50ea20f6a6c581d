// Coordinate move text ("e2e4", "e7e8q"): reading it against the moves of
// ply 0, and writing a move.  Keeps no front-end state, so the search's
// thinking output and the book may use it too.
#pragma once

#include "position/types.h"

constexpr int NO_SUCH_MOVE = -1;  // shaped like a move, but no generated move has its squares
constexpr int NOT_A_MOVE = -2;    // not shaped like a move

// The index in move_list of the ply-0 move that the text names, or one of
// the two codes above.  A fifth letter n, b or r (either case) picks that
// promotion; anything else promotes to a queen.
int parse_coordinate_move(const char *text);
// The move's text in a static buffer that the next call overwrites.
const char *format_move(Move move);
