#include "position/legality.h"

#include "position/attack.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/squareset.h"

namespace {

// Own pieces that are the only piece between the king and an enemy slider
// moving along that line.
SquareSet pinned_pieces(int king, int side)
{
    const SquareSet occupied = colour_squares[WHITE] | colour_squares[BLACK];
    const SquareSet *enemy = piece_squares[side ^ 1];
    const SquareSet diagonal = enemy[BISHOP] | enemy[QUEEN];
    const SquareSet straight = enemy[ROOK] | enemy[QUEEN];
    SquareSet pinned = 0;
    for (int d = 0; d < DIRECTION_COUNT; d++) {
        const SquareSet sliders = is_diagonal(d) ? diagonal : straight;
        if (!(ray[d][king] & sliders))
            continue;
        const int shield = first_piece_along(king, d, occupied);
        if (!contains(colour_squares[side], shield))
            continue;
        const int behind = first_piece_along(shield, d, occupied);
        if (behind != NO_SQUARE && contains(sliders, behind))
            pinned |= square_bit(shield);
    }
    return pinned;
}

bool legal_by_playing(Move m)
{
    if (!make_move(m))
        return false;
    take_back();
    return true;
}

}  // namespace

void prepare_legality_check(LegalityCheck &check)
{
    check = {false, NO_SQUARE, 0};
    const int side = side_to_move;
    if (side != WHITE && side != BLACK)
        return;
    const SquareSet kings = piece_squares[side][KING];
    if (kings == 0 || (kings & (kings - 1)) != 0)
        return;
    check.king = lowest_square(kings);
    if (is_attacked(check.king, side ^ 1))
        return;
    check.usual = true;
    check.pinned = pinned_pieces(check.king, side);
}

bool move_is_legal(Move m, const LegalityCheck &check)
{
    const int from = move_from(m);
    if (!check.usual || (move_flags(m) & (MOVE_CASTLE | MOVE_EN_PASSANT)) || contains(check.pinned, from))
        return legal_by_playing(m);
    if (from != check.king)
        return true;
    // Not in check, so no slider's line runs through the king's square: the
    // board as it stands tells whether the new square is attacked.
    return !is_attacked(move_to(m), side_to_move ^ 1);
}
