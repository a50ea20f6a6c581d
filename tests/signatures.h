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
    {1, 60, -81, "a2a3"},
    {2, 184, -76, "a2a3 c8d7"},
    {3, 372, -76, "a1c1 c8d7 c4d5 e6d5"},
    {4, 598, -84, "a1c1 d8c7 c4d5 e6d5"},
    {5, 1688, -96, "a1c1 d8c7 c4d5 e6d5 c3b5"},
    {6, 3249, -88, "a1c1 d8c7 c4d5 e6d5 d1d2 c8d7"},
    {7, 4770, -88, "a1c1 d8c7 d1d2 c8d7 c4d5 e6d5 a2a3"},
    {8, 9631, -89, "a1c1 d8c7 h2h3 a7a6 d1d2 c8d7 c4d5 f6d5 c3d5 e6d5"},
    {9, 14053, -89, "a1c1 d8c7 h2h3 a7a6 d1d2 c8d7 c4d5 f6d5 c3d5"},
    {10, 49893, -75, "a1c1 a7a6 a2a3 d8b6 c3a4 b6a5 b2b4 a5c7 c4d5 e6d5 d1d2"},
};

// The crowded position above: checks, castlings, promotions.
inline constexpr const char *MODERN_CROWDED_FEN = CROWDED_FEN;
inline constexpr Iteration MODERN_CROWDED[] = {
    {1, 184, 22, "e2a6 h3g2 f3g2 b4c3"},
    {2, 425, 22, "e2a6 h3g2"},
    {3, 967, 22, "e2a6 h3g2 f3g2"},
    {4, 1870, 15, "e2a6 b4c3 d2c3 h3g2 f3g2 e6d5"},
    {5, 2754, 15, "e2a6 b4c3 d2c3 h3g2 f3g2"},
    {6, 8891, -75, "e2a6 e6d5 e5g4 f6g4 c3d5 b6d5 f3g4 h3g2 g4g2 g7b2"},
    {7, 15174, -75, "e2a6 e6d5 e5g4 f6g4 c3d5 b6d5 f3g4"},
    {8, 26934, -81, "e2a6 e6d5 c3d5 b6d5 a6b7 e7e5 b7a8 h3g2 f3g2 f6e4"},
    {9, 39782, -81, "e2a6 e6d5 c3d5 b6d5 a6b7 e7e5 b7a8 h3g2 f3g2"},
    {10, 64992, -81, "e2a6 e6d5 c3d5 b6d5 a6b7 e7e5 b7a8 h3g2 f3g2 f6e4"},
};

// A rook ending with a passed pawn for each side.
inline constexpr const char *MODERN_ROOK_ENDING_FEN = "8/5pk1/6p1/3R4/p7/6P1/5PKP/r7 w - - 0 1";
inline constexpr Iteration MODERN_ROOK_ENDING[] = {
    {1, 24, -103, "g2f3"},
    {2, 82, -79, "d5d7 g7f8"},
    {3, 242, -89, "d5d7 g7f8 d7c7"},
    {4, 712, -138, "d5d7 a4a3 d7a7 a3a2"},
    {5, 1106, -150, "g2f3 a4a3 d5d7 a1b1 f3e4"},
    {6, 1603, -156, "g2f3 a4a3 d5d7 g7f6 f3e4 f6e6"},
    {7, 2831, -137, "g2f3 a4a3 d5d7 a1c1 d7a7 c1c3 f3e4 g7f6"},
    {8, 8027, -126, "g2f3 a1b1 d5d3 b1b3 f3e2 b3b2 e2e3 g7f6 d3d6 f6g5"},
    {9, 8880, -120, "g2f3 a1b1 d5d3 b1b3 f3e2 b3b2 e2e3 g7f6 d3d6 f6g5 d6d7"},
    {10, 13118, -125, "g2f3 a1b1 d5d3 b1b3 f3e2 b3d3 e2d3 a4a3 d3c3 g7f6"},
    {11, 24775, -114, "g2f3 a1b1 d5d3 b1b3 f3e2 b3d3 e2d3 a4a3 d3c3 g7f6 c3b4"},
    {12, 52866, -114, "g2f3 a1a3 f3e2 a3c3 d5a5 a4a3 h2h4 g7f6 e2d2 c3b3 a5a7 f6e6 d2c1"},
    {13, 69005, -109, "g2f3 a1a3 f3e2 a3b3 d5d3 g7f6 h2h3 f6e7 h3h4 b3d3 e2d3 a4a3 d3c3 e7e6"},
};

// Kings and blocked pawns: no null move for a side without pieces, and deep
// iterations for little.
inline constexpr const char *MODERN_PAWN_ENDING_FEN = "8/2k5/3p4/p2P1p2/P2P1P2/8/8/1K6 w - - 0 1";
inline constexpr Iteration MODERN_PAWN_ENDING[] = {
    {1, 8, 49, "b1c2"},
    {2, 20, 80, "b1c2 c7b8"},
    {3, 63, 62, "b1c2 c7d8 c2c3"},
    {4, 132, 73, "b1c2 c7d8 c2d3 d8e8"},
    {5, 228, 50, "b1c2 c7d8 c2d3 d8d7 d3c4"},
    {6, 374, 75, "b1c2 c7d8 c2d3 d8d7 d3c4 d7d8"},
    {7, 758, 60, "b1c2 c7d8 c2d3 d8d7 d3c4 d7e8 c4b5"},
    {8, 1416, 59, "b1c2 c7d8 c2d3 d8e7 d3e3 e7f6 e3f3 f6e7"},
    {9, 2842, 77, "b1b2 c7d8 b2c3 d8c7 c3d3 c7b7 d3e2 b7b6 e2e3"},
    {10, 3380, 88, "b1b2 c7d8 b2c3 d8c7 c3d3 c7b7 d3e2 b7b6 e2e3 b6b7"},
    {11, 4458, 62, "b1b2 c7d8 b2c3 d8c7 c3d3 c7b7 d3e2 b7b6 e2e3 b6b7 e3d2"},
    {12, 5062, 64, "b1b2 c7d8 b2c3 d8c7 c3d3 c7b7 d3e2 b7c7 e2e3 c7d8 e3d2 d8d7"},
    {13, 5931, 61, "b1b2 c7d8 b2c3 d8c7 c3d3 c7b7 d3e2 b7c7 e2e3 c7d8 e3d3 d8c7 d3c4"},
    {14, 8473, 61, "b1b2 c7d8 b2c3 d8c7 c3d3 c7b7 d3e2 b7c7 e2e3 c7b7 e3d2 b7b6 d2c2 b6b7"},
    {15, 10159, 75, "b1b2 c7d8 b2c3 d8c7 c3d3 c7b7 d3e2 b7c7 e2f2 c7d8 f2g3 d8e7 g3h4 e7f6 h4h5"},
    {16, 13035, 72, "b1b2 c7c8 b2c2 c8b8 c2d3 b8c7 d3e3 c7d8 e3e2 d8d7 e2d2 d7c8 d2c3 c8b7 c3c4 b7b6"},
    {17, 14005, 66, "b1b2 c7c8 b2c2 c8b8 c2d3 b8c7 d3e3 c7d8 e3e2 d8d7 e2d2 d7c8 d2c3 c8b7 c3c4 b7b6 c4d3"},
    {18, 15558, 55, "b1b2 c7c8 b2c2 c8b8 c2d3 b8c7 d3e3 c7d8 e3e2 d8d7 e2d2 d7c8 d2c3 c8b7 c3c4 b7b6 c4b3 b6c7"},
};

// A middle game whose score swings from iteration to iteration until a
// mate shows: the aspiration windows fail high and low on the way.
inline constexpr const char *MODERN_TACTICAL_FEN = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1";
inline constexpr Iteration MODERN_TACTICAL[] = {
    {1, 123, 11, "f6e8"},
    {2, 206, 391, "f6e8 d8e8 e5f7 e6f7 g3d6"},
    {3, 295, 391, "f6e8 d8e8 e5f7 e6f7"},
    {4, 389, 391, "f6e8 d8e8 e5f7 e6f7 g3d6"},
    {5, 604, 813, "f6e8 d8e8 e5f7 e6f7 g3d6 c8a8 f1f7"},
    {6, 1401, 261, "f6e8 d8e8 e5g6 f7g6 g3d6 c8d8 d6c5"},
    {7, 1941, 361, "f6e8 d8e8 e5g6 f7g6 g3d6 c8d8 d6c5 d8c8 c2g6"},
    {8, 2879, 332, "f6e8 d6e5 d4e5 d8e8 a2a4 g7g5 a4a5"},
    {9, 6022, 9997, "g3g6 f7g6 e5g6"},
    {10, 6208, 9997, "g3g6 f7g6 e5g6"},
    {11, 6389, 9997, "g3g6 f7g6 e5g6"},
};

// Mating endings, where the winning side's null move finds mates below it
// and the table holds mate scores; the depth reaches the mates.
inline constexpr const char *MODERN_QUEEN_MATE_FEN = "8/8/8/2K1k3/8/8/Q7/8 w - - 0 1";
inline constexpr Iteration MODERN_QUEEN_MATE[] = {
    {1, 37, 1201, "a2a5"},
    {2, 154, 1241, "a2a7 e5e6"},
    {3, 765, 1245, "c5c4 e5f6 a2a6 f6g5"},
    {4, 2673, 1231, "c5c6 e5f6 a2a6 f6f5"},
    {5, 5853, 1220, "a2a5 e5f5 a5b6 f5g4 b6c7"},
    {6, 13040, 1199, "c5c6 e5e4 a2e2 e4f4 e2d2 f4g3 d2h6 g3f2"},
    {7, 27506, 1232, "a2a4 e5f5 a4d4 f5g5 d4e5 g5g4 e5c7 g4f3"},
    {8, 43761, 1227, "a2f2 e5e4 f2h2 e4f3 c5d6 f3e3 d6c7 e3d4"},
    {9, 64203, 1228, "a2f2 e5e4 f2h2 e4d3 c5d6 d3d4 h2e5 d4c4 e5c5 c4d3 c5c7"},
    {10, 87749, 1258, "a2a4 e5f5 c5d6 f5g5 a4e4 g5h5 e4f5 h5h6 f5h3 h6g5 h3d7 g5f4"},
    {11, 120747, 1273, "a2a4 e5f5 c5d6 f5g5 a4e4 g5h5 e4f4 h5g6 f4e5 g6h6 e5h2 h6g5"},
    {12, 163398, 1273, "a2a4 e5f5 a4h4 f5e5 c5c6 e5f5 c6d6 f5g6 h4f4 g6h5 f4g3"},
    {13, 226029, 1273, "a2a4 e5f5 a4h4 f5e5 c5c6 e5f5 c6d6 f5g6 h4f4 g6h5 f4g3 h5h6 g3h2 h6g5"},
    {14, 351608, 1300, "a2a4 e5f5 a4h4 f5e5 h4g4 e5f6 c5d6 f6f7 g4g5 f7f8 g5h6 f8g8 h6g6 g8h8 d6e6"},
    {15, 464749, 1319, "a2a4 e5f5 a4h4 f5e5 h4g4 e5f6 c5d6 f6f7 g4g5 f7f8 g5e7 f8g8 e7c7 g8h8 c7d7 h8g8"},
};
inline constexpr const char *MODERN_BISHOP_ROOK_MATE_FEN = "1k6/4K3/8/8/8/8/8/5B1R w - - 0 1";
inline constexpr Iteration MODERN_BISHOP_ROOK_MATE[] = {
    {1, 26, 1174, "e7f8"},
    {2, 80, 1183, "e7f8 b8c8"},
    {3, 418, 1191, "h1h7 b8b7 e7f8 b7c6"},
    {4, 1058, 1196, "e7d7 b8a7 h1h7 a7b6"},
    {5, 1809, 1212, "f1c4 b8b7 h1h7 b7c6 e7f8"},
    {6, 3922, 1218, "e7d6 b8a7 h1h7 a7b8 f1c4 b8c8 c4e6 c8d8"},
    {7, 7552, 1231, "h1h6 b8b7 e7f8 b7c8 f1c4 c8d8 c4e6"},
    {8, 12894, 1239, "f1c4 b8b7 h1h7 b7c6 e7f8 c6c5 c4f7 c5d6"},
    {9, 27655, 1223, "f1c4 b8b7 h1h7 b7c6 e7f8 c6c5 c4g8 c5d4 g8f7"},
    {10, 36816, 9991, "e7d6 b8b7 h1h7 b7b6 f1c4 b6a5 d6c5 a5a4 h7a7"},
    {11, 40634, 9991, "e7d6 b8b7 h1h7 b7b6 f1c4 b6a5 d6c5 a5a4 h7a7"},
    {12, 49074, 9991, "e7d6 b8b7 h1h7 b7b6 f1c4 b6a5 d6c5 a5a4 h7a7"},
    {13, 65379, 9991, "e7d6 b8b7 h1h7 b7b6 f1c4 b6a5 d6c5 a5a4 h7a7"},
    {14, 89421, 9991, "e7d6 b8b7 h1h7 b7b6 f1c4 b6a5 d6c5 a5a4 h7a7"},
};
// A mate against a side with a piece, which may pass while it is being
// mated (it has something to move besides its king).
inline constexpr const char *MODERN_DEFENDED_MATE_FEN = "5R2/4Q3/8/8/8/4K3/k7/7n w - - 0 1";
inline constexpr Iteration MODERN_DEFENDED_MATE[] = {
    {1, 51, 1562, "f8f7"},
    {2, 279, 1709, "f8a8 a2b2 e7b7 b2c3 b7h1"},
    {3, 961, 1730, "f8a8 a2b2 e7b7 b2c2 b7h1"},
    {4, 1494, 9993, "f8a8 a2b2 e7b7 b2c2 a8c8 c2d1 b7h1"},
    {5, 1990, 9993, "f8a8 a2b2 e7b7 b2c2 a8c8 c2d1 b7h1"},
    {6, 2436, 9993, "f8a8 a2b2 e7b7 b2c2 a8c8 c2d1 b7h1"},
    {7, 2963, 9993, "f8a8 a2b2 e7b7 b2c2 a8c8 c2d1 b7h1"},
    {8, 3903, 9997, "f8b8 h1g3 e7a7"},
    {9, 3989, 9997, "f8b8 h1g3 e7a7"},
    {10, 4075, 9997, "f8b8 h1g3 e7a7"},
    {11, 4161, 9997, "f8b8 h1g3 e7a7"},
    {12, 4247, 9997, "f8b8 h1g3 e7a7"},
    {13, 4333, 9997, "f8b8 h1g3 e7a7"},
    {14, 4418, 9997, "f8b8 h1g3 e7a7"},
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
