// Static exchange evaluation for the modern search.
#pragma once

#include "position/board.h"
#include "position/piecevalues.h"

// Static exchange evaluation: the material the side to move wins by the
// capture sequence on the move's destination, each side taking with its
// least valuable piece and free to stop.  True when it is at least
// `threshold`.
bool see_at_least(const Position &pos, Move m, int threshold);
