/*
 * Rebuilds what a position keeps in duplicate (square sets, piece counts, value sums and key) from
 * its two per-square arrays, which are only read here.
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
    // The totals below are added up, so leftovers from an earlier position would be counted again.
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
        // Skipped before c is used as an index: the per-colour arrays are filled for 0 and 1 only.
        if (c == EMPTY)
            continue;
        // The one has the set's own type because shifts reach 63; e4, index 36, sets bit 36.
        pos.colour_squares[c] |= SquareSet{1} << sq;
        pos.piece_squares[c][p] |= SquareSet{1} << sq;
        pos.piece_count[c][p]++;
        pos.piece_square_sum[c] += piece_square_values.value[c][p][sq];
        pos.piece_material_sum[c] += piece_square_values.material[p];
    }
    pos.board_key = hash_of_position(pos);
}
