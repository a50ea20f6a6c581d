// The search's signatures: node counts, scores and lines of fixed searches
// from fixed positions.  Any change to move generation, ordering,
// evaluation or search shows up in them, so every test that checks one
// reads it from here, and an intended change is made in this file alone.
#pragma once

#include <cstdio>
#include <string>

namespace signature {

// One completed iteration as the console prints it: depth, nodes so far,
// score in the engine's units (a pawn is 90) and the principal variation.
struct Iteration {
    int depth;
    long long nodes;
    int score;
    const char *line;
};

inline constexpr Iteration START[] = {
    {1, 21, 48, "d2d4"},
    {2, 84, 0, "d2d4 d7d5"},
    {3, 800, 35, "d2d4 d7d5 b1c3"},
    {4, 4216, 5, "e2e4 d7d5 f1b5 c8d7 b5d3"},
    {5, 11767, 35, "e2e4 e7e5 d2d4 d7d5 g1f3"},
};

// The middle game that "bench" searches to depth 5, three times.
inline constexpr const char *BENCHMARK_FEN = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -";
inline constexpr Iteration BENCHMARK[] = {
    {1, 127, 20, "c1e3"},
    {2, 3379, 5, "g5e4 d6c7"},
    {3, 8832, 30, "g5e4 d6c7 c1e3"},
    {4, 136036, 10, "g5e4 d6c7 c1e3 c8d7"},
    {5, 252328, 26, "c2a4 d6c7 g2d5 e6d5 c1e3"},
    {6, 3677961, 16, "g2d5 d6d5 c1f4 b8a8 f4e5 c8d7"},
};
// What "bench" reports as its node count: the depth-5 search.
inline constexpr long long BENCH_NODES = BENCHMARK[4].nodes;

// Castling both ways, en passant and promotions within reach.
inline constexpr const char *CROWDED_FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
inline constexpr Iteration CROWDED[] = {
    {1, 1755, 85, "e2a6 b4c3"},
    {2, 3685, 85, "e2a6 b4c3"},
    {3, 16177, 42, "d5e6 e7e6 e2a6 e6e5"},
    {4, 57378, 42, "d5e6 e7e6 e2a6 e6e5"},
    {5, 269367, 8, "d5e6 e7e6 e2a6 h3g2 f3g2 e6e5"},
};

// Rook and king against king: few pieces, so that deep searches are quick
// and reach what only depth shows (a null move below a null move's reply).
inline constexpr const char *ENDGAME_FEN = "8/8/4k3/8/8/3K4/3R4/8 w - -";
inline constexpr Iteration ENDGAME[] = {
    {1, 16, 525, "d3d4"},
    {2, 77, 535, "d3e4 e6e7"},
    {3, 607, 535, "d3e4 e6e7 e4d5"},
    {4, 1427, 545, "d3e4 e6e7 e4e5 e7e8"},
    {5, 2612, 545, "d3e4 e6e7 e4e5 e7e8 e5d5"},
    {6, 4821, 535, "d3e4 e6e7 e4d5 e7f7 d5e5 f7e7"},
    {7, 23270, 545, "d3e4 e6e7 e4d5 e7f6 d2e2 f6f5 e2e7"},
    {8, 48203, 545, "d3e4 e6e7 e4d5 e7d7 d5e5 d7c6 d2a2 c6c5 a2a7"},
    {9, 104385, 545, "d3e4 e6f6 d2d7 f6e6 d7d8 e6e7 d8a8 e7d6 a8a7"},
};

// The same pieces after 90 quiet plies from ENDGAME_FEN, no position
// repeated: the game's history takes part in the search (the fifty-move
// count nears its end, and the null move's reply must count afresh).
inline constexpr const char *QUIET_GAME_MOVES =
    "d3c4 e6e5 c4b5 e5e6 b5a6 e6f7 a6b7 f7e8 b7c8 e8e7 c8b8 e7f6 b8a8 f6e7 a8a7 e7f8 a7b8 f8g8 b8a8 g8g7 "
    "d2d3 g7f8 a8b8 f8g7 b8c8 g7g6 c8b8 g6f6 d3d8 f6e7 b8b7 e7f6 d8c8 f6g6 c8b8 g6g5 b8c8 g5h6 c8b8 h6h7 "
    "b8d8 h7g7 d8b8 g7g6 b8a8 g6g7 a8e8 g7g6 e8e7 g6f5 b7b8 f5f6 b8c8 f6g6 c8d8 g6h5 e7c7 h5g5 d8e7 g5g6 "
    "c7b7 g6g7 b7a7 g7h6 a7a8 h6g7 a8e8 g7h7 e8d8 h7g7 d8c8 g7g6 c8e8 g6g7 e8a8 g7h7 a8c8 h7g7 c8d8 g7h7 "
    "d8b8 h7g6 b8d8 g6g5 d8c8 g5g4 c8a8 g4f5 a8c8 f5e5";
inline constexpr Iteration QUIET_GAME[] = {
    {1, 20, 515, "c8c7"},
    {2, 85, 515, "c8c7 e5d5"},
    {3, 545, 515, "c8c7 e5d5 c7b7"},
    {4, 1093, 525, "c8c5 e5d4 e7d6 d4e4 c5c7"},
    {5, 1924, 515, "c8c5 e5d4 c5c7 d4d5 c7b7 d5e5"},
    {6, 4862, 525, "c8c5 e5d4 c5c7 d4e4 e7d6 e4d4 c7b7"},
    {7, 19148, 535, "c8c5 e5d4 e7d6 d4d3 c5c7 d3d4 c7e7 d4c4"},
    {8, 52434, 525, "c8c5 e5e4 e7d6 e4d4 c5c7 d4e4 c7b7 e4d4 b7a7"},
};

// The modern search: every iteration of a one-thread search at a fixed
// depth from cleared tables at the default table size, as its report hook
// hears it (score in centipawns).  The modern search's move ordering and
// pruning margins show nowhere else but in the shape of its tree, so these
// are what pins them.

// A quiet middle game from a queen's gambit.
inline constexpr const char *MODERN_MIDDLE_FEN = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8";
inline constexpr Iteration MODERN_MIDDLE[] = {
    {1, 62, -54, "f3e5"},
    {2, 191, -47, "a2a3 d5c4 e2c4"},
    {3, 338, -51, "f3e5 d5c4 e5c6"},
    {4, 626, -51, "f3e5 d5c4 e5c6 b7c6"},
    {5, 1394, -62, "c4c5 c8d7 e2d3 d8c7 d3c2"},
    {6, 2367, -49, "c4c5 b7b6 e2b5 d8c7 b5c6 c7c6"},
    {7, 6288, -60, "h2h3 d8c7 a2a3 c8d7 e2d3 d5c4 d3c4"},
    {8, 14819, -62, "h2h3 f6e4 c4c5 e7f6 e2b5 d8c7 c3e4 d5e4"},
    {9, 55902, -71, "h2h4 d8c7 d1d2 f8d8 c4c5 f6e4 c3e4 d5e4"},
    {10, 78309, -59, "h2h4 d5c4 e2c4 a7a6 a2a4 c8d7 g2g3 d8b6 d1d2 e7d6"},
};

// The crowded position above: checks, castlings, promotions.
inline constexpr const char *MODERN_CROWDED_FEN = CROWDED_FEN;
inline constexpr Iteration MODERN_CROWDED[] = {
    {1, 310, 93, "e2a6 b4c3"},
    {2, 598, 93, "e2a6 b4c3"},
    {3, 1256, 61, "e2a6 b4c3 d2c3 h3g2 f3g2 e6d5"},
    {4, 2598, 61, "e2a6 b4c3 d2c3 h3g2"},
    {5, 3487, 61, "e2a6 b4c3 d2c3 h3g2 f3g2"},
    {6, 11535, -63, "e2a6 e6d5 e5f7 b4c3 f7h8 c3d2 e1d2 f6e4 d2c1 g7h8 f3h3"},
    {7, 25458, -118, "e2a6 e6d5 c3d5 f6d5 f3f7 e7f7 e5f7 e8f7 e4d5 h3g2"},
    {8, 36075, -118, "e2a6 e6d5 c3d5 f6d5 f3f7 e7f7 e5f7 e8f7 e4d5"},
    {9, 59199, -128, "e2a6 e6d5 c3d5 f6d5 e5f7 h3g2 f7h8 g2h1q f3h1 g7h8"},
    {10, 123327, -114, "d5e6 e7e6 e2a6 e6e5 g2h3 b4c3 d2c3 e5g5 c3b4 a8b8"},
};

// A rook ending with a passed pawn for each side.
inline constexpr const char *MODERN_ROOK_ENDING_FEN = "8/5pk1/6p1/3R4/p7/6P1/5PKP/r7 w - - 0 1";
inline constexpr Iteration MODERN_ROOK_ENDING[] = {
    {1, 25, -46, "f2f4"},
    {2, 103, -33, "d5d7 g7g8"},
    {3, 244, -33, "d5d7 g7g8 g2f3"},
    {4, 674, -34, "h2h4 f7f5 d5d7 g7f6 d7c7"},
    {5, 2061, -114, "h2h4 a4a3 d5d6 a3a2 d6d7"},
    {6, 2998, -106, "h2h4 a4a3 d5a5 g7f6 a5a6 f6e5 f2f4 e5d4"},
    {7, 3901, -99, "h2h4 a4a3 d5a5 g7f6 a5a6 f6e5 f2f4 e5d5 a6a5 d5d4"},
    {8, 6883, -95, "g2f3 a4a3 d5a5 g7f6 h2h4 f6e6 a5a7 a3a2"},
    {9, 11136, -91, "d5a5 a4a3 a5a7 g7f6 f2f4 f6e6 g2f3 a3a2 h2h4"},
    {10, 14499, -92, "d5a5 a4a3 a5a7 a3a2 h2h4 g7f6 g2f3 f6g7 a7e7 g7f6"},
    {11, 18272, -93, "d5a5 a4a3 a5a7 a3a2 h2h4 g7f6 g2f3 f6g7 a7a6 g7g8 a6a7"},
    {12, 28900, -82, "d5a5 a4a3 a5a7 g7f6 f2f4 f6e6 a7a6 e6e7 a6a7 e7f6 g2f2 a3a2 h2h4 f6g7"},
    {13, 42670, -88, "d5a5 a4a3 a5a7 g7f6 f2f4 f6e6 a7a6 e6d5 h2h4 d5e4 a6a4 e4e3 a4a7 a1a2 g2g1 f7f5"},
};

// Kings and blocked pawns: no null move for a side without pieces, and deep
// iterations for little.
inline constexpr const char *MODERN_PAWN_ENDING_FEN = "8/2k5/3p4/p2P1p2/P2P1P2/8/8/1K6 w - - 0 1";
inline constexpr Iteration MODERN_PAWN_ENDING[] = {
    {1, 7, 97, "b1b2"},
    {2, 19, 119, "b1b2 c7b8"},
    {3, 58, 121, "b1c2 c7b8 c2c3"},
    {4, 161, 119, "b1c2 c7d7 c2c3 d7c7"},
    {5, 273, 109, "b1c2 c7d7 c2c3 d7c7 c3c4"},
    {6, 418, 119, "b1c2 c7d7 c2c3 d7c7 c3c4 c7d7"},
    {7, 646, 109, "b1c2 c7d7 c2c3 d7c7 c3b3 c7d7 b3c4"},
    {8, 1115, 107, "b1c2 c7d7 c2c3 d7e7 c3c4 e7f6 c4b3 f6e7"},
    {9, 1581, 109, "b1c2 c7d7 c2c3 d7e7 c3c4 e7f6 c4d3 f6e7 d3c3"},
    {10, 3010, 119, "b1c2 c7b6 c2c3 b6b7 c3c4 b7b6 c4d3 b6a7 d3e3 a7b6"},
    {11, 4045, 109, "b1c2 c7b6 c2c3 b6b7 c3c4 b7b6 c4d3 b6a7 d3e3 a7b6 e3f3"},
    {12, 4936, 119, "b1c2 c7b6 c2c3 b6b7 c3c4 b7b6 c4d3 b6a7 d3e3 a7b6 e3f3 b6c7"},
    {13, 6406, 109, "b1c2 c7b6 c2c3 b6b7 c3c4 b7b6 c4d3 b6c7 d3e3 c7d7 e3d2 d7e7 d2d3"},
    {14, 7984, 107, "b1c2 c7b6 c2c3 b6b7 c3c4 b7b6 c4d3 b6a7 d3e3 a7b7 e3d2 b7a6 d2e2 a6b6"},
    {15, 10300, 97, "b1c2 c7b6 c2c3 b6b7 c3c4 b7b6 c4d3 b6a7 d3e3 a7b7 e3f3 b7b6 f3e2 b6c7 e2d2"},
    {16, 11381, 107, "b1c2 c7b6 c2c3 b6b7 c3c4 b7b6 c4d3 b6a7 d3e3 a7b7 e3f3 b7a7 f3f2 a7a6 f2e2 a6b6"},
    {17, 12975, 97, "b1c2 c7b6 c2c3 b6b7 c3c4 b7b6 c4d3 b6c7 d3d2 c7b6 d2c2 b6b7 c2c3 b7a6 c3d3 a6b6 d3e2"},
    {18, 16106, 107, "b1c2 c7b6 c2c3 b6b7 c3c4 b7b6 c4d3 b6c7 d3d2 c7c8 d2c2 c8b8 c2c1 b8a7 c1d2 a7a6 d2e2 a6b6"},
};

// A middle game whose score swings from iteration to iteration until a
// mate shows: the aspiration windows fail high and low on the way.
inline constexpr const char *MODERN_TACTICAL_FEN = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1";
inline constexpr Iteration MODERN_TACTICAL[] = {
    {1, 177, -168, "f6e8"},
    {2, 260, 202, "f6e8 d8e8 e5f7 e6f7 g3d6"},
    {3, 350, 202, "f6e8 d8e8 e5f7 e6f7"},
    {4, 446, 202, "f6e8 d8e8 e5f7 e6f7 g3d6"},
    {5, 745, 562, "f6e8 d8e8 e5f7 e6f7 g3d6 c8a8 f1f7"},
    {6, 1615, 72, "f6e8 d8e8 e5g6 f7g6 g3d6 c8d8 d6c5"},
    {7, 2332, 197, "f6e8 d8e8 e5g6 f7g6 g3d6 c8d8 d6c5 d8b8 c2g6"},
    {8, 3622, 9997, "g3g6 f7g6 e5g6"},
    {9, 3808, 9997, "g3g6 f7g6 e5g6"},
    {10, 3987, 9997, "g3g6 f7g6 e5g6"},
    {11, 4168, 9997, "g3g6 f7g6 e5g6"},
};

// Mating endings, where the winning side's null move finds mates below it
// and the table holds mate scores; the depth reaches the mates.
inline constexpr const char *MODERN_QUEEN_MATE_FEN = "8/8/8/2K1k3/8/8/Q7/8 w - - 0 1";
inline constexpr Iteration MODERN_QUEEN_MATE[] = {
    {1, 41, 1037, "a2d5 e5f6"},
    {2, 194, 1036, "a2d5 e5f6 d5d4 f6f7"},
    {3, 904, 1039, "a2f7 e5e4 f7d5 e4f4"},
    {4, 2296, 1038, "a2f7 e5e4 f7d5 e4f4 d5d4 f4f5"},
    {5, 6192, 1046, "a2e2 e5f6 c5d4 f6g7 e2e5 g7g8 e5e6 g8h8"},
    {6, 11115, 1046, "a2e2 e5f6 c5d4 f6g7 e2e7 g7h8 e7f8 h8h7 f8f5 h7h8"},
    {7, 21056, 1056, "a2f7 e5e4 f7e6 e4d3 e6c4 d3d2 c5d4 d2e1 c4e6 e1d2"},
    {8, 34238, 1056, "a2f7 e5e4 f7e6 e4f4 c5d4 f4g5 d4e4 g5h5 e6e5 h5g6"},
    {9, 54995, 1059, "a2f7 e5e4 f7f6 e4e3 c5d5 e3e2 f6e5 e2d3 e5d4 d3e2 d4e4 e2d2"},
    {10, 90208, 1058, "a2f7 e5e4 f7f6 e4e3 c5d5 e3e2 f6d4 e2f3 d4e4 f3g3 e4e3 g3g4"},
    {11, 145762, 1058, "a2f7 e5e4 f7f6 e4e3 c5d5 e3e2 f6e5 e2d3 e5b2 d3e3 b2d4 e3f3 d4e4 f3f2"},
    {12, 214142, 1058, "a2f7 e5e4 f7f6 e4e3 c5d5 e3e2 f6e5 e2d2 e5d4 d2e1 d4e4 e1f2 e4f4 f2e2 d5d4 e2d1"},
    {13, 322789, 1058, "a2f7 e5e4 f7f6 e4e3 c5d5 e3e2 f6e5 e2d2 e5d4 d2e1 d4e4 e1f2 e4f4 f2e2 d5d4 e2d1 f4f3 d1c2"},
    {14, 419755, 1059, "a2f7 e5e4 f7f6 e4e3 c5d5 e3e2 f6f4 e2d1 d5c5 d1c2 f4f2 c2b3 f2d2 b3a3 d2b4 a3a2"},
    {15, 634666, 1060, "a2f7 e5e4 f7f6 e4e3 f6f5 e3d2 c5d4 d2e2 f5f6 e2e1 f6f3 e1d2 f3e3 d2c2 e3c3 c2b1"},
};
inline constexpr const char *MODERN_BISHOP_ROOK_MATE_FEN = "1k6/4K3/8/8/8/8/8/5B1R w - - 0 1";
inline constexpr Iteration MODERN_BISHOP_ROOK_MATE[] = {
    {1, 29, 903, "f1d3"},
    {2, 83, 915, "f1d3 b8c8"},
    {3, 289, 915, "f1d3 b8c8 h1c1 c8b7"},
    {4, 851, 921, "f1d3 b8a7 h1a1 a7b6 d3e4"},
    {5, 1569, 931, "f1d3 b8a7 e7d6 a7b8 h1h7"},
    {6, 3444, 940, "f1d3 b8a7 e7d6 a7b8 h1h7 b8a8"},
    {7, 8212, 963, "e7d6 b8a7 h1h7 a7b6 f1g2 b6a5 g2d5 a5b6"},
    {8, 16851, 958, "e7d6 b8b7 f1g2 b7a7 h1h7 a7b6 g2e4 b6a5 h7b7 a5a4"},
    {9, 30323, 964, "e7d6 b8b7 h1h7 b7b6 h7c7 b6a5 f1g2 a5b4 g2d5 b4b5"},
    {10, 52579, 963, "e7d6 b8b7 h1h7 b7b6 h7c7 b6a5 f1g2 a5b4 g2d5 b4b5 d6e5"},
    {11, 97437, 974, "h1h6 b8a7 f1g2 a7b8 e7e6 b8a7 g2d5 a7a6 e6e5 a6a5 h6h7 a5b6"},
    {12, 119980, 9987, "e7d6 b8b7 h1h7 b7b6 h7h5 b6b7 h5b5 b7a7 d6c7 a7a6 b5c5 a6a7 c5a5"},
    {13, 146322, 9987, "e7d6 b8b7 h1h7 b7b6 h7h5 b6b7 h5b5 b7a7 d6c7 a7a6 b5c5 a6a7 c5a5"},
    {14, 173677, 9991, "e7d6 b8b7 h1h7 b7b6 f1c4 b6a5 d6c5 a5a4 h7a7"},
};
// A mate against a side with a piece, which may pass while it is being
// mated (it has something to move besides its king).
inline constexpr const char *MODERN_DEFENDED_MATE_FEN = "5R2/4Q3/8/8/8/4K3/k7/7n w - - 0 1";
inline constexpr Iteration MODERN_DEFENDED_MATE[] = {
    {1, 59, 1306, "f8a8 a2b1"},
    {2, 301, 1561, "e7a7 a2b3 a7b7 b3c3 b7h1"},
    {3, 891, 1580, "e7a7 a2b3 a7b7 b3c2 b7h1"},
    {4, 1426, 9993, "e7a7 a2b3 a7b7 b3c2 f8c8 c2d1 b7h1"},
    {5, 1878, 9993, "e7a7 a2b3 a7b7 b3c2 f8c8 c2d1 b7h1"},
    {6, 2374, 9993, "e7a7 a2b3 a7b7 b3c2 f8c8 c2d1 b7h1"},
    {7, 2936, 9993, "e7a7 a2b3 a7b7 b3c2 f8c8 c2d1 b7h1"},
    {8, 3403, 9997, "f8b8 a2a1 e7a7"},
    {9, 3489, 9997, "f8b8 a2a1 e7a7"},
    {10, 3575, 9997, "f8b8 a2a1 e7a7"},
    {11, 3661, 9997, "f8b8 a2a1 e7a7"},
    {12, 3747, 9997, "f8b8 a2a1 e7a7"},
    {13, 3833, 9997, "f8b8 a2a1 e7a7"},
    {14, 3918, 9997, "f8b8 a2a1 e7a7"},
};

// The k-th move of the line (from 0), or "" past its end.
inline std::string move_of(const Iteration &it, int k)
{
    std::string rest = it.line;
    for (int i = 0; i < k && !rest.empty(); i++) {
        const size_t blank = rest.find(' ');
        rest = blank == std::string::npos ? "" : rest.substr(blank + 1);
    }
    return rest.substr(0, rest.find(' '));
}

// The first move of the line.
inline std::string first_move(const Iteration &it) { return move_of(it, 0); }

// The console's table line of the iteration, without its line end.
inline std::string console_line(const Iteration &it)
{
    char text[160];
    snprintf(text, sizeof text, "%3d  %9lld  %5d  %s", it.depth, it.nodes, it.score, it.line);
    return text;
}

// The console's table lines of the first `depth` iterations, each with its
// line end.
template <size_t N>
std::string console_lines(const Iteration (&table)[N], int depth)
{
    std::string text;
    for (int d = 0; d < depth && d < static_cast<int>(N); d++)
        text += console_line(table[d]) + "\n";
    return text;
}

// The UCI score of the iteration: centipawns from the engine's pawn of 90.
inline std::string uci_score(const Iteration &it) { return "cp " + std::to_string(it.score * 100 / 90); }

}  // namespace signature
