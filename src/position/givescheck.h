// Whether a quiet move gives check, told without making it: the moved
// piece attacks the enemy king from its new square, or its old square
// opened a line from one of its own sliders to that king.
#pragma once

#include "position/board.h"
#include "position/slider.h"

// For quiet moves other than castling (no capture, no promotion, no en
// passant: the squares those change are not looked at).
inline bool quiet_move_gives_check(const Position &pos, Move m)
{
    const int side = pos.side_to_move, from = move_from(m), to = move_to(m);
    const SquareSet kings = pos.piece_squares[side ^ 1][KING];
    if (!kings)
        return false;
    const int king = lowest_square(kings);
    const SquareSet occupied =
        (pos.colour_squares[WHITE] | pos.colour_squares[BLACK]) ^ square_bit(from) ^ square_bit(to);
    const SquareSet *own = pos.piece_squares[side];
    // The sliders that stay where they are; the moved piece counts below.
    const SquareSet diagonal = (own[BISHOP] | own[QUEEN]) & ~square_bit(from);
    const SquareSet straight = (own[ROOK] | own[QUEEN]) & ~square_bit(from);
    const SquareSet to_diagonal = bishop_attacks(king, occupied), to_straight = rook_attacks(king, occupied);
    if ((to_diagonal & diagonal) || (to_straight & straight))
        return true;
    switch (pos.square_piece[from]) {
    case PAWN: return contains(pawn_attackers[side][king], to);
    case KNIGHT: return contains(knight_steps[king], to);
    case BISHOP: return contains(to_diagonal, to);
    case ROOK: return contains(to_straight, to);
    case QUEEN: return contains(to_diagonal | to_straight, to);
    default: return false;
    }
}
