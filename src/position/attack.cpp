#include "position/attack.h"

#include "position/board.h"
#include "position/squareset.h"

namespace {

// True when the first piece along one of the four directions from target
// is in `sliders`.
bool slider_attacks(int target, const int (&directions)[8], SquareSet sliders, SquareSet occupied)
{
    for (int k = 0; k < 4; k++) {
        const int sq = first_piece_along(target, directions[k], occupied);
        if (sq != NO_SQUARE && contains(sliders, sq))
            return true;
    }
    return false;
}

}  // namespace

// Looks outward from the target: the two pawn squares, the knight and king
// steps, then the eight rays to their first piece.  This gives the same
// answer as walking out from every piece of the attacking side (see
// is_attacked_by_scan).  A ray is followed only when a slider of the right
// kind stands somewhere on its lines at all, which is rarely the case.
bool is_attacked(int target, int side)
{
    if (side != WHITE && side != BLACK)
        return false;
    const SquareSet *own = piece_squares[side];
    if ((pawn_attackers[side][target] & own[PAWN]) || (knight_steps[target] & own[KNIGHT]) ||
        (king_steps[target] & own[KING]))
        return true;
    const SquareSet occupied = colour_squares[WHITE] | colour_squares[BLACK];
    const SquareSet diagonal = own[BISHOP] | own[QUEEN];
    if ((diagonal_lines[target] & diagonal) && slider_attacks(target, piece_directions[BISHOP], diagonal, occupied))
        return true;
    const SquareSet straight = own[ROOK] | own[QUEEN];
    return (straight_lines[target] & straight) && slider_attacks(target, piece_directions[ROOK], straight, occupied);
}

// The king on the lowest square counts: the lowest square of the king set.
bool side_in_check(int side)
{
    if (side != WHITE && side != BLACK)
        return true;
    const SquareSet kings = piece_squares[side][KING];
    return kings == 0 || is_attacked(lowest_square(kings), side ^ 1);
}
