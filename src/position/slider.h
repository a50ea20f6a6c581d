// The squares pieces attack, as sets: sliders along their rays up to and
// including the first piece in the way, and pawns by colour.
#pragma once

#include "position/squareset.h"

// The squares attacked along direction d from sq, the first occupied one
// included.
inline SquareSet ray_attacks(int sq, int d, SquareSet occupied)
{
    SquareSet a = ray[d][sq];
    const SquareSet blockers = a & occupied;
    if (blockers)
        a ^= ray[d][leads_down(d) ? highest_square(blockers) : lowest_square(blockers)];
    return a;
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
// Every square attacked by some pawn of `side` (White's pawns attack
// towards the eighth rank, the lower square numbers).
inline SquareSet pawn_attack_squares(SquareSet pawns, int side)
{
    if (side == WHITE)
        return ((pawns >> 9) & ~FILE_H_SQUARES) | ((pawns >> 7) & ~FILE_A_SQUARES);
    return ((pawns << 7) & ~FILE_H_SQUARES) | ((pawns << 9) & ~FILE_A_SQUARES);
}
