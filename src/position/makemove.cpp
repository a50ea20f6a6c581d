#include "position/makemove.h"

#include <cassert>

#include "position/attack.h"
#include "position/board.h"
#include "position/hash.h"
#include "position/squareset.h"

namespace {

// The ways the pieces change.  Each keeps the board arrays, the square
// sets, the piece counts, the two sums and board_key in step.  They are
// small and run several times per move, so they are always inlined.

// Puts a piece on an empty square.
[[gnu::always_inline]] inline void add_piece(int sq, int colour, int piece)
{
    square_color[sq] = colour;
    square_piece[sq] = piece;
    colour_squares[colour] |= square_bit(sq);
    piece_squares[colour][piece] |= square_bit(sq);
    piece_count[colour][piece]++;
    piece_square_sum[colour] += piece_square_values.value[colour][piece][sq];
    piece_material_sum[colour] += piece_square_values.material[piece];
    board_key ^= zobrist_piece[colour][piece][sq];
}

// Takes the given piece off its square.
[[gnu::always_inline]] inline void remove_piece(int sq, int colour, int piece)
{
    square_color[sq] = EMPTY;
    square_piece[sq] = EMPTY;
    colour_squares[colour] &= ~square_bit(sq);
    piece_squares[colour][piece] &= ~square_bit(sq);
    piece_count[colour][piece]--;
    piece_square_sum[colour] -= piece_square_values.value[colour][piece][sq];
    piece_material_sum[colour] -= piece_square_values.material[piece];
    board_key ^= zobrist_piece[colour][piece][sq];
}

// Empties a square, whatever stands there (nothing when it is empty).
[[gnu::always_inline]] inline void clear_square(int sq)
{
    if (square_color[sq] != EMPTY)
        remove_piece(sq, square_color[sq], square_piece[sq]);
}

// Moves the given piece from its square to the empty square `to`: one
// change of the sets for both squares, and the counts stay as they are.
[[gnu::always_inline]] inline void move_piece(int from, int to, int colour, int piece)
{
    square_color[to] = colour;
    square_piece[to] = piece;
    square_color[from] = EMPTY;
    square_piece[from] = EMPTY;
    const SquareSet both = square_bit(from) | square_bit(to);
    colour_squares[colour] ^= both;
    piece_squares[colour][piece] ^= both;
    const int *values = piece_square_values.value[colour][piece];
    piece_square_sum[colour] += values[to] - values[from];
    board_key ^= zobrist_piece[colour][piece][from] ^ zobrist_piece[colour][piece][to];
}

// The rook's corner and castled square for a castling king move to `to`.
void castling_rook_squares(int to, int &corner, int &castled)
{
    switch (to) {
    case 62:
        corner = 63;
        castled = 61;
        break;
    case 58:
        corner = 56;
        castled = 59;
        break;
    case 6:
        corner = 7;
        castled = 5;
        break;
    default:
        corner = 0;
        castled = 3;
        break;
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
        return square_color[5] == EMPTY && square_color[6] == EMPTY && !is_attacked(5, enemy) && !is_attacked(6, enemy);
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
        if (square_color[corner] != EMPTY)
            move_piece(corner, castled, square_color[corner], square_piece[corner]);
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

    // 3.-5. Rights, en-passant square, fifty-move count.  The key loses the
    // old side and en-passant part here and gains the new one in step 9.
    board_key ^= turn_key();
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
    if (record.captured != EMPTY)
        remove_piece(to, square_color[to], record.captured);
    if (flags & MOVE_PROMOTION) {
        remove_piece(from, s, PAWN);
        add_piece(to, s, move_promotion(m));
    } else {
        move_piece(from, to, s, square_piece[from]);
    }
    if (flags & MOVE_EN_PASSANT)
        clear_square(s == WHITE ? to + 8 : to - 8);

    // 9. The turn passes.
    side_to_move = s ^ 1;
    side_waiting = x ^ 1;
    board_key ^= turn_key();

    // 10. A move that leaves the mover's king attacked is refused.
    if (side_in_check(s)) {
        take_back();
        return false;
    }

    // 11. The hash of the new position, kept up to date by steps 1-9.
    position_hash = board_key;
    return true;
}

void take_back()
{
    assert(game_ply > 0);
    board_key ^= turn_key();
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
    board_key ^= turn_key();

    // The piece goes back to its origin, which the move left empty, in the
    // colour of the side now to move.  That is its own colour, unless the
    // front end changed the side to move since the move (XBoard's "white"
    // and "black" do); then the pieces come back as they always have.
    const int piece = square_piece[to];
    if (!(flags & MOVE_PROMOTION) && square_color[to] == s) {
        move_piece(to, from, s, piece);
    } else {
        clear_square(to);
        add_piece(from, s, (flags & MOVE_PROMOTION) ? PAWN : piece);
    }
    if (record.captured != EMPTY)
        add_piece(to, x, record.captured);
    if (flags & MOVE_CASTLE) {
        int corner, castled;
        castling_rook_squares(to, corner, castled);
        clear_square(castled);
        clear_square(corner);
        add_piece(corner, s, ROOK);
    }
    if (flags & MOVE_EN_PASSANT) {
        const int pawn_sq = s == WHITE ? to + 8 : to - 8;
        clear_square(pawn_sq);
        add_piece(pawn_sq, x, PAWN);
    }
}

void pass_turn(TurnPassRecord &record)
{
    record = {side_to_move, side_waiting, ep_square, halfmove_clock, castle_rights, position_hash, board_key};
    board_key ^= turn_key();
    side_to_move = record.side_waiting;
    side_waiting = record.side_to_move;
    ep_square = NO_SQUARE;
    halfmove_clock = 0;
    board_key ^= turn_key();
}

void restore_turn(const TurnPassRecord &record)
{
    side_to_move = record.side_to_move;
    side_waiting = record.side_waiting;
    ep_square = record.ep_square;
    halfmove_clock = record.halfmove_clock;
    castle_rights = record.castle_rights;
    position_hash = record.position_hash;
    board_key = record.board_key;
}
