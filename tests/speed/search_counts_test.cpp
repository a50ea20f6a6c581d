// Faster ways of computing the same values must leave the search exactly as
// it was: the same node count, score and line at every depth.  The figures
// are the engine's own, from before any speed work.
#include <gtest/gtest.h>

#include <string>

#include "book/book.h"
#include "frontend/movetext.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/search.h"
#include "support.h"

namespace {

struct Iteration {
    int depth;
    long long nodes;
    const char *line;
};

std::string principal_variation()
{
    std::string text;
    for (int k = 0; k < pv_line_end[0]; k++) {
        if (k)
            text += ' ';
        text += format_move(pv_line[0][k]);
    }
    return text;
}

// A search to depth d counts the nodes of all its iterations, as the
// thinking table does.
void expect_iterations(const char *fen, const Iteration *iterations, int count)
{
    close_book_file();
    time_limit_ms = NO_TIME_LIMIT_MS;
    for (int i = 0; i < count; i++) {
        load_position(fen);
        depth_limit = iterations[i].depth;
        find_best_move(OUTPUT_SILENT);
        EXPECT_EQ(node_count, iterations[i].nodes) << fen << " depth " << iterations[i].depth;
        EXPECT_EQ(principal_variation(), iterations[i].line) << fen << " depth " << iterations[i].depth;
    }
}

}  // namespace

TEST(SearchCounts, StartPositionToDepthFive)
{
    const Iteration table[] = {
        {1, 21, "d2d4"},
        {2, 84, "d2d4 d7d5"},
        {3, 800, "d2d4 d7d5 b1c3"},
        {4, 4216, "e2e4 d7d5 f1b5 c8d7 b5d3"},
        {5, 11767, "e2e4 e7e5 d2d4 d7d5 g1f3"},
    };
    expect_iterations(START_FEN, table, 5);
}

TEST(SearchCounts, BenchmarkPositionToDepthSix)
{
    const Iteration table[] = {
        {4, 136036, "g5e4 d6c7 c1e3 c8d7"},
        {5, 252328, "c2a4 d6c7 g2d5 e6d5 c1e3"},
        {6, 3677961, "g2d5 d6d5 c1f4 b8a8 f4e5 c8d7"},
    };
    expect_iterations("1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -", table, 3);
}

// Castling both ways, en passant and promotions within reach.
TEST(SearchCounts, CrowdedMiddleGameToDepthFive)
{
    const Iteration table[] = {
        {1, 1755, "e2a6 b4c3"},
        {3, 16177, "d5e6 e7e6 e2a6 e6e5"},
        {5, 269367, "d5e6 e7e6 e2a6 h3g2 f3g2 e6e5"},
    };
    expect_iterations("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", table, 3);
}
