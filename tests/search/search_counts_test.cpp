// Faster ways of computing the same values must leave the search exactly as
// it was: the same node count, score and line at every depth.  The figures
// are the engine's own, from before any speed work.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>

#include "book/book.h"
#include "position/movetext.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/search.h"
#include "signatures.h"
#include "support.h"

namespace {

using signature::Iteration;

std::string principal_variation()
{
    std::string text;
    for (int k = 0; k < pv_line_end[0]; k++) {
        if (k)
            text += ' ';
        text += format_move(pv_line[0][k]).text;
    }
    return text;
}

// A search to depth d counts the nodes of all its iterations, as the
// thinking table does.  The iterations named by depth are searched, each
// from scratch.
template <size_t N>
void expect_iterations(const char *fen, const Iteration (&table)[N], std::initializer_list<int> depths,
                       const char *moves = "")
{
    close_book_file();
    time_limit_ms = NO_TIME_LIMIT_MS;
    for (int depth : depths) {
        const Iteration &it = table[depth - 1];
        ASSERT_EQ(it.depth, depth);
        load_position(fen);
        std::istringstream game(moves);
        for (std::string m; game >> m;)
            ASSERT_TRUE(play(m.c_str())) << m;
        depth_limit = depth;
        find_best_move(OUTPUT_SILENT);
        EXPECT_EQ(node_count, it.nodes) << fen << " depth " << depth;
        EXPECT_EQ(principal_variation(), it.line) << fen << " depth " << depth;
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
