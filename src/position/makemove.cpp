#include "position/makemove.h"

#include <cassert>

#include "position/attack.h"
#include "position/board.h"
#include "position/hash.h"

namespace {

void set_square(int sq, int colour, int piece)
{
    square_color[sq] = colour;
    square_piece[sq] = piece;
}

// The rook's corner and castled square for a castling king move to `to`.
void castling_rook_squares(int to, int &corner, int &castled)
{
    switch (to) {
    case 62: corner = 63; castled = 61; break;
    case 58: corner = 56; castled = 59; break;
    case 6: corner = 7; castled = 5; break;
    default: corner = 0; castled = 3; break;
    }
}

// The extra conditions of castling: not out of check, the squares between
// king and rook empty, the squares the king crosses and lands on safe.
bool castling_allowed(int to, int side, int enemy)
{
    if (side_in_check(side))
        return false;
    switch (to) {
    case 62:
        return square_color[61] == EMPTY && square_color[62] == EMPTY && !is_attacked(61, enemy) &&
               !is_attacked(62, enemy);
    case 58:
        return square_color[57] == EMPTY && square_color[58] == EMPTY && square_color[59] == EMPTY &&
               !is_attacked(58, enemy) && !is_attacked(59, enemy);
    case 6:
        return square_color[5] == EMPTY && square_color[6] == EMPTY && !is_attacked(5, enemy) &&
               !is_attacked(6, enemy);
    default:
        return square_color[1] == EMPTY && square_color[2] == EMPTY && square_color[3] == EMPTY &&
               !is_attacked(2, enemy) && !is_attacked(3, enemy);
    }
}

}  // namespace

bool make_move(Move m)
{
    assert(game_ply >= 0 && game_ply <= UNDO_STACK_SIZE);
    const int s = side_to_move;
    const int x = side_waiting;
    const int from = move_from(m);
    const int to = move_to(m);
    const int flags = move_flags(m);

    // 1. Castling conditions, then the rook's move.
    if (flags & MOVE_CASTLE) {
        if (!castling_allowed(to, s, x))
            return false;
        int corner, castled;
        castling_rook_squares(to, corner, castled);
        set_square(castled, square_color[corner], square_piece[corner]);
        set_square(corner, EMPTY, EMPTY);
    }

    // 2. The undo record.
    UndoRecord &record = undo_stack[game_ply];
    record.move = m;
    record.captured = square_piece[to];
    record.castle_rights = castle_rights;
    record.ep_square = ep_square;
    record.halfmove_clock = halfmove_clock;
    record.saved_hash = position_hash;
    game_ply++;
    search_ply++;

    // 3.-5. Rights, en-passant square, fifty-move count.
    castle_rights &= castle_rights_mask[from] & castle_rights_mask[to];
    if (flags & MOVE_PAWN_DOUBLE)
        ep_square = s == WHITE ? to + 8 : to - 8;
    else
        ep_square = NO_SQUARE;
    if (flags & (MOVE_CAPTURE | MOVE_PAWN))
        halfmove_clock = 0;
    else
        halfmove_clock++;

    // 6.-8. The pieces.
    set_square(to, s, (flags & MOVE_PROMOTION) ? move_promotion(m) : square_piece[from]);
    set_square(from, EMPTY, EMPTY);
    if (flags & MOVE_EN_PASSANT)
        set_square(s == WHITE ? to + 8 : to - 8, EMPTY, EMPTY);

    // 9. The turn passes.
    side_to_move = s ^ 1;
    side_waiting = x ^ 1;

    // 10. A move that leaves the mover's king attacked is refused.
    if (side_in_check(s)) {
        take_back();
        return false;
    }

    // 11. The hash of the new position.
    compute_hash();
    return true;
}

void take_back()
{
    assert(game_ply > 0);
    side_to_move ^= 1;
    side_waiting ^= 1;
    const int s = side_to_move;
    const int x = side_waiting;
    game_ply--;
    search_ply--;

    const UndoRecord &record = undo_stack[game_ply];
    const int from = move_from(record.move);
    const int to = move_to(record.move);
    const int flags = move_flags(record.move);
    castle_rights = record.castle_rights;
    ep_square = record.ep_square;
    halfmove_clock = record.halfmove_clock;
    position_hash = record.saved_hash;

    set_square(from, s, (flags & MOVE_PROMOTION) ? PAWN : square_piece[to]);
    if (record.captured == EMPTY)
        set_square(to, EMPTY, EMPTY);
    else
        set_square(to, x, record.captured);
    if (flags & MOVE_CASTLE) {
        int corner, castled;
        castling_rook_squares(to, corner, castled);
        set_square(corner, s, ROOK);
        set_square(castled, EMPTY, EMPTY);
    }
    if (flags & MOVE_EN_PASSANT)
        set_square(s == WHITE ? to + 8 : to - 8, x, PAWN);
}
