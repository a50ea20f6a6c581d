// Attack and check tests: the whole of the engine's notion of check.
//
// Both are defined here, inline, because make_move asks side_in_check once
// for every move it plays; a call across files would cost a good part of
// the test itself.
#pragma once

#include "position/board.h"
#include "position/squareset.h"

namespace attack_detail {

// True when the first piece along one of the four directions from target
// is in `sliders`.
inline bool slider_attacks(int target, const int (&directions)[8], SquareSet sliders, SquareSet occupied)
{
    for (int k = 0; k < 4; k++) {
        const int sq = first_piece_along(target, directions[k], occupied);
        if (sq != NO_SQUARE && contains(sliders, sq))
            return true;
    }
    return false;
}

}  // namespace attack_detail

// True when at least one piece of `side` attacks `target` (whatever stands
// on the target).  Pawns attack diagonally forward only.
//
// Looks outward from the target: the two pawn squares, the knight and king
// steps, then the eight rays to their first piece.  This gives the same
// answer as walking out from every piece of the attacking side (see
// is_attacked_by_scan).  A ray is followed only when a slider of the right
// kind stands somewhere on its lines at all, which is rarely the case.
inline bool is_attacked(const Position &pos, int target, int side)
{
    if (side != WHITE && side != BLACK)
        return false;
    const SquareSet *own = pos.piece_squares[side];
    if ((pawn_attackers[side][target] & own[PAWN]) || (knight_steps[target] & own[KNIGHT]) ||
        (king_steps[target] & own[KING]))
        return true;
    const SquareSet occupied = pos.colour_squares[WHITE] | pos.colour_squares[BLACK];
    const SquareSet diagonal = own[BISHOP] | own[QUEEN];
    if ((diagonal_lines[target] & diagonal) &&
        attack_detail::slider_attacks(target, piece_directions[BISHOP], diagonal, occupied))
        return true;
    const SquareSet straight = own[ROOK] | own[QUEEN];
    return (straight_lines[target] & straight) &&
           attack_detail::slider_attacks(target, piece_directions[ROOK], straight, occupied);
}

// True when `side`'s king is attacked, or when `side` has no king at all.
// With more than one king, the one on the lowest square counts: the lowest
// square of the king set.
inline bool side_in_check(const Position &pos, int side)
{
    if (side != WHITE && side != BLACK)
        return true;
    const SquareSet kings = pos.piece_squares[side][KING];
    return kings == 0 || is_attacked(pos, lowest_square(kings), side ^ 1);
}
