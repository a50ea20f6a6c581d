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

// The first move of the line.
inline std::string first_move(const Iteration &it) { return std::string(it.line).substr(0, 4); }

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
