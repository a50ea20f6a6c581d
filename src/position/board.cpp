/*
 * Rebuilds what a position derives from its two board arrays, and works out castling geometry for
 * arbitrary king and rook squares. The side to move and en-passant square must be set before
 * sync_board_state, since the key it stores covers them. The rights mask is derived from the
 * castling slots, so it must be remade after a slot changes.
 */
#include "position/board.h"

#include "position/hash.h"
#include "position/piecevalues.h"

// clang-format off
const char *const square_names[64] = {
    "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7",
    "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5",
    "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
    "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1",
};
// clang-format on

void sync_board_state(Position &pos)
{
    for (int c = 0; c < 2; c++) {
        pos.colour_squares[c] = 0;
        pos.piece_square_sum[c] = 0;
        pos.piece_material_sum[c] = 0;
        for (int p = 0; p < 6; p++) {
            pos.piece_squares[c][p] = 0;
            pos.piece_count[c][p] = 0;
        }
    }
    for (int sq = 0; sq < 64; sq++) {
        const int c = pos.square_color[sq], p = pos.square_piece[sq];
        // An empty square has no colour or piece to index the tables with.
        if (c == EMPTY)
            continue;
        pos.colour_squares[c] |= SquareSet{1} << sq;
        pos.piece_squares[c][p] |= SquareSet{1} << sq;
        pos.piece_count[c][p]++;
        pos.piece_square_sum[c] += piece_square_values.value[c][p][sq];
        pos.piece_material_sum[c] += piece_square_values.material[p];
    }
    pos.board_key = hash_of_position(pos);
}

Castling castling_between(int colour, int king_from, int rook_from)
{
    const bool king_side = rook_from > king_from;
    const int rank_start = colour == WHITE ? 56 : 0;
    Castling c{};
    c.colour = colour;
    c.right = (colour == WHITE ? CASTLE_WHITE_KING : CASTLE_BLACK_KING) << (king_side ? 0 : 1);
    c.king_from = king_from;
    c.rook_from = rook_from;
    c.king_to = rank_start + (king_side ? 6 : 2);
    c.rook_to = rank_start + (king_side ? 5 : 3);
    // The squares from each piece's start to its landing square.
    auto span = [](int a, int b) {
        SquareSet s = 0;
        for (int sq = a < b ? a : b; sq <= (a < b ? b : a); sq++)
            s |= SquareSet{1} << sq;
        return s;
    };
    const SquareSet own = (SquareSet{1} << king_from) | (SquareSet{1} << rook_from);
    // White queen's side from e1 and a1: the king spans 58 to 60, the rook 56 to 59, leaving 57,
    // 58 and 59. The rook's span brings in b1, which the king never crosses.
    c.between = (span(king_from, c.king_to) | span(rook_from, c.rook_to)) & ~own;
    c.king_path = span(king_from, c.king_to) & ~(SquareSet{1} << king_from);
    // With a king on f1 and a rook on h1, g1 is also an ordinary king step, so the move names the
    // rook's square instead.
    c.king_takes_rook = !(king_from == rank_start + 4 && rook_from == rank_start + (king_side ? 7 : 0));
    c.move_to = c.king_takes_rook ? rook_from : c.king_to;
    return c;
}

void set_castle_rights_mask(Position &pos)
{
    for (int &m : pos.castle_rights_mask)
        m = CASTLE_ALL_RIGHTS;
    for (const Castling &c : pos.castling) {
        // Clearing bits accumulates: a king's square shared by two castlings loses both rights.
        pos.castle_rights_mask[c.king_from] &= ~c.right;
        pos.castle_rights_mask[c.rook_from] &= ~c.right;
    }
}

void set_standard_castlings(Position &pos)
{
    for (int slot = 0; slot < 4; slot++)
        pos.castling[slot] = standard_castlings[slot];
    set_castle_rights_mask(pos);
}
