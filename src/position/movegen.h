// Move generation: the pseudo-legal moves of the side to move, written into
// the segment of the move list that belongs to search_ply.  Legality (own
// king left attacked, castling through check) is settled later by
// make_move.  The generators only list the moves; their ordering scores are
// the search's business (search/ordering.h).
#pragma once

#include "position/board.h"

// Every pseudo-legal move: each own piece in square order (a8 first), then
// castling by the rights alone, then en passant captures.  A pawn move to
// the last rank is four consecutive entries, the promotions to knight,
// bishop, rook and queen in that order (move text relies on it).
void generate_moves(Position &pos);
// Captures, en passant captures and promotions only, in the same order.
void generate_captures(Position &pos);
