// The modern search: it finds what a search must find, it is reproducible
// at one thread, and its threads, lines and table work together.
#include <climits>
#include <cstdio>
#include <string>

#include "search/clock.h"
#include "search/modern/modern.h"
#include "search/modern/modern_support.h"
#include "support.h"

using namespace modern_tests;

namespace {

TEST(ModernSearch, FindsMatesAndWinningMoves)
{
    ModernSearch *ms = create_modern_search({});
    ASSERT_NE(ms, nullptr);
    struct Case {
        const char *fen;
        int depth;
        const char *move;
        int mate_in;  // moves; 0: not a mate
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 4, "d1d8", 1},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 4, "h5f7", 1},
        {"2k5/8/1K6/8/8/8/8/1Q6 w - - 0 1", 8, "", 2},
        // The queen checks from beside the king and nothing guards it: the
        // king takes it and keeps a rook against a bare king.
        {"4k3/8/8/8/8/8/4q3/R3K3 w - - 0 1", 6, "e1e2", 0},
    };
    for (const Case &c : cases) {
        clear_modern_search(*ms);
        const Found f = search_fixed(*ms, c.fen, c.depth);
        SCOPED_TRACE(c.fen);
        if (*c.move) {
            EXPECT_EQ(text_of(f.move), c.move);
        }
        if (c.mate_in) {
            EXPECT_EQ(f.score, MATE_SCORE - (2 * c.mate_in - 1));
        } else {
            EXPECT_GT(f.score, 300);
            EXPECT_LT(f.score, MATE_BOUND);
        }
        printf("%s depth %d move %s score %d nodes %lld\n", c.fen, f.depth, text_of(f.move).c_str(), f.score, f.nodes);
    }
    destroy_modern_search(ms);
}

// A fixed one-thread search of a middle game reaches its depth well within
// a generous time, with the figures it has always had: the node count is
// the backstop for the parts whose only trace is the shape of the tree
// (the aspiration windows' widths, the root's order).
TEST(ModernSearch, DepthTwelveWithinAGenerousTimeWithItsFixedTree)
{
    ModernSearch *ms = create_modern_search({});
    const int64_t t0 = get_ms();
    const Found f = search_fixed(*ms, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8", 12);
    const int64_t ms_used = get_ms() - t0;
    EXPECT_EQ(f.depth, 12);
    EXPECT_EQ(text_of(f.move), "g2g3");
    EXPECT_EQ(f.score, -78);
    EXPECT_EQ(f.nodes, 124654);
    EXPECT_LT(ms_used, 20000);
    destroy_modern_search(ms);
}

}  // namespace

namespace {

struct Heard {
    int reports = 0;
    int last_depth = 0;
    int lines_at_last_depth = 0;
    int multipv_seen[MODERN_MAX_MULTIPV + 1] = {};
    Move first_moves[MODERN_MAX_MULTIPV + 1] = {};
    int scores[MODERN_MAX_MULTIPV + 1] = {};
    bool ordered = true;
};
Heard heard;

void record_report(const SearchContext &, const SearchReport &r, void *)
{
    if (r.bound != BOUND_EXACT)
        return;
    heard.reports++;
    if (r.depth != heard.last_depth) {
        heard.last_depth = r.depth;
        heard.lines_at_last_depth = 0;
    }
    heard.lines_at_last_depth++;
    heard.multipv_seen[r.multipv]++;
    heard.first_moves[r.multipv] = r.line_length > 0 ? r.line[0] : 0;
    heard.scores[r.multipv] = r.score;
    if (r.multipv > 1 && r.score > heard.scores[r.multipv - 1])
        heard.ordered = false;
}

TEST(ModernSearch, OneThreadIsReproducibleAtAFixedDepth)
{
    ModernSearch *ms = create_modern_search({});
    const Found first = search_fixed(*ms, middle_game, 9);
    clear_modern_search(*ms);
    const Found again = search_fixed(*ms, middle_game, 9);
    EXPECT_EQ(first.move, again.move);
    EXPECT_EQ(first.score, again.score);
    EXPECT_EQ(first.nodes, again.nodes);
    EXPECT_EQ(first.depth, 9);
    // A second search on a warm table goes faster, to the same depth.
    const Found warm = search_fixed(*ms, middle_game, 9);
    EXPECT_LT(warm.nodes, first.nodes);
    destroy_modern_search(ms);
}

TEST(ModernSearch, SeveralThreadsShareTheTableAndAgreeOnAMate)
{
    ModernSettings settings;
    settings.threads = 4;
    ModernSearch *ms = create_modern_search(settings);
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(modern_settings(*ms).threads, 4);
    // The threads meet in the table in any order: a mate, not always the
    // shortest one.
    const Found mate = search_fixed(*ms, "2k5/8/1K6/8/8/8/8/1Q6 w - - 0 1", 8);
    EXPECT_GT(mate.score, MATE_BOUND);
    const Found normal = search_fixed(*ms, middle_game, 10);
    EXPECT_TRUE(is_legal_root_move(normal.move));
    EXPECT_EQ(normal.depth, 10);
    EXPECT_GT(modern_hashfull(*ms), 0);
    // Fewer threads again, then more: the helpers stop and start cleanly.
    settings.threads = 1;
    ASSERT_TRUE(configure_modern_search(*ms, settings));
    settings.threads = 3;
    ASSERT_TRUE(configure_modern_search(*ms, settings));
    EXPECT_TRUE(is_legal_root_move(search_fixed(*ms, middle_game, 8).move));
    destroy_modern_search(ms);
}

TEST(ModernSearch, MultiPvReportsDistinctLinesBestFirst)
{
    ModernSettings settings;
    settings.multipv = 3;
    ModernSearch *ms = create_modern_search(settings);
    heard = {};
    load_position(middle_game);
    SearchContext &search = context();
    search.depth_limit = 7;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.search_root_move_count = 0;
    ModernRequest request;
    search.hooks.report = record_report;
    modern_search_position(pos, search, *ms, request);
    search.hooks = {};
    EXPECT_EQ(heard.last_depth, 7);
    EXPECT_EQ(heard.lines_at_last_depth, 3);
    EXPECT_EQ(heard.multipv_seen[1], 7);
    EXPECT_EQ(heard.multipv_seen[3], 7);
    EXPECT_NE(heard.first_moves[1], heard.first_moves[2]);
    EXPECT_NE(heard.first_moves[2], heard.first_moves[3]);
    EXPECT_NE(heard.first_moves[1], heard.first_moves[3]);
    EXPECT_TRUE(heard.ordered);
    EXPECT_EQ(search.result.move, heard.first_moves[1]);
    // The figures of this fixed search: the backstop for the root's order
    // between the lines, whose faults show only in the tree's shape.
    EXPECT_EQ(search.node_count, 12831);
    EXPECT_EQ(text_of(heard.first_moves[1]), "a1c1");
    EXPECT_EQ(heard.scores[1], -73);
    EXPECT_EQ(text_of(heard.first_moves[2]), "d1d2");
    EXPECT_EQ(heard.scores[2], -79);
    EXPECT_EQ(text_of(heard.first_moves[3]), "h2h3");
    EXPECT_EQ(heard.scores[3], -82);
    destroy_modern_search(ms);
}

TEST(ModernSearch, SearchesOnlyTheNamedRootMoves)
{
    ModernSearch *ms = create_modern_search({});
    // Black's queen hangs, but only two quiet moves may be searched.
    load_position("4k3/8/8/8/8/7q/P7/R3K1N1 w - - 0 1");
    SearchContext &search = context();
    search.depth_limit = 6;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.search_root_moves[0] = find_root_move("a2a3");
    search.search_root_moves[1] = find_root_move("a1b1");
    search.search_root_move_count = 2;
    modern_search_position(pos, search, *ms, ModernRequest{});
    const Move chosen = search.result.move;
    search.search_root_move_count = 0;
    EXPECT_TRUE(chosen == find_root_move("a2a3") || chosen == find_root_move("a1b1")) << text_of(chosen);
    destroy_modern_search(ms);
}

int stop_calls = 0;
bool stop_after_three(SearchContext &, void *) { return ++stop_calls >= 3; }

TEST(ModernSearch, TheStopHookEndsTheSearchWithALegalMove)
{
    ModernSettings settings;
    settings.threads = 2;
    ModernSearch *ms = create_modern_search(settings);
    load_position(middle_game);
    SearchContext &search = context();
    search.depth_limit = 64;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    stop_calls = 0;
    search.hooks.stop = stop_after_three;
    modern_search_position(pos, search, *ms, ModernRequest{});
    search.hooks.stop = nullptr;
    EXPECT_EQ(stop_calls, 3);
    EXPECT_TRUE(is_legal_root_move(search.result.move));
    EXPECT_LT(search.node_count, 100000);
    destroy_modern_search(ms);
}

// The harnesses' ceilings (the fuzzers keep every search short with them)
// bound the modern search as they bound the classic one, whatever the
// front end asked for and however many threads search.
TEST(ModernSearch, CeilingsBoundTheBudgets)
{
    struct Case {
        int threads, depth_ceiling, time_ceiling_ms;
    };
    const Case cases[] = {{1, 3, INT_MAX}, {2, 3, INT_MAX}, {1, INT_MAX, 30}, {2, INT_MAX, 30}, {2, INT_MAX, 0}};
    for (const Case &c : cases) {
        const std::string label = std::to_string(c.threads) + " threads, ceilings " + std::to_string(c.depth_ceiling) +
                                  " plies, " + std::to_string(c.time_ceiling_ms) + " ms";
        ModernSettings settings;
        settings.threads = c.threads;
        ModernSearch *ms = create_modern_search(settings);
        ASSERT_NE(ms, nullptr);
        SearchContext &search = context();
        search.search_depth_ceiling = c.depth_ceiling;
        search.search_time_ceiling_ms = c.time_ceiling_ms;
        const int64_t t0 = get_ms();
        // Under a time limit of seconds, so that a search that passed a
        // ceiling over would run into the limit.
        const Found f = search_fixed(*ms, middle_game, 64, 5000);
        const int64_t used = get_ms() - t0;
        search.search_depth_ceiling = INT_MAX;
        search.search_time_ceiling_ms = INT_MAX;
        EXPECT_TRUE(is_legal_root_move(f.move)) << label;
        if (c.depth_ceiling != INT_MAX) {
            EXPECT_EQ(f.depth, c.depth_ceiling) << label;
            EXPECT_FALSE(search.time_expired) << label;
        } else {
            EXPECT_TRUE(search.time_expired) << label;
            EXPECT_LT(f.depth, 20) << label;
            // Far more than the ceiling, for slow machines and sanitizers,
            // and well short of the limit.
            EXPECT_LT(used, 2500) << label;
        }
        destroy_modern_search(ms);
    }
}

TEST(ModernSearch, NoMoveWhenThereIsNone)
{
    ModernSearch *ms = create_modern_search({});
    const Found mated = search_fixed(*ms, "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_EQ(mated.move, 0);
    const Found stalemate = search_fixed(*ms, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_EQ(stalemate.move, 0);
    destroy_modern_search(ms);
}

TEST(ModernSearch, WeakenedSearchStillPlaysLegalMovesWithinItsLimits)
{
    ModernSettings settings;
    settings.limit_strength = true;
    settings.elo = MODERN_MIN_ELO;
    ModernSearch *ms = create_modern_search(settings);
    for (int k = 0; k < 5; k++) {
        const Found f = search_fixed(*ms, middle_game, 30, 5000);  // the budget ends it long before
        EXPECT_TRUE(is_legal_root_move(f.move));
        EXPECT_LE(f.depth, 3);
        EXPECT_LE(f.nodes, 200);
    }
    // The strongest setting searches far more.
    settings.elo = MODERN_MAX_ELO;
    ASSERT_TRUE(configure_modern_search(*ms, settings));
    const Found strong = search_fixed(*ms, middle_game, 30, 10000);
    EXPECT_GE(strong.depth, 8);
    destroy_modern_search(ms);
}

}  // namespace

namespace {

TEST(ModernSearch, EachPartCanBeSwitchedOffAlone)
{
    for (int k = 0; k < MODERN_PART_COUNT; k++) {
        ModernSettings settings;
        settings.disabled_parts = 1u << k;
        ModernSearch *ms = create_modern_search(settings);
        SCOPED_TRACE(modern_part_name(k));
        const Found mate = search_fixed(*ms, "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 5);
        EXPECT_EQ(text_of(mate.move), "h5f7");
        EXPECT_EQ(mate.score, MATE_SCORE - 1);
        const Found queen = search_fixed(*ms, "4k3/8/8/8/8/7q/P7/R3K1N1 w - - 0 1", 6);
        EXPECT_EQ(text_of(queen.move), "g1h3");
        destroy_modern_search(ms);
    }
    EXPECT_EQ(modern_part_name(MODERN_PART_COUNT), nullptr);
}

}  // namespace

// More lines asked for than there are moves: one line a move, each move
// once, best first, at every depth.
TEST(ModernSearch, MultiPvBeyondTheLegalMoves)
{
    ModernSettings settings;
    settings.multipv = 5;
    ModernSearch *ms = create_modern_search(settings);
    heard = {};
    load_position("7k/8/8/8/8/8/1p6/K7 w - - 0 1");  // Ka2, Kb1 or Kxb2
    SearchContext &search = context();
    search.depth_limit = 6;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.search_root_move_count = 0;
    ModernRequest request;
    search.hooks.report = record_report;
    modern_search_position(pos, search, *ms, request);
    search.hooks = {};
    EXPECT_EQ(heard.last_depth, 6);
    EXPECT_EQ(heard.lines_at_last_depth, 3);
    EXPECT_EQ(heard.multipv_seen[3], 6);
    EXPECT_EQ(heard.multipv_seen[4], 0);
    EXPECT_NE(heard.first_moves[1], heard.first_moves[2]);
    EXPECT_NE(heard.first_moves[2], heard.first_moves[3]);
    EXPECT_NE(heard.first_moves[1], heard.first_moves[3]);
    EXPECT_TRUE(heard.ordered);
    EXPECT_EQ(text_of(heard.first_moves[1]), "a1b2");
    destroy_modern_search(ms);
}
