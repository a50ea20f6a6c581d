#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/gameend.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/search_support.h"
#include "signatures.h"
#include "support.h"

namespace {

using namespace search_tests;
using signature::Iteration;

SearchContext ctx;

class Search : public testing::Test {
protected:
    void SetUp() override { reset_budgets(); }
    void TearDown() override { reset_budgets(); }

    static void reset_budgets()
    {
        ctx.time_limit_ms = NO_TIME_LIMIT_MS;
        ctx.depth_limit = 4;
        ctx.search_depth_ceiling = INT_MAX;
        ctx.search_time_ceiling_ms = INT_MAX;
        ctx.hooks.stop = nullptr;
    }
};

// The root mated: in check, no legal move, one node: -10000 at ply 0.
constexpr Iteration MATED_AT_ROOT[] = {{1, 1, -MATE_SCORE, ""}};

}  // namespace

// Back-rank mate: Ra1-a8.  The depth-1 iteration ends every line in the
// quiescence search, which does not look for mate, so the mate shows at
// the depth-2 iteration: Black, mated at ply 1, scores 1 - 10000 there,
// 9999 for White at the root.  A score beyond 9000 ends the deepening.
TEST_F(Search, MateInOneEndsTheDeepening)
{
    load_position("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    const Snapshot before = Snapshot::take();
    ctx.depth_limit = 10;
    run_search(pos, ctx);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].depth, 1);
    EXPECT_LT(heard[0].score, MATE_BOUND);
    EXPECT_EQ(heard[1].depth, 2);
    EXPECT_EQ(heard[1].score, MATE_SCORE - 1);
    EXPECT_EQ(heard[1].line.rfind("a1a8", 0), 0u) << heard[1].line;
    EXPECT_STREQ(format_move(ctx.result.move).text, "a1a8");
    EXPECT_EQ(ctx.result.completed_depth, 2);
    EXPECT_EQ(ctx.result.completed_score, MATE_SCORE - 1);
    expect_unchanged(before, "mate in one");
}

TEST_F(Search, RootMatedReportsOneIterationAndNoMove)
{
    load_position("R5k1/5ppp/8/8/8/8/8/6K1 b - -");
    const Snapshot before = Snapshot::take();
    ctx.depth_limit = 6;
    run_search(pos, ctx);
    expect_heard(MATED_AT_ROOT, 1, "root mated");
    EXPECT_EQ(ctx.result.move, 0);
    expect_unchanged(before, "root mated");
}

// Stalemate at the root: every iteration is one node scoring 0, and a
// draw does not end the deepening.
TEST_F(Search, RootStalemateScoresZeroAtEveryDepth)
{
    load_position("7k/5Q2/6K1/8/8/8/8/8 b - -");
    const Snapshot before = Snapshot::take();
    ctx.depth_limit = 4;
    run_search(pos, ctx);
    constexpr Iteration stalemate[] = {{1, 1, 0, ""}, {2, 2, 0, ""}, {3, 3, 0, ""}, {4, 4, 0, ""}};
    expect_heard(stalemate, 4, "stalemate");
    EXPECT_EQ(ctx.result.move, 0);
    expect_unchanged(before, "stalemate");
}

// No iteration: nothing reported, and the first legal move of the list as
// a line of one.
TEST_F(Search, DepthLimitZeroReportsNothingAndTakesTheFirstLegalMove)
{
    load_position(START_FEN);
    const Snapshot before = Snapshot::take();
    ctx.depth_limit = 0;
    for (const ReportHook hook : {ReportHook{record_report}, ReportHook{nullptr}}) {
        run_search(pos, ctx, hook);
        EXPECT_TRUE(heard.empty());
        EXPECT_STREQ(format_move(ctx.result.move).text, "a2a3");
        EXPECT_EQ(ctx.result.line_length, 1);
        EXPECT_EQ(ctx.result.completed_depth, 0);
        EXPECT_EQ(ctx.result.completed_line_length, 0);
    }
    expect_unchanged(before, "depth limit 0");
}

TEST_F(Search, StartPositionToDepthFive)
{
    load_position(START_FEN);
    const Snapshot before = Snapshot::take();
    ctx.depth_limit = 5;
    run_search(pos, ctx);
    expect_heard(signature::START, 5, "start position");
    EXPECT_EQ(ctx.node_count, signature::START[4].nodes);
    EXPECT_EQ(principal_variation(ctx), signature::START[4].line);
    EXPECT_EQ(ctx.result.completed_depth, 5);
    EXPECT_EQ(ctx.result.completed_score, signature::START[4].score);
    EXPECT_EQ(completed_line(ctx), signature::START[4].line);
    expect_unchanged(before, "start position depth 5");

    // The same search again, unheard: the tables are cleared, so it is the
    // same search.
    run_search(pos, ctx, nullptr);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(ctx.node_count, signature::START[4].nodes);
    EXPECT_EQ(principal_variation(ctx), signature::START[4].line);
    EXPECT_EQ(completed_line(ctx), signature::START[4].line);
}

TEST_F(Search, BenchmarkPositionDepthFour)
{
    load_position(signature::BENCHMARK_FEN);
    const Snapshot before = Snapshot::take();
    ctx.depth_limit = 4;
    run_search(pos, ctx);
    expect_heard(signature::BENCHMARK, 4, "benchmark position");
    EXPECT_EQ(ctx.node_count, signature::BENCHMARK[3].nodes);
    expect_unchanged(before, "benchmark position depth 4");
}

// time_limit_ms 0: the clock is read at the 1024th node, which is at or
// past the deadline.  From the start position depths 1-3 take 800 nodes
// and depth 4 would take 4216, so the time-out falls inside depth 4.  The
// node that sees it still finishes the child it is searching, and so does
// every node on that path: a few nodes more than 1024 at most.
static_assert(signature::START[2].nodes < CLOCK_CHECK_INTERVAL && CLOCK_CHECK_INTERVAL < signature::START[3].nodes,
              "the first clock check falls inside depth 4");

TEST_F(Search, TimeOutStopsAtTheClockCheck)
{
    load_position(START_FEN);
    const Snapshot before = Snapshot::take();
    ctx.time_limit_ms = 0;
    ctx.depth_limit = 30;
    run_search(pos, ctx);
    EXPECT_TRUE(ctx.time_expired);
    EXPECT_GE(ctx.node_count, CLOCK_CHECK_INTERVAL);
    EXPECT_LE(ctx.node_count, CLOCK_CHECK_INTERVAL + 2 * PLY_LIMIT);
    // Depth 4 was cut short: it is neither reported nor taken as completed.
    expect_heard(signature::START, 3, "time-out");
    EXPECT_EQ(ctx.iteration_depth, 4);
    EXPECT_EQ(ctx.result.completed_depth, 3);
    EXPECT_EQ(ctx.result.completed_score, signature::START[2].score);
    EXPECT_EQ(completed_line(ctx), signature::START[2].line);
    EXPECT_TRUE(is_legal_root_move(ctx.result.move)) << format_move(ctx.result.move).text;
    expect_unchanged(before, "time-out at the start");
}

// A time-out can fall anywhere in the tree (null move, quiescence,
// check extension); whatever it interrupts must be unwound, and only the
// iterations it did not interrupt are reported.
TEST_F(Search, TimeOutRestoresThePositionEverywhere)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    int positions = 0;
    ctx.time_limit_ms = 0;
    ctx.depth_limit = 30;
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        const Snapshot before = Snapshot::take();
        run_search(pos, ctx);
        EXPECT_TRUE(ctx.time_expired) << fen;
        EXPECT_LE(ctx.node_count, CLOCK_CHECK_INTERVAL + 2 * PLY_LIMIT) << fen;
        EXPECT_TRUE(is_legal_root_move(ctx.result.move)) << fen << ": " << format_move(ctx.result.move).text;
        EXPECT_EQ(heard.size(), static_cast<size_t>(ctx.result.completed_depth)) << fen;
        EXPECT_EQ(ctx.iteration_depth, ctx.result.completed_depth + 1) << fen;
        for (const HeardReport &r : heard)
            EXPECT_FALSE(r.time_expired) << fen << " depth " << r.depth;
        if (!heard.empty()) {
            EXPECT_EQ(heard.back().line, completed_line(ctx)) << fen;
            EXPECT_EQ(heard.back().score, ctx.result.completed_score) << fen;
        }
        expect_unchanged(before, fen);
        positions++;
    }
    EXPECT_EQ(positions, 128);
}

// Eight queens a side: the quiescence search of the first root move alone
// outlasts 1024 nodes, so a deadline already passed ends the search before
// it has any move.  The engine still has one: the first legal move of the
// generated list (the a4 queen comes first in square order).
TEST_F(Search, DeadlineBeforeTheFirstMoveLeavesTheFirstLegalMove)
{
    struct Case {
        const char *fen;
        const char *move;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/qqqqqqqq/QQQQQQQQ/8/PPPPPPPP/RNBQKBNR w - -", "a4a5"},
        {"rnbqkbnr/pppppppp/8/qqqqqqqq/QQQQQQQQ/8/PPPPPPPP/RNBQKBNR b - -", "b8a6"},
    };
    for (const Case &c : cases) {
        load_position(c.fen);
        const Snapshot before = Snapshot::take();
        ctx.time_limit_ms = 0;
        ctx.depth_limit = 30;
        run_search(pos, ctx);
        EXPECT_TRUE(ctx.time_expired) << c.fen;
        EXPECT_TRUE(heard.empty()) << c.fen;
        EXPECT_EQ(ctx.result.completed_depth, 0) << c.fen;
        EXPECT_STREQ(format_move(ctx.result.move).text, c.move) << c.fen;
        EXPECT_EQ(ctx.result.line_length, 1) << c.fen;
        expect_unchanged(before, c.fen);
    }
}

// Completed searches over the whole suite: the position comes back, and
// the chosen move is legal whenever there is one.
TEST_F(Search, CompletedSearchesRestoreThePosition)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    ctx.depth_limit = 3;
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        const Snapshot before = Snapshot::take();
        run_search(pos, ctx);
        EXPECT_FALSE(ctx.time_expired) << fen;
        EXPECT_TRUE(is_legal_root_move(ctx.result.move)) << fen << ": " << format_move(ctx.result.move).text;
        EXPECT_EQ(heard.size(), static_cast<size_t>(ctx.result.completed_depth)) << fen;
        expect_unchanged(before, fen);
    }
}

// The undo stack holds 400 moves.  At game_ply 399 the root may still
// play one (its children stop at once: the cap below the root is 399);
// at 400 the root itself has no room and returns its evaluation without
// a move.  The game is a cycle of knight moves, so it is full of
// repetitions; the root does not score those as draws.
TEST_F(Search, RootUndoStackCap)
{
    load_position(START_FEN);
    const Move cycle[4] = {
        make_move_value(62, 45, 0, 0),  // g1f3
        make_move_value(6, 21, 0, 0),   // g8f6
        make_move_value(45, 62, 0, 0),  // f3g1
        make_move_value(21, 6, 0, 0),   // f6g8
    };
    for (int i = 0; i < UNDO_STACK_SIZE - 1; i++) {
        ASSERT_TRUE(make_move(pos, cycle[i % 4])) << "ply " << i;
        pos.search_ply = 0;
    }
    generate_moves(pos);
    ASSERT_EQ(pos.game_ply, 399);
    ASSERT_GE(count_repetitions(pos), 1);
    ctx.depth_limit = 3;
    Snapshot before = Snapshot::take();
    run_search(pos, ctx);
    EXPECT_TRUE(is_legal_root_move(ctx.result.move)) << "game_ply 399: " << format_move(ctx.result.move).text;
    expect_unchanged(before, "game_ply 399");

    ASSERT_TRUE(make_move(pos, cycle[(UNDO_STACK_SIZE - 1) % 4]));
    pos.search_ply = 0;
    generate_moves(pos);
    ASSERT_EQ(pos.game_ply, 400);
    before = Snapshot::take();
    run_search(pos, ctx);
    EXPECT_EQ(ctx.result.move, 0);
    expect_unchanged(before, "game_ply 400");
}

// Positions the front ends can be given but no game reaches: no side to
// move, or no king.  A side without a king counts as in check, so it is
// mated at the root; nothing is played and nothing is left behind.
TEST_F(Search, PositionsWithoutSideOrKingsEndCleanly)
{
    const char *const fens[] = {
        "4k3/8/8/8/8/8/8/4K3",  // no side field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "8/8/8/8/8/8/PPP5/8 w - -",  // no kings
        "8/8/8/3q4/8/8/PPP5/8 b - -",
        "4k3/8/8/8/8/8/PPP5/8 w - -",  // only the side to move lacks a king
        "",                            // empty board, no side
    };
    ctx.depth_limit = 5;
    for (const char *fen : fens) {
        load_position(fen);
        const Snapshot before = Snapshot::take();
        run_search(pos, ctx);
        std::string quoted = "\"";
        quoted.append(fen).append("\"");
        expect_heard(MATED_AT_ROOT, 1, quoted);
        EXPECT_EQ(ctx.result.move, 0) << fen;
        expect_unchanged(before, fen);
    }
}

// The harnesses' ceilings (the fuzzers keep every search short with them)
// bound whatever budget a front end sets: a ceiling of depth 2 under a
// depth limit of 5, and a ceiling of no time under no time limit, which
// stops the search at its first clock check, inside depth 4.
TEST_F(Search, CeilingsBoundTheBudgets)
{
    struct Case {
        int depth_ceiling, time_ceiling_ms;
        int iterations;
    };
    const Case cases[] = {{2, INT_MAX, 2}, {INT_MAX, 0, 3}, {INT_MAX, INT_MAX, 5}};
    for (const Case &c : cases) {
        load_position(START_FEN);
        ctx.depth_limit = 5;
        ctx.search_depth_ceiling = c.depth_ceiling;
        ctx.search_time_ceiling_ms = c.time_ceiling_ms;
        run_search(pos, ctx);
        ctx.search_depth_ceiling = INT_MAX;
        ctx.search_time_ceiling_ms = INT_MAX;
        expect_heard(signature::START, c.iterations,
                     std::to_string(c.depth_ceiling) + " plies, " + std::to_string(c.time_ceiling_ms) + " ms");
        EXPECT_EQ(ctx.time_expired, c.time_ceiling_ms == 0);
    }
}

// The search clock runs on the monotonic clock (time since boot here), not
// on the wall clock, which the system may set back or forward mid-search.
TEST(SearchClock, ReadsTheMonotonicClock)
{
    timespec before{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    const int64_t ms = get_ms();
    clock_gettime(CLOCK_MONOTONIC, &after);
    EXPECT_GE(ms, static_cast<int64_t>(before.tv_sec) * 1000 + before.tv_nsec / 1000000);
    EXPECT_LE(ms, static_cast<int64_t>(after.tv_sec) * 1000 + after.tv_nsec / 1000000);
}
