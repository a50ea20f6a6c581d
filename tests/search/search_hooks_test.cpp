// The search's two hooks: the report hook hears of every completed
// iteration and of nothing else; the stop hook is asked at every clock
// check, may end the search as a time-out would, and may change the
// budgets while the search runs.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "position/fen.h"
#include "position/movetext.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/search_support.h"
#include "signatures.h"
#include "support.h"

namespace {

using namespace search_tests;
using signature::START;

SearchContext ctx;

// One call of the stop hook: the node count and whether the deadline had
// already been seen to pass.
struct StopCall {
    long long nodes;
    bool time_expired;
    int iteration;
    void *user;
};
std::vector<StopCall> stop_calls;

void note_call(const SearchContext &search, void *user)
{
    stop_calls.push_back({search.node_count, search.time_expired, search.iteration_depth, user});
}

bool never_stop(SearchContext &search, void *user)
{
    note_call(search, user);
    return false;
}

// stop_past_nodes: the hook ends the search at its first call at or past
// that many nodes.
long long stop_past_nodes = 0;
bool stop_past(SearchContext &search, void *user)
{
    note_call(search, user);
    return search.node_count >= stop_past_nodes;
}

// lowered_depth_limit: the depth limit the hook sets at its first call.
int lowered_depth_limit = 0;
bool lower_depth_limit(SearchContext &search, void *user)
{
    note_call(search, user);
    if (stop_calls.size() == 1)
        search.depth_limit = lowered_depth_limit;
    return false;
}

// At its first call the hook moves the deadline to the start of the search.
bool deadline_to_start(SearchContext &search, void *user)
{
    note_call(search, user);
    if (stop_calls.size() == 1)
        search.search_deadline_ms = search.search_start_ms;
    return false;
}

// At its first call the hook restarts the clock with no time left, as
// "ponderhit" restarts it with the timed search's budget.
int64_t start_seen_at_restart = 0;
bool restart_with_no_time(SearchContext &search, void *user)
{
    note_call(search, user);
    if (stop_calls.size() == 1) {
        start_seen_at_restart = search.search_start_ms;
        restart_search_clock(search, 0);
    }
    return false;
}

// The depth limit of the searches that a hook is to end or cut short:
// deep enough that only the hook ends them at the depths checked (depth 6
// from the start takes 111890 nodes), shallow enough that a hook that is
// not heeded still lets the search end, and the test fail.
constexpr int OUTER_DEPTH_LIMIT = 7;

class HookedSearch : public testing::Test {
protected:
    void SetUp() override
    {
        ctx.time_limit_ms = NO_TIME_LIMIT_MS;
        ctx.depth_limit = OUTER_DEPTH_LIMIT;
        ctx.hooks.stop = nullptr;
        stop_calls.clear();
        load_position(START_FEN);
    }
    void TearDown() override
    {
        ctx.depth_limit = 4;
        ctx.hooks.stop = nullptr;
    }

    // The first clock check at or after this many nodes.
    static long long check_at_or_after(long long nodes)
    {
        return (nodes + CLOCK_CHECK_INTERVAL - 1) / CLOCK_CHECK_INTERVAL * CLOCK_CHECK_INTERVAL;
    }

    // The hook was asked at every clock check up to `nodes` and at no other
    // time: at 1024, 2048, ... nodes.
    static void expect_asked_at_every_check(long long nodes, const std::string &where)
    {
        ASSERT_EQ(stop_calls.size(), static_cast<size_t>(nodes / CLOCK_CHECK_INTERVAL)) << where;
        for (size_t k = 0; k < stop_calls.size(); k++)
            EXPECT_EQ(stop_calls[k].nodes, static_cast<long long>(k + 1) * CLOCK_CHECK_INTERVAL)
                << where << ", call " << k;
    }
};

}  // namespace

// Both hooks hear the pointer put beside them, at every call.
TEST_F(HookedSearch, HooksHearTheirUserPointer)
{
    int marker = 0;
    ctx.hooks.user = &marker;
    ctx.hooks.stop = never_stop;
    ctx.depth_limit = 5;
    run_search(pos, ctx);
    ctx.hooks.user = nullptr;
    ASSERT_EQ(heard.size(), 5u);
    for (const HeardReport &r : heard)
        EXPECT_EQ(r.user, &marker) << "report of depth " << r.depth;
    ASSERT_FALSE(stop_calls.empty());
    for (const StopCall &call : stop_calls)
        EXPECT_EQ(call.user, &marker) << "stop hook at " << call.nodes << " nodes";
}

// A hook that never stops is asked once every CLOCK_CHECK_INTERVAL nodes
// and changes nothing: the search is the signature's.
TEST_F(HookedSearch, StopHookIsAskedAtEveryClockCheck)
{
    struct Case {
        const char *fen;
        const signature::Iteration *table;
        int depth;
    };
    const Case cases[] = {
        {START_FEN, START, 5},
        {signature::CROWDED_FEN, signature::CROWDED, 3},
        {signature::ENDGAME_FEN, signature::ENDGAME, 9},
    };
    for (const Case &c : cases) {
        load_position(c.fen);
        stop_calls.clear();
        ctx.depth_limit = c.depth;
        ctx.hooks.stop = never_stop;
        run_search(pos, ctx);
        const signature::Iteration &last = c.table[c.depth - 1];
        EXPECT_FALSE(ctx.time_expired) << c.fen;
        EXPECT_EQ(ctx.node_count, last.nodes) << c.fen;
        EXPECT_EQ(principal_variation(ctx), last.line) << c.fen;
        ASSERT_EQ(heard.size(), static_cast<size_t>(c.depth)) << c.fen;
        EXPECT_EQ(heard.back().nodes, last.nodes) << c.fen;
        expect_asked_at_every_check(last.nodes, c.fen);
        for (const StopCall &call : stop_calls)
            EXPECT_FALSE(call.time_expired) << c.fen << " at " << call.nodes << " nodes";
    }
}

// true from the hook ends the search at once, as a time-out does: the
// last completed iteration's depth, score and line stand, the iteration in
// progress is not reported, and the move is legal.  Asked at the first
// check, it gives exactly the search a deadline already passed gives.
TEST_F(HookedSearch, StopHookEndsTheSearchAsATimeOutWould)
{
    ctx.time_limit_ms = 0;
    run_search(pos, ctx);
    ASSERT_TRUE(ctx.time_expired);
    const long long timed_out_nodes = ctx.node_count;
    const std::string timed_out_line = principal_variation(ctx);
    ctx.time_limit_ms = NO_TIME_LIMIT_MS;

    struct Case {
        long long stop_past;
        int completed;  // the iterations finished before the check that stops
    };
    const Case cases[] = {{0, 3}, {START[3].nodes, 4}, {START[4].nodes, 5}};
    for (const Case &c : cases) {
        const std::string where = "stop past " + std::to_string(c.stop_past) + " nodes";
        load_position(START_FEN);
        const Snapshot before = Snapshot::take();
        stop_calls.clear();
        stop_past_nodes = c.stop_past;
        ctx.hooks.stop = stop_past;
        run_search(pos, ctx);
        const long long stopped_at = check_at_or_after(c.stop_past > 0 ? c.stop_past : 1);
        EXPECT_TRUE(ctx.time_expired) << where;
        EXPECT_GE(ctx.node_count, stopped_at) << where;
        EXPECT_LE(ctx.node_count, stopped_at + 2 * PLY_LIMIT) << where;
        // Asked at every check up to the one that stopped, never after it.
        expect_asked_at_every_check(stopped_at, where);
        expect_heard(START, c.completed, where);
        EXPECT_EQ(ctx.iteration_depth, c.completed + 1) << where;
        EXPECT_EQ(ctx.result.completed_depth, c.completed) << where;
        EXPECT_EQ(ctx.result.completed_score, START[c.completed - 1].score) << where;
        EXPECT_EQ(completed_line(ctx), START[c.completed - 1].line) << where;
        EXPECT_TRUE(is_legal_root_move(ctx.result.move)) << where << ": " << format_move(ctx.result.move).text;
        expect_unchanged(before, where);
        if (c.stop_past == 0) {
            EXPECT_EQ(ctx.node_count, timed_out_nodes);
            EXPECT_EQ(principal_variation(ctx), timed_out_line);
        }
    }
}

// The hook is asked after the deadline has been looked at: with the time
// already up it sees time_expired raised, and the search ends whatever the
// hook answers.
TEST_F(HookedSearch, StopHookSeesTheDeadlineAlreadyChecked)
{
    ctx.time_limit_ms = 0;
    ctx.hooks.stop = never_stop;
    run_search(pos, ctx);
    ASSERT_EQ(stop_calls.size(), 1u);
    EXPECT_EQ(stop_calls[0].nodes, CLOCK_CHECK_INTERVAL);
    EXPECT_TRUE(stop_calls[0].time_expired);
    EXPECT_TRUE(ctx.time_expired);
    EXPECT_EQ(ctx.result.completed_depth, 3);
    ctx.time_limit_ms = NO_TIME_LIMIT_MS;
}

// The hook may change the budgets while the search runs.  The depth limit
// is read before every iteration: lowered at the first check, inside depth
// 4, to 5 the search ends after depth 5; lowered below the iteration in
// progress, that iteration still completes and is the last.  A deadline
// moved into the past ends the search at the next check.
TEST_F(HookedSearch, StopHookMayChangeTheBudgets)
{
    static_assert(START[2].nodes < CLOCK_CHECK_INTERVAL && CLOCK_CHECK_INTERVAL < START[3].nodes,
                  "the first clock check falls inside depth 4");
    struct Case {
        int lowered_to;
        int completed;
    };
    const Case cases[] = {{5, 5}, {2, 4}, {4, 4}};
    for (const Case &c : cases) {
        const std::string where = "depth limit lowered to " + std::to_string(c.lowered_to);
        load_position(START_FEN);
        stop_calls.clear();
        ctx.depth_limit = OUTER_DEPTH_LIMIT;
        lowered_depth_limit = c.lowered_to;
        ctx.hooks.stop = lower_depth_limit;
        run_search(pos, ctx);
        EXPECT_FALSE(ctx.time_expired) << where;
        ASSERT_FALSE(stop_calls.empty()) << where;
        EXPECT_EQ(stop_calls[0].iteration, 4) << where;
        expect_heard(START, c.completed, where);
        EXPECT_EQ(ctx.result.completed_depth, c.completed) << where;
        EXPECT_EQ(ctx.node_count, START[c.completed - 1].nodes) << where;
        expect_asked_at_every_check(ctx.node_count, where);
    }

    load_position(START_FEN);
    stop_calls.clear();
    ctx.depth_limit = OUTER_DEPTH_LIMIT;
    ctx.hooks.stop = deadline_to_start;
    run_search(pos, ctx);
    EXPECT_TRUE(ctx.time_expired);
    ASSERT_EQ(stop_calls.size(), 2u);
    EXPECT_FALSE(stop_calls[0].time_expired);
    EXPECT_TRUE(stop_calls[1].time_expired);
    EXPECT_GE(ctx.node_count, 2 * CLOCK_CHECK_INTERVAL);
    EXPECT_LE(ctx.node_count, 2 * CLOCK_CHECK_INTERVAL + 2 * PLY_LIMIT);
    expect_heard(START, 3, "deadline moved");
    EXPECT_TRUE(is_legal_root_move(ctx.result.move));
}

// A restart of the clock while the search runs sets a new deadline from
// now, keeps the start of the search and is counted; the next search's
// clock starts with no restart counted.
TEST_F(HookedSearch, TheClockRestartsWhileTheSearchRuns)
{
    ctx.hooks.stop = restart_with_no_time;
    run_search(pos, ctx);
    EXPECT_EQ(ctx.clock_restarts, 1);
    EXPECT_EQ(ctx.search_start_ms, start_seen_at_restart);
    EXPECT_GE(ctx.search_deadline_ms, ctx.search_start_ms);
    // The deadline passed at once: the next check ends the search.
    EXPECT_TRUE(ctx.time_expired);
    ASSERT_EQ(stop_calls.size(), 2u);
    EXPECT_FALSE(stop_calls[0].time_expired);
    EXPECT_TRUE(stop_calls[1].time_expired);
    expect_heard(START, 3, "clock restarted");

    ctx.hooks.stop = nullptr;
    ctx.depth_limit = 2;
    run_search(pos, ctx);
    EXPECT_EQ(ctx.clock_restarts, 0);
    EXPECT_EQ(ctx.search_deadline_ms, ctx.search_start_ms + NO_TIME_LIMIT_MS);
}

// Without a report hook the search is silent, and hooks or none, it is the
// same search: whether it completes, is mated at the root, runs out of
// time or has no iteration to run, it prints nothing and leaves the same
// move, line, node count and completed iteration.
TEST_F(HookedSearch, TheSearchPrintsNothingAndHooksChangeNothing)
{
    struct Case {
        const char *fen;
        int depth_limit;
        int time_limit_ms;
    };
    const Case cases[] = {
        {START_FEN, 5, NO_TIME_LIMIT_MS},
        {START_FEN, OUTER_DEPTH_LIMIT, 0},
        {START_FEN, 0, NO_TIME_LIMIT_MS},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 10, NO_TIME_LIMIT_MS},  // mate in one
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 6, NO_TIME_LIMIT_MS},   // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", 4, NO_TIME_LIMIT_MS},      // stalemate
        {"rnbqkbnr/pppppppp/8/qqqqqqqq/QQQQQQQQ/8/PPPPPPPP/RNBQKBNR w - -", OUTER_DEPTH_LIMIT, 0},
        {signature::ENDGAME_FEN, 7, NO_TIME_LIMIT_MS},
    };
    for (const Case &c : cases) {
        const std::string where = std::string(c.fen) + ", depth " + std::to_string(c.depth_limit);
        ctx.depth_limit = c.depth_limit;
        ctx.time_limit_ms = c.time_limit_ms;
        struct Outcome {
            long long nodes;
            std::string line, completed;
            int completed_depth, completed_score;
            bool time_expired;
            bool operator==(const Outcome &) const = default;
        };
        std::vector<Outcome> outcomes;
        for (const bool hooked : {false, true}) {
            load_position(c.fen);
            stop_calls.clear();
            ctx.hooks.stop = hooked ? never_stop : nullptr;
            run_search(pos, ctx, hooked ? record_report : nullptr);
            outcomes.push_back({ctx.node_count, principal_variation(ctx), completed_line(ctx),
                                ctx.result.completed_depth, ctx.result.completed_score, ctx.time_expired});
            if (hooked)
                EXPECT_EQ(heard.size(), static_cast<size_t>(ctx.result.completed_depth)) << where;
            else
                EXPECT_TRUE(heard.empty()) << where;
        }
        EXPECT_TRUE(outcomes[0] == outcomes[1]) << where << ": " << outcomes[0].line << " / " << outcomes[1].line;
    }
    ctx.time_limit_ms = NO_TIME_LIMIT_MS;
}
