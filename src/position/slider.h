// The squares pieces attack, as sets: sliders along their rays up to and
// including the first piece in the way, and pawns by colour.
#pragma once

#include "position/squareset.h"

// The squares attacked along direction d from sq, the first occupied one
// included.
inline SquareSet ray_attacks(int sq, int d, SquareSet occupied)
{
    const int blocker = first_piece_along(sq, d, occupied);
    return blocker == NO_SQUARE ? ray[d][sq] : ray[d][sq] ^ ray[d][blocker];
}
inline SquareSet bishop_attacks(int sq, SquareSet occupied)
{
    return ray_attacks(sq, 0, occupied) | ray_attacks(sq, 2, occupied) | ray_attacks(sq, 5, occupied) |
           ray_attacks(sq, 7, occupied);
}
inline SquareSet rook_attacks(int sq, SquareSet occupied)
{
    return ray_attacks(sq, 1, occupied) | ray_attacks(sq, 3, occupied) | ray_attacks(sq, 4, occupied) |
           ray_attacks(sq, 6, occupied);
}
// Every square attacked by some pawn of `side`: the squares from which a
// pawn of the other side would take those pawns.
inline SquareSet pawn_attack_squares(SquareSet pawns, int side) { return pawns_taking(pawns, side ^ 1); }
