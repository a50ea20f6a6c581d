// The values of the pieces, one table for each use, kept as constant data
// here, below both the position and the evaluation: the exchange values,
// and the part of the classic evaluation that depends on nothing but a
// piece and its square (its material and its square table).  The position
// adds the latter up move by move (piece_square_sum, piece_material_sum in
// board.h); the evaluation reads the sums and the same tables.  Being
// constants, they fold into the move-making code as immediate table
// addresses.
#pragma once

#include "position/board.h"

// see_value[piece]: what a piece is worth to the exchange evaluation
// (see.h) and to the modern search's ordering and pruning of captures; the
// last entry, 0, stands for an empty square.
constexpr int see_value[7] = {100, 320, 330, 500, 950, 20000, 0};

// material_value[piece]: the classic evaluation's material, a pawn is 90.
// The classic search's null-move reduction reads it too.
constexpr int material_value[6] = {90, 300, 300, 500, 900, 0};

constexpr int ROOK_SEVENTH_RANK_BONUS = 20;

// Piece-square tables from White's view, rank 8 first; a black piece on sq
// reads entry mirror_square(sq).
// clang-format off
constexpr int knight_square_table[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -30, -10, -10, -10, -10, -30, -10,
};
// clang-format on
// clang-format off
constexpr int bishop_square_table[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -10, -20, -10, -10, -20, -10, -10,
};
// clang-format on

// A piece's square as White sees it, for the piece-square tables.
constexpr int table_square(int sq, int colour) { return colour == WHITE ? sq : mirror_square(sq); }

// A rook on the opponent's second rank.
constexpr int rook_rank_bonus(int sq, int colour)
{
    return row_of(sq) == (colour == WHITE ? 1 : 6) ? ROOK_SEVENTH_RANK_BONUS : 0;
}

// value[colour][piece][sq]: what piece_square_sum adds up, a piece's
// material and its table or rank bonus where that depends on its square
// alone (the pawns' table is part of the evaluation's pawn terms instead).
// material[piece]: what piece_material_sum adds up, the material of the
// pieces that are not pawns.
struct PieceSquareValues {
    int value[2][6][64];
    int material[6];
};

constexpr PieceSquareValues make_piece_square_values()
{
    PieceSquareValues t{};
    for (int c = 0; c < 2; c++)
        for (int sq = 0; sq < 64; sq++) {
            const int table_sq = table_square(sq, c);
            t.value[c][PAWN][sq] = material_value[PAWN];
            t.value[c][KNIGHT][sq] = material_value[KNIGHT] + knight_square_table[table_sq];
            t.value[c][BISHOP][sq] = material_value[BISHOP] + bishop_square_table[table_sq];
            t.value[c][ROOK][sq] = material_value[ROOK] + rook_rank_bonus(sq, c);
            t.value[c][QUEEN][sq] = material_value[QUEEN];
            t.value[c][KING][sq] = material_value[KING];
        }
    for (int p = KNIGHT; p <= KING; p++)
        t.material[p] = material_value[p];
    return t;
}

inline constexpr PieceSquareValues piece_square_values = make_piece_square_values();
