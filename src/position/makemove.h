// Making and taking back moves on the one position.
#pragma once

#include "position/types.h"

// Plays a move taken from the generators if it is legal and pushes its undo
// record.  Returns false, with the position exactly as before, when the move
// leaves the mover's king attacked or is a castling that is not allowed.
// The caller makes sure there is room on the undo stack.
bool make_move(Position &pos, Move m);
// Undoes the move on top of the undo stack (game_ply must be above 0).
// search_ply goes down with it, as it went up with the move.
void take_back(Position &pos);
// A front end takes back a move of the game itself, outside any search:
// the same, with search_ply left where it is.
void take_back_game_move(Position &pos);

// The search's null move: the side to move passes.  The side swaps, the
// en-passant square goes and the fifty-move count restarts (so that the
// repetition test looks no further back than the pass).  board_key follows
// the board; position_hash keeps the key of the position before the pass,
// and no undo record is pushed.
struct TurnPassRecord {
    int side_to_move, side_waiting, ep_square, halfmove_clock, castle_rights;
    int position_hash, board_key;
};
void pass_turn(Position &pos, TurnPassRecord &record);
// Restores the position from before pass_turn.
void restore_turn(Position &pos, const TurnPassRecord &record);
