// From-scratch checks of everything the position keeps move by move.  Tests
// call them after every make and take back; they prove the fast paths.
#pragma once

#include "position/types.h"

// Walks out from every piece of `side`, the plain way, and tells whether
// one of them attacks `target`.
bool is_attacked_by_scan(const Position &pos, int target, int side);
// True when the board arrays agree with each other, the square sets, piece
// counts, piece-square and material sums agree with the arrays, board_key and the hash equal a fresh
// computation, the counters agree with the undo stack, and every square's
// attack answer and both sides' check answers equal the plain scan.  Writes the first disagreement into
// `why` (if given).
bool position_is_consistent(const Position &pos, const char **why = nullptr);
