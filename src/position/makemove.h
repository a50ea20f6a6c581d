// Making and taking back moves on the one position.
#pragma once

#include "position/types.h"

// Plays a move taken from the generators if it is legal and pushes its undo
// record.  Returns false, with the position exactly as before, when the move
// leaves the mover's king attacked or is a castling that is not allowed.
// The caller makes sure there is room on the undo stack.
bool make_move(Move m);
// Undoes the move on top of the undo stack (game_ply must be above 0).
void take_back();
