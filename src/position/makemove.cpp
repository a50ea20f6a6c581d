#include "position/makemove.h"

#include <cassert>

#include "position/attack.h"
#include "position/board.h"
#include "position/hash.h"
#include "position/piecevalues.h"
#include "position/squareset.h"
#include "position/verify.h"

// Debug builds (VEXA_CHECK_MOVES, see CMakeLists.txt) check the position
// from scratch after every move made and taken back; that makes the
// search some fifty times slower, so no other build does.
#ifdef VEXA_CHECK_MOVES
#define CHECK_AFTER_MOVE(check) assert(check)
#else
#define CHECK_AFTER_MOVE(check) ((void)0)
#endif

namespace {

// The ways the pieces change.  Each keeps the board arrays, the square
// sets, the piece counts and the two sums in step, and the board's key in
// `key`: make_move and take_back hold the key in a local variable while
// they work and store it once, since a store to the position through the
// reference could otherwise be taken to change any field read after it.
// They are small and run several times per move, so they are always
// inlined.

// Puts a piece on an empty square.
[[gnu::always_inline]] inline void add_piece(Position &pos, int &key, int sq, int colour, int piece)
{
    pos.square_color[sq] = colour;
    pos.square_piece[sq] = piece;
    pos.colour_squares[colour] |= square_bit(sq);
    pos.piece_squares[colour][piece] |= square_bit(sq);
    pos.piece_count[colour][piece]++;
    pos.piece_square_sum[colour] += piece_square_values.value[colour][piece][sq];
    pos.piece_material_sum[colour] += piece_square_values.material[piece];
    key ^= zobrist_piece[colour][piece][sq];
}

// Takes the given piece off its square.
[[gnu::always_inline]] inline void remove_piece(Position &pos, int &key, int sq, int colour, int piece)
{
    pos.square_color[sq] = EMPTY;
    pos.square_piece[sq] = EMPTY;
    pos.colour_squares[colour] &= ~square_bit(sq);
    pos.piece_squares[colour][piece] &= ~square_bit(sq);
    pos.piece_count[colour][piece]--;
    pos.piece_square_sum[colour] -= piece_square_values.value[colour][piece][sq];
    pos.piece_material_sum[colour] -= piece_square_values.material[piece];
    key ^= zobrist_piece[colour][piece][sq];
}

// Empties a square, whatever stands there (nothing when it is empty).
[[gnu::always_inline]] inline void clear_square(Position &pos, int &key, int sq)
{
    if (pos.square_color[sq] != EMPTY)
        remove_piece(pos, key, sq, pos.square_color[sq], pos.square_piece[sq]);
}

// Moves the given piece from its square to the empty square `to`: one
// change of the sets for both squares, and the counts stay as they are.
[[gnu::always_inline]] inline void move_piece(Position &pos, int &key, int from, int to, int colour, int piece)
{
    pos.square_color[to] = colour;
    pos.square_piece[to] = piece;
    pos.square_color[from] = EMPTY;
    pos.square_piece[from] = EMPTY;
    const SquareSet both = square_bit(from) | square_bit(to);
    pos.colour_squares[colour] ^= both;
    pos.piece_squares[colour][piece] ^= both;
    const int *values = piece_square_values.value[colour][piece];
    pos.piece_square_sum[colour] += values[to] - values[from];
    key ^= zobrist_piece[colour][piece][from] ^ zobrist_piece[colour][piece][to];
}

// The extra conditions of castling: not out of check, the squares between
// king and rook empty, the squares the king crosses and lands on safe.
bool castling_allowed(const Position &pos, const Castling &castling, int side, int enemy)
{
    if (side_in_check(pos, side))
        return false;
    const SquareSet occupied = pos.colour_squares[WHITE] | pos.colour_squares[BLACK];
    if (occupied & castling.between)
        return false;
    for (SquareSet path = castling.king_path; path;)
        if (is_attacked(pos, pop_lowest_square(path), enemy))
            return false;
    return true;
}

// Castling, kept apart from make_move and take_back so that the other moves
// run through code of their own.  Both pieces are lifted, then put down on
// their landing squares, which in Chess960 may be each other's start or
// their own.  The rights go as for a move from the king's and the rook's
// squares; the king's own square clears both rights of its side.
[[gnu::noinline]] bool make_castling(Position &pos, Move m)
{
    const Castling &castling = pos.castling[castling_slot(m)];
    const int s = pos.side_to_move;
    const int x = pos.side_waiting;
    if (pos.square_color[castling.king_from] != s || pos.square_piece[castling.king_from] != KING ||
        pos.square_color[castling.rook_from] != s || pos.square_piece[castling.rook_from] != ROOK ||
        !castling_allowed(pos, castling, s, x))
        return false;
    int key = pos.board_key;

    UndoRecord &record = pos.undo_stack[pos.game_ply];
    record.move = m;
    record.captured = EMPTY;
    record.castle_rights = pos.castle_rights;
    record.ep_square = pos.ep_square;
    record.halfmove_clock = pos.halfmove_clock;
    record.saved_hash = pos.position_hash;
    pos.game_ply++;
    pos.search_ply++;

    key ^= turn_key(pos);
    pos.castle_rights &= pos.castle_rights_mask[castling.king_from] & pos.castle_rights_mask[castling.rook_from];
    pos.ep_square = NO_SQUARE;
    pos.halfmove_clock++;
    remove_piece(pos, key, castling.king_from, s, KING);
    remove_piece(pos, key, castling.rook_from, s, ROOK);
    add_piece(pos, key, castling.king_to, s, KING);
    add_piece(pos, key, castling.rook_to, s, ROOK);

    pos.side_to_move = s ^ 1;
    pos.side_waiting = x ^ 1;
    pos.board_key = key ^ turn_key(pos);
    if (side_in_check(pos, s)) {
        take_back(pos);
        return false;
    }
    pos.position_hash = pos.board_key;
    CHECK_AFTER_MOVE(position_is_consistent(pos));
    return true;
}

// Takes back a castling whose scalar state take_back has restored: king and
// rook lifted from their landing squares and put back home.
[[gnu::noinline]] void take_back_castling(Position &pos, int key, Move m)
{
    const Castling &castling = pos.castling[castling_slot(m)];
    const int s = pos.side_to_move;
    clear_square(pos, key, castling.king_to);
    clear_square(pos, key, castling.rook_to);
    add_piece(pos, key, castling.king_from, s, KING);
    add_piece(pos, key, castling.rook_from, s, ROOK);
    pos.board_key = key;
    CHECK_AFTER_MOVE(board_is_consistent(pos));
}

}  // namespace

bool make_move(Position &pos, Move m)
{
    assert(pos.game_ply >= 0 && pos.game_ply <= UNDO_STACK_SIZE);
    const int s = pos.side_to_move;
    const int x = pos.side_waiting;
    const int from = move_from(m);
    const int to = move_to(m);
    const int flags = move_flags(m);
    int key = pos.board_key;

    // 1. Castling has code of its own.
    if (flags & MOVE_CASTLE)
        return make_castling(pos, m);

    // 2. The undo record.
    UndoRecord &record = pos.undo_stack[pos.game_ply];
    record.move = m;
    record.captured = pos.square_piece[to];
    record.castle_rights = pos.castle_rights;
    record.ep_square = pos.ep_square;
    record.halfmove_clock = pos.halfmove_clock;
    record.saved_hash = pos.position_hash;
    pos.game_ply++;
    pos.search_ply++;

    // 3.-5. Rights, en-passant square, fifty-move count.  The key loses the
    // old side and en-passant part here and gains the new one in step 9.
    key ^= turn_key(pos);
    pos.castle_rights &= pos.castle_rights_mask[from] & pos.castle_rights_mask[to];
    if (flags & MOVE_PAWN_DOUBLE)
        pos.ep_square = s == WHITE ? to + 8 : to - 8;
    else
        pos.ep_square = NO_SQUARE;
    if (flags & (MOVE_CAPTURE | MOVE_PAWN))
        pos.halfmove_clock = 0;
    else
        pos.halfmove_clock++;

    // 6.-8. The pieces.
    if (record.captured != EMPTY)
        remove_piece(pos, key, to, pos.square_color[to], record.captured);
    if (flags & MOVE_PROMOTION) {
        remove_piece(pos, key, from, s, PAWN);
        add_piece(pos, key, to, s, move_promotion(m));
    } else {
        move_piece(pos, key, from, to, s, pos.square_piece[from]);
    }
    if (flags & MOVE_EN_PASSANT)
        clear_square(pos, key, s == WHITE ? to + 8 : to - 8);

    // 9. The turn passes.
    pos.side_to_move = s ^ 1;
    pos.side_waiting = x ^ 1;
    pos.board_key = key ^ turn_key(pos);

    // 10. A move that leaves the mover's king attacked is refused.
    if (side_in_check(pos, s)) {
        take_back(pos);
        return false;
    }

    // 11. The hash of the new position, kept up to date by steps 1-9.
    pos.position_hash = pos.board_key;
    CHECK_AFTER_MOVE(position_is_consistent(pos));
    return true;
}

void take_back(Position &pos)
{
    assert(pos.game_ply > 0);
    int key = pos.board_key ^ turn_key(pos);
    pos.side_to_move ^= 1;
    pos.side_waiting ^= 1;
    const int s = pos.side_to_move;
    const int x = pos.side_waiting;
    pos.game_ply--;
    pos.search_ply--;

    const UndoRecord &record = pos.undo_stack[pos.game_ply];
    const int from = move_from(record.move);
    const int to = move_to(record.move);
    const int flags = move_flags(record.move);
    pos.castle_rights = record.castle_rights;
    pos.ep_square = record.ep_square;
    pos.halfmove_clock = record.halfmove_clock;
    pos.position_hash = record.saved_hash;
    key ^= turn_key(pos);

    if (flags & MOVE_CASTLE) {
        take_back_castling(pos, key, record.move);
        return;
    }

    // The piece goes back to its origin, which the move left empty, in the
    // colour of the side now to move.  That is its own colour, unless the
    // front end changed the side to move since the move (XBoard's "white"
    // and "black" do); then the pieces come back as they always have.
    const int piece = pos.square_piece[to];
    if (!(flags & MOVE_PROMOTION) && pos.square_color[to] == s) {
        move_piece(pos, key, to, from, s, piece);
    } else {
        clear_square(pos, key, to);
        add_piece(pos, key, from, s, (flags & MOVE_PROMOTION) ? PAWN : piece);
    }
    if (record.captured != EMPTY)
        add_piece(pos, key, to, x, record.captured);
    if (flags & MOVE_EN_PASSANT) {
        const int pawn_sq = s == WHITE ? to + 8 : to - 8;
        clear_square(pos, key, pawn_sq);
        add_piece(pos, key, pawn_sq, x, PAWN);
    }
    pos.board_key = key;
    CHECK_AFTER_MOVE(board_is_consistent(pos));
}

void take_back_game_move(Position &pos)
{
    pos.search_ply++;
    take_back(pos);
}

void pass_turn(Position &pos, TurnPassRecord &record)
{
    record = {pos.side_to_move,  pos.side_waiting,  pos.ep_square, pos.halfmove_clock,
              pos.castle_rights, pos.position_hash, pos.board_key};
    pos.board_key ^= turn_key(pos);
    pos.side_to_move = record.side_waiting;
    pos.side_waiting = record.side_to_move;
    pos.ep_square = NO_SQUARE;
    pos.halfmove_clock = 0;
    pos.board_key ^= turn_key(pos);
}

void restore_turn(Position &pos, const TurnPassRecord &record)
{
    pos.side_to_move = record.side_to_move;
    pos.side_waiting = record.side_waiting;
    pos.ep_square = record.ep_square;
    pos.halfmove_clock = record.halfmove_clock;
    pos.castle_rights = record.castle_rights;
    pos.position_hash = record.position_hash;
    pos.board_key = record.board_key;
}
