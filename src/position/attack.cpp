#include "position/attack.h"

#include "position/board.h"

namespace {

bool holds(int sq, int side, int piece) { return sq >= 0 && square_color[sq] == side && square_piece[sq] == piece; }

// Walks from target along the offset to the first occupied square and tells
// whether it holds a piece of `side` that slides that way.
bool ray_attacker(int target, int offset, int side, int straight_piece)
{
    int sq = step_square(target, offset);
    while (sq >= 0 && square_color[sq] == EMPTY)
        sq = step_square(sq, offset);
    return sq >= 0 && square_color[sq] == side && (square_piece[sq] == straight_piece || square_piece[sq] == QUEEN);
}

}  // namespace

// Looks outward from the target: the two pawn squares, the knight and king
// steps, then the eight rays to their first piece.  This gives the same
// answer as walking out from every piece of the attacking side.
bool is_attacked(int target, int side)
{
    const int file = file_of(target);
    if (side == WHITE) {
        if (file != 7 && target + 9 <= 63 && holds(target + 9, WHITE, PAWN))
            return true;
        if (file != 0 && target + 7 <= 63 && holds(target + 7, WHITE, PAWN))
            return true;
    } else {
        if (file != 7 && target - 7 >= 0 && holds(target - 7, side, PAWN))
            return true;
        if (file != 0 && target - 9 >= 0 && holds(target - 9, side, PAWN))
            return true;
    }
    for (int k = 0; k < 8; k++) {
        if (holds(step_square(target, piece_offsets[KNIGHT][k]), side, KNIGHT))
            return true;
        if (holds(step_square(target, piece_offsets[KING][k]), side, KING))
            return true;
    }
    for (int k = 0; k < 4; k++) {
        if (ray_attacker(target, piece_offsets[BISHOP][k], side, BISHOP))
            return true;
        if (ray_attacker(target, piece_offsets[ROOK][k], side, ROOK))
            return true;
    }
    return false;
}

bool side_in_check(int side)
{
    for (int sq = 0; sq < 64; sq++)
        if (square_piece[sq] == KING && square_color[sq] == side)
            return is_attacked(sq, side ^ 1);
    return true;
}
