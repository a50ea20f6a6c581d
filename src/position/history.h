// Long games: the undo stack holds a bounded number of moves, but only the
// moves since the last capture or pawn move can matter to what follows
// (repetitions and the fifty-move count look no further back).
#pragma once

#include "position/types.h"

// Starts the position afresh at the last move that cannot be repeated (a
// capture or a pawn move) and plays the moves since then again: the same
// position with the same repetition history in fewer undo records.  What
// is dropped: the moves before that point (they can no longer be taken
// back), the game's move numbers (the position counts moves from there)
// and the knowledge that the game began at the initial position.  Returns
// false, changing nothing, when no record would be freed.
bool drop_old_history(Position &pos);
