// The modern search's iterations: the aspiration windows step by step, the
// soft stop, the mate search's end, and the move played when a stop cuts
// an iteration short.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "search/clock.h"
#include "search/modern/aspiration.h"
#include "search/modern/modern.h"
#include "search/modern/modern_support.h"
#include "support.h"

using namespace modern_tests;

// The aspiration windows step by step: 25 either side of the last score
// from depth 4 on, the bound a result outside gives, and the widening.
TEST(AspirationWindow, FirstWindowAroundTheLastScore)
{
    struct Case {
        int previous, depth;
        bool enabled;
        int alpha, beta;
    } cases[] = {
        {30, 4, true, 5, 55},
        {-200, 9, true, -225, -175},
        {30, 3, true, -MODERN_INFINITE_SCORE, MODERN_INFINITE_SCORE},   // too shallow
        {30, 9, false, -MODERN_INFINITE_SCORE, MODERN_INFINITE_SCORE},  // switched off
        {MATE_BOUND - 1, 9, true, MATE_BOUND - 26, MATE_BOUND + 24},
        {MATE_BOUND + 1, 9, true, -MODERN_INFINITE_SCORE, MODERN_INFINITE_SCORE},          // a mate
        {-MATE_BOUND - 1, 9, true, -MODERN_INFINITE_SCORE, MODERN_INFINITE_SCORE},         // mated
        {-MODERN_INFINITE_SCORE, 9, true, -MODERN_INFINITE_SCORE, MODERN_INFINITE_SCORE},  // no score yet
    };
    for (const Case &c : cases) {
        const AspirationWindow w = first_aspiration_window(c.previous, c.depth, c.enabled);
        EXPECT_EQ(w.alpha, c.alpha) << c.previous << " at depth " << c.depth;
        EXPECT_EQ(w.beta, c.beta) << c.previous << " at depth " << c.depth;
        EXPECT_EQ(w.delta, 25);
    }
}

TEST(AspirationWindow, BoundsAndWidening)
{
    const AspirationWindow w{5, 55, 25};
    // A result on a bound is no better than the bound.
    EXPECT_EQ(aspiration_bound(w, 5), BOUND_UPPER);
    EXPECT_EQ(aspiration_bound(w, -300), BOUND_UPPER);
    EXPECT_EQ(aspiration_bound(w, 6), BOUND_EXACT);
    EXPECT_EQ(aspiration_bound(w, 54), BOUND_EXACT);
    EXPECT_EQ(aspiration_bound(w, 55), BOUND_LOWER);
    EXPECT_EQ(aspiration_bound(w, 400), BOUND_LOWER);

    // A fail low: the upper bound to the middle of the old window, the
    // lower one delta below the result; the delta grows by half and 10.
    AspirationWindow low = w;
    widen_aspiration_window(low, -100);
    EXPECT_EQ(low.alpha, -125);
    EXPECT_EQ(low.beta, 30);
    EXPECT_EQ(low.delta, 47);
    widen_aspiration_window(low, -200);
    EXPECT_EQ(low.alpha, -247);
    EXPECT_EQ(low.beta, -47);
    EXPECT_EQ(low.delta, 80);
    // A fail high: the upper bound delta above the result, the lower one kept.
    AspirationWindow high = w;
    widen_aspiration_window(high, 100);
    EXPECT_EQ(high.alpha, 5);
    EXPECT_EQ(high.beta, 125);
    EXPECT_EQ(high.delta, 47);
    // Never past the full window.
    AspirationWindow mate{31900, 31950, 47};
    widen_aspiration_window(mate, 31990);
    EXPECT_EQ(mate.beta, MODERN_INFINITE_SCORE);
    AspirationWindow mated{-31950, -31900, 47};
    widen_aspiration_window(mated, -31990);
    EXPECT_EQ(mated.alpha, -MODERN_INFINITE_SCORE);

    // Fail high after fail high: the upper bound goes 25, 47, 80, 130, 205,
    // 317, 485 above each result; the delta then is 737, and the next,
    // 1115, is past 800 and opens the window fully.
    const int margins[] = {25, 47, 80, 130, 205, 317, 485};
    AspirationWindow rising = w;
    int score = 100;
    for (const int margin : margins) {
        widen_aspiration_window(rising, score);
        EXPECT_EQ(rising.alpha, 5) << margin;
        EXPECT_EQ(rising.beta, score + margin) << margin;
        score = rising.beta;
    }
    EXPECT_EQ(rising.delta, 737);
    widen_aspiration_window(rising, score);
    EXPECT_EQ(rising.delta, 1115);
    EXPECT_EQ(rising.alpha, -MODERN_INFINITE_SCORE);
    EXPECT_EQ(rising.beta, MODERN_INFINITE_SCORE);
}

// The soft stop, on a clock the test holds: the report hook of each
// completed iteration waits until the time the case gives for that depth
// (from the start of the search), so that the search sees exactly the
// elapsed times of the case; the search itself takes a few milliseconds.
// The best move (the knight takes the queen) stands from the first
// iteration on, so the iterations after the first see it unchanged 1, 2,
// 3, ... times.  The search begins no new iteration once the time reaches
// the soft limit times 1.3 after a new best move, 1.0 when it stood once,
// 0.8 when it stood two or three times and 0.55 from four times on.
namespace {

constexpr int SOFT_MS = 300;
int wait_until_ms[32];  // by depth, from the start of the search (0: no wait)
std::vector<int> depths_heard;

void wait_on_report(const SearchContext &search, const SearchReport &r, void *)
{
    if (r.bound != BOUND_EXACT || r.multipv != 1)
        return;
    depths_heard.push_back(r.depth);
    if (r.depth < 32 && wait_until_ms[r.depth] > 0)
        while (get_ms() < search.search_start_ms + wait_until_ms[r.depth])
            usleep(500);
}

struct SoftRun {
    int depth;  // the last completed iteration
    int64_t elapsed_ms;
    Move move;
};

// `waits` are pairs of depth and time in hundredths of the soft limit.
SoftRun run_soft(ModernSearch &ms, const char *fen, std::initializer_list<std::pair<int, int>> waits,
                 int time_limit_ms = 10 * SOFT_MS, int soft_ms = SOFT_MS, int depth_limit = 12)
{
    for (int &w : wait_until_ms)
        w = 0;
    for (const auto &[depth, percent] : waits)
        wait_until_ms[depth] = SOFT_MS * percent / 100;
    depths_heard.clear();
    clear_modern_search(ms);
    load_position(fen);
    SearchContext &search = context();
    search.depth_limit = depth_limit;
    search.time_limit_ms = time_limit_ms;
    search.search_root_move_count = 0;
    ModernRequest request;
    search.hooks.report = wait_on_report;
    request.soft_time_ms = soft_ms;
    const int64_t start = get_ms();
    modern_search_position(pos, search, ms, request);
    search.hooks = {};
    return {search.result.completed_depth, get_ms() - start, search.result.move};
}

TEST(ModernSoftStop, StopsAfterTheIterationThatPassesTheFactorOfTheSoftLimit)
{
    ModernSearch *ms = create_modern_search({});
    struct Case {
        std::initializer_list<std::pair<int, int>> waits;  // depth, hundredths of the soft limit
        int depth;                                         // the last iteration
        const char *why;
    } cases[] = {
        {{{1, 115}, {2, 120}}, 2, "a new best move at depth 1 may take 1.3 times the limit; at depth 2, 1.0"},
        {{{2, 90}}, 3, "the move stood once at depth 2: the whole limit"},
        {{{2, 110}}, 2, "past the whole limit at depth 2"},
        {{{3, 70}, {4, 75}}, 5, "two and three times: 0.8 of the limit"},
        {{{3, 85}}, 3, "past 0.8 at depth 3"},
        {{{5, 50}, {6, 60}}, 6, "four times and more: 0.55"},
    };
    for (const Case &c : cases) {
        const SoftRun run = run_soft(*ms, queen_hangs, c.waits);
        EXPECT_EQ(run.depth, c.depth) << c.why;
        EXPECT_EQ(text_of(run.move), "g1h3") << c.why;
        // Well before the hard limit.
        EXPECT_LT(run.elapsed_ms, 5 * SOFT_MS) << c.why;
    }
    destroy_modern_search(ms);
}

TEST(ModernSoftStop, OnlyWithASoftLimitAndAHardOne)
{
    ModernSearch *ms = create_modern_search({});
    // Past the soft limit from depth 1 on, the search still completes its
    // iterations up to the depth limit when there is no soft limit, when
    // there is no hard one (an analysis), or when the soft stop is
    // switched off.
    EXPECT_EQ(run_soft(*ms, queen_hangs, {{1, 120}}, 10 * SOFT_MS, 0, 7).depth, 7);
    EXPECT_EQ(run_soft(*ms, queen_hangs, {{1, 120}}, NO_TIME_LIMIT_MS, SOFT_MS, 7).depth, 7);
    ModernSettings settings;
    settings.disabled_parts = PART_SOFT_TIME;
    ASSERT_TRUE(configure_modern_search(*ms, settings));
    EXPECT_EQ(run_soft(*ms, queen_hangs, {{1, 120}}, 10 * SOFT_MS, SOFT_MS, 7).depth, 7);
    destroy_modern_search(ms);
}

// "ponderhit": the clock restarted at the first look at the clock in
// iteration 12, with a limit far away and an aim of 1 ms.  That iteration
// ends at the aim counted from the restart, wherever it stands (the stop
// hook lets a few milliseconds pass at every later look), instead of
// running on to its end through dozens more looks.
namespace {

bool restarted = false;
int looks_after_restart = 0;

bool restart_clock_in_iteration_12(SearchContext &search, void *)
{
    if (restarted) {
        looks_after_restart++;
        usleep(2000);
    } else if (search.iteration_depth >= 12) {
        restart_search_clock(search, 60000);
        restarted = true;
    }
    return false;
}

}  // namespace

TEST(ModernSoftStop, TheIterationRunningAtAPonderhitEndsAtTheAim)
{
    ModernSearch *ms = create_modern_search({});
    load_position("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    SearchContext &search = context();
    search.depth_limit = 40;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.search_root_move_count = 0;
    search.hooks.stop = restart_clock_in_iteration_12;
    ModernRequest request;
    request.soft_time_ms = 1;
    restarted = false;
    looks_after_restart = 0;
    modern_search_position(pos, search, *ms, request);
    search.hooks = {};
    ASSERT_TRUE(restarted);
    EXPECT_LE(looks_after_restart, 2);
    EXPECT_EQ(search.result.completed_depth, 11);
    EXPECT_TRUE(is_legal_root_move(search.result.move));
    destroy_modern_search(ms);
}

// With one legal move a timed search stops after depth 8, whatever its
// time; an analysis goes on to its depth limit.
TEST(ModernSoftStop, OneLegalMoveEndsATimedSearchAtDepthEight)
{
    ModernSearch *ms = create_modern_search({});
    const char *const only_move = "k7/8/8/8/8/8/6q1/7K w - - 0 1";  // the king must take the queen
    const SoftRun timed = run_soft(*ms, only_move, {}, 100000, 50000, 30);
    EXPECT_EQ(timed.depth, 8);
    EXPECT_EQ(text_of(timed.move), "h1g2");
    EXPECT_EQ(run_soft(*ms, only_move, {}, 100000, 0, 20).depth, 20);
    destroy_modern_search(ms);
}

}  // namespace

// "go mate N": the search ends with the first iteration that proves a mate
// in N moves or fewer, and not before; a longer mate or one against the
// side to move ends it too (a shorter one would have shown earlier), and a
// search that finds none runs to its depth limit.
namespace {

std::vector<int> scores_heard;

void record_scores(const SearchContext &, const SearchReport &r, void *)
{
    if (r.bound == BOUND_EXACT && r.multipv == 1)
        scores_heard.push_back(r.score);
}

// The scores of the iterations, one by depth from 1.
std::vector<int> mate_search(ModernSearch &ms, const char *fen, int mate_moves, int depth_limit)
{
    clear_modern_search(ms);
    load_position(fen);
    SearchContext &search = context();
    search.depth_limit = depth_limit;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.search_root_move_count = 0;
    ModernRequest request;
    search.hooks.report = record_scores;
    request.mate_moves = mate_moves;
    scores_heard.clear();
    modern_search_position(pos, search, ms, request);
    search.hooks = {};
    EXPECT_EQ(static_cast<int>(scores_heard.size()), search.result.completed_depth);
    return scores_heard;
}

TEST(ModernMateSearch, EndsAtTheFirstIterationThatProvesTheMate)
{
    ModernSearch *ms = create_modern_search({});
    struct Case {
        const char *fen;
        int mate_in;  // the shortest mate, in moves
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1},
        {"2k5/8/1K6/8/8/8/8/1Q6 w - - 0 1", 2},
        {"8/8/8/4b3/1K5R/8/8/k7 w - - 0 1", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        // Where the full search first sees a mate that short.
        const std::vector<int> full = mate_search(*ms, c.fen, 0, 12);
        ASSERT_EQ(full.size(), 12u);
        int first = 0;
        while (first < 12 && full[first] < MATE_SCORE - (2 * c.mate_in - 1))
            first++;
        ASSERT_LT(first, 12);
        ASSERT_EQ(full[first], MATE_SCORE - (2 * c.mate_in - 1));
        // Asked for that mate or a longer one, the search ends there.
        for (int n = c.mate_in; n <= c.mate_in + 2; n++) {
            const std::vector<int> mate = mate_search(*ms, c.fen, n, 12);
            EXPECT_EQ(static_cast<int>(mate.size()), first + 1) << "mate " << n;
        }
        // Asked for a shorter one, it ends there all the same.
        if (c.mate_in > 1) {
            EXPECT_EQ(static_cast<int>(mate_search(*ms, c.fen, c.mate_in - 1, 12).size()), first + 1);
        }
    }
    // The side to move being mated: the search ends at the iteration that
    // sees it.
    const std::vector<int> mated = mate_search(*ms, "1k6/8/1K6/8/8/8/8/7Q b - - 0 1", 1, 8);
    ASSERT_FALSE(mated.empty());
    EXPECT_LT(mated.size(), 8u);
    EXPECT_LT(mated.back(), -MATE_BOUND);
    // No mate at all: the depth limit.
    EXPECT_EQ(mate_search(*ms, START_FEN, 1, 6).size(), 6u);
    destroy_modern_search(ms);
}

}  // namespace

// The move played: the best of the last completed iteration, unless the
// iteration the stop cut short had already found a better one, which it
// puts first.  Stopped at the n-th look at the clock (every 1,024 nodes),
// a one-thread search of a rook ending whose best move changes early plays
// a legal move every time, and now and then one other than the completed
// iteration's best.
namespace {

const char *const rook_ending = "8/5pk1/6p1/3R4/p7/6P1/5PKP/r7 w - - 0 1";
int stop_at_call = 0;
int calls_so_far = 0;
bool stop_at_nth_call(SearchContext &, void *) { return ++calls_so_far >= stop_at_call; }

struct Cut {
    int depth;
    Move completed_best;
    Move played;
};

Cut cut_at(ModernSearch &ms, int n)
{
    clear_modern_search(ms);
    load_position(rook_ending);
    SearchContext &search = context();
    search.depth_limit = 64;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.search_root_move_count = 0;
    stop_at_call = n;
    calls_so_far = 0;
    search.hooks.stop = stop_at_nth_call;
    modern_search_position(pos, search, ms, ModernRequest{});
    search.hooks.stop = nullptr;
    return {search.result.completed_depth,
            search.result.completed_line_length > 0 ? search.result.completed_line[0] : 0, search.result.move};
}

TEST(ModernResult, AnInterruptedIterationsBetterMoveIsPlayed)
{
    ModernSearch *ms = create_modern_search({});
    int switched = 0;
    for (int n = 1; n <= 16; n++) {
        const Cut cut = cut_at(*ms, n);
        EXPECT_TRUE(is_legal_root_move(cut.played)) << n;
        EXPECT_TRUE(is_legal_root_move(cut.completed_best)) << n;
        switched += cut.played != cut.completed_best;
    }
    EXPECT_GT(switched, 0);
    destroy_modern_search(ms);
}

}  // namespace
