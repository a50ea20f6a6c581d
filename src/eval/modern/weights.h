// The weights of the modern evaluation, by feature (see modern_eval.h).
// These are the starting values set by hand; scripts/tune/ fits them to
// game results and writes this file anew.
#pragma once

#include "eval/modern/evaluate.h"

namespace modern_weights_detail {

// Wraps the array because a function cannot return a bare array, and make_table has to return one.
struct Table {
    ModernWeight w[MODERN_FEATURE_COUNT];
};

// Rings around the four centre squares: 0 on d4, d5, e4 and e5, up to 3 on the board's edge.
constexpr int centre_distance(int sq)
{
    const int r = sq >> 3, f = sq & 7;
    const int dr = r < 4 ? 3 - r : r - 4, df = f < 4 ? 3 - f : f - 4;
    return dr > df ? dr : df;
}

// Starts from zeros, so a feature added to the enum without a set call here weighs nothing.
constexpr Table make_table()
{
    Table t{};
    // Narrows to int16_t without a check, so weights must stay within -32768..32767.
    auto set = [&t](int i, int mg, int eg) { t.w[i] = {static_cast<int16_t>(mg), static_cast<int16_t>(eg)}; };
    const int material[5][2] = {{90, 110}, {330, 300}, {340, 310}, {460, 540}, {980, 1000}};
    for (int p = 0; p < 5; p++)
        set(MF_MATERIAL + p, material[p][0], material[p][1]);
    for (int sq = 0; sq < 64; sq++) {
        const int rank = 7 - (sq >> 3), file = sq & 7, c = centre_distance(sq);
        // 2 on the d- and e-files, 1 on c and f, otherwise 0. A pawn on e4 has rank 3, so it gets
        // 2 * 3 + 2 * 2 * 3 = 18 in the middle game and 12 in the end game.
        const int centre_file = file >= 2 && file <= 5 ? (file >= 3 && file <= 4 ? 2 : 1) : 0;
        set(MF_PIECE_SQUARE + 0 * 64 + sq, rank >= 1 && rank <= 6 ? (rank - 1) * 3 + centre_file * (rank - 1) * 3 : 0,
            rank >= 1 && rank <= 6 ? (rank - 1) * 6 : 0);
        set(MF_PIECE_SQUARE + 1 * 64 + sq, 12 - 8 * c, 12 - 8 * c);
        set(MF_PIECE_SQUARE + 2 * 64 + sq, 6 - 4 * c, 6 - 4 * c);
        set(MF_PIECE_SQUARE + 3 * 64 + sq, centre_file * 3, 0);
        set(MF_PIECE_SQUARE + 4 * 64 + sq, 4 - 2 * c, 6 - 3 * c);
        // Rewards the back rank away from the d-, e- and f-files, and falls further with each
        // rank: -40 at rank 2, -65 at rank 7.
        const int king_mg = rank == 0 ? (file <= 2 || file >= 6 ? 20 : 0) : rank == 1 ? -10 : -30 - 5 * rank;
        set(MF_PIECE_SQUARE + 5 * 64 + sq, king_mg, 30 - 12 * c);
    }
    // Centred on 4 squares, so a knight with none costs 16 and one with 8 earns 16. The blocks
    // below work alike around their own midpoints.
    for (int m = 0; m < 9; m++)
        set(MF_KNIGHT_MOBILITY + m, (m - 4) * 4, (m - 4) * 4);
    for (int m = 0; m < 14; m++)
        set(MF_BISHOP_MOBILITY + m, (m - 6) * 5, (m - 6) * 5);
    for (int m = 0; m < 15; m++)
        set(MF_ROOK_MOBILITY + m, (m - 7) * 2, (m - 7) * 4);
    for (int m = 0; m < 28; m++)
        set(MF_QUEEN_MOBILITY + m, (m - 13) * 1, (m - 13) * 2);
    const int zone[4] = {8, 6, 8, 12};
    for (int p = 0; p < 4; p++)
        set(MF_KING_ZONE_ATTACK + p, zone[p], 0);
    // Totals for the whole attack, not per piece: three attackers earn 50, a lone one nothing.
    const int attackers[8] = {0, 0, 20, 50, 90, 120, 150, 180};
    for (int k = 0; k < 8; k++)
        set(MF_KING_ATTACKERS + k, attackers[k], 0);
    set(MF_KING_SHELTER, 15, 0);
    set(MF_KING_SHELTER + 1, 8, 0);
    set(MF_KING_OPEN_FILE, -12, 0);
    set(MF_KING_OPEN_FILE + 1, -20, 0);
    // Indexed by relative rank; 0 and 7 stay zero because no pawn stands there.
    const int passed_mg[8] = {0, 5, 10, 15, 30, 50, 80, 0}, passed_eg[8] = {0, 10, 15, 25, 45, 75, 120, 0};
    const int free_eg[8] = {0, 0, 2, 5, 10, 20, 35, 0};
    const int connected[8] = {0, 5, 7, 10, 18, 30, 50, 0};
    for (int r = 0; r < 8; r++) {
        set(MF_PASSED_PAWN + r, passed_mg[r], passed_eg[r]);
        set(MF_PASSED_FREE + r, 0, free_eg[r]);
        set(MF_CONNECTED_PAWN + r, connected[r], connected[r]);
    }
    set(MF_PASSED_KING_DISTANCE, 0, -2);
    set(MF_PASSED_KING_DISTANCE + 1, 0, 4);
    set(MF_DOUBLED_PAWN, -10, -20);
    set(MF_ISOLATED_PAWN, -10, -12);
    set(MF_BACKWARD_PAWN, -6, -8);
    set(MF_BISHOP_PAIR, 30, 50);
    set(MF_ROOK_OPEN_FILE, 25, 10);
    set(MF_ROOK_HALF_OPEN_FILE, 12, 6);
    set(MF_ROOK_SEVENTH, 10, 20);
    set(MF_KNIGHT_OUTPOST, 20, 10);
    set(MF_MINORS_FOR_ROOK, 20, 10);
    set(MF_PAWN_THREAT, -30, -20);
    set(MF_TEMPO, 15, 5);
    return t;
}

// Built at compile time, and inline, so the files that include this header share one table.
inline constexpr Table table = make_table();

}  // namespace modern_weights_detail

inline constexpr const ModernWeight *modern_weights = modern_weights_detail::table.w;
