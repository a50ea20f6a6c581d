// Faster ways of computing the same values must leave the search exactly as
// it was: the same node count, score and line at every depth.  The figures
// are the engine's own, from before any speed work.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>

#include "search/search.h"
#include "search/search_support.h"
#include "signatures.h"
#include "support.h"

namespace {

using signature::Iteration;
using namespace search_tests;

SearchContext ctx;

// A search to depth d counts the nodes of all its iterations, as the
// thinking table does.  The depths named are searched, each from scratch,
// and every iteration of each search is held to the table.
template <size_t N>
void expect_iterations(const char *fen, const Iteration (&table)[N], std::initializer_list<int> depths,
                       const char *moves = "")
{
    ctx.time_limit_ms = NO_TIME_LIMIT_MS;
    for (int depth : depths) {
        const Iteration &it = table[depth - 1];
        ASSERT_EQ(it.depth, depth);
        load_position(fen);
        std::istringstream game(moves);
        for (std::string m; game >> m;)
            ASSERT_TRUE(play(m.c_str())) << m;
        ctx.depth_limit = depth;
        run_search(pos, ctx);
        const std::string where = std::string(fen) + " depth " + std::to_string(depth);
        EXPECT_EQ(ctx.node_count, it.nodes) << where;
        EXPECT_EQ(principal_variation(ctx), it.line) << where;
        expect_heard(table, depth, where);
    }
}

}  // namespace

TEST(SearchCounts, StartPositionToDepthFive) { expect_iterations(START_FEN, signature::START, {1, 2, 3, 4, 5}); }

TEST(SearchCounts, BenchmarkPositionToDepthSix)
{
    expect_iterations(signature::BENCHMARK_FEN, signature::BENCHMARK, {4, 5, 6});
}

TEST(SearchCounts, CrowdedMiddleGameToDepthFive)
{
    expect_iterations(signature::CROWDED_FEN, signature::CROWDED, {1, 3, 5});
}

TEST(SearchCounts, RookEndgameToDepthNine)
{
    expect_iterations(signature::ENDGAME_FEN, signature::ENDGAME, {1, 5, 7, 9});
}

TEST(SearchCounts, RookEndgameAfterAQuietGameToDepthEight)
{
    expect_iterations(signature::ENDGAME_FEN, signature::QUIET_GAME, {1, 4, 8}, signature::QUIET_GAME_MOVES);
}
