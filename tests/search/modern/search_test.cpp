// The modern search: it finds what a search must find, it is reproducible
// at one thread, and its threads, lines and table work together.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "search/clock.h"
#include "search/modern/aspiration.h"
#include "search/modern/modern.h"
#include "search/modern/strength.h"
#include "support.h"

namespace {

SearchContext &context()
{
    static SearchContext search;
    return search;
}

struct Found {
    Move move;
    int score;
    int depth;
    long long nodes;
};

Found search_fixed(ModernSearch &ms, const char *fen, int depth, int time_ms = NO_TIME_LIMIT_MS)
{
    load_position(fen);
    SearchContext &search = context();
    search.depth_limit = depth;
    search.time_limit_ms = time_ms;
    search.search_root_move_count = 0;
    ModernRequest request;
    modern_search_position(pos, search, ms, request);
    return {search.result.move, search.result.completed_score, search.result.completed_depth, search.node_count};
}

std::string text_of(Move m)
{
    char s[6] = {};
    s[0] = static_cast<char>('a' + file_of(move_from(m)));
    s[1] = static_cast<char>('8' - row_of(move_from(m)));
    s[2] = static_cast<char>('a' + file_of(move_to(m)));
    s[3] = static_cast<char>('8' - row_of(move_to(m)));
    return s;
}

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
    EXPECT_EQ(text_of(f.move), "c4c5");
    EXPECT_EQ(f.score, -71);
    EXPECT_EQ(f.nodes, 320376);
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

const char *const middle_game = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8";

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
    EXPECT_EQ(search.node_count, 19418);
    EXPECT_EQ(text_of(heard.first_moves[1]), "c4c5");
    EXPECT_EQ(heard.scores[1], -46);
    EXPECT_EQ(text_of(heard.first_moves[2]), "g2g3");
    EXPECT_EQ(heard.scores[2], -66);
    EXPECT_EQ(text_of(heard.first_moves[3]), "f3e5");
    EXPECT_EQ(heard.scores[3], -67);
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

TEST(ModernTimeBudget, SoftWithinHardWithinTheClock)
{
    struct Case {
        long long left, inc;
        int to_go;
    } cases[] = {{5000, 100, 0}, {60000, 0, 0}, {300000, 2000, 40}, {1000, 0, 1},
                 {50, 0, 0},     {0, 0, 0},     {3000, 1000, 0}};
    for (const Case &c : cases) {
        const ModernTime t = modern_time_budget(c.left, c.inc, c.to_go);
        SCOPED_TRACE(c.left);
        EXPECT_GE(t.soft_ms, 1);
        EXPECT_LE(t.soft_ms, t.hard_ms);
        if (c.left > 100) {
            EXPECT_LT(t.hard_ms, c.left);
        }
    }
    // More time, more to spend; an increment adds to it.
    EXPECT_GT(modern_time_budget(60000, 0, 0).soft_ms, modern_time_budget(10000, 0, 0).soft_ms);
    EXPECT_GT(modern_time_budget(10000, 500, 0).soft_ms, modern_time_budget(10000, 0, 0).soft_ms);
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

// The clock budget, figure by figure.  Of the time left a tenth, at most a
// second, is held back; the rest is spread over the moves to the next
// control (25 when not known, never more than 40), and three quarters of
// the increment come on top.  The search may take up to four times that,
// but never more than half of the usable time, except on the last move
// before a control, which may take three quarters of it; the aim is never
// past the limit, nor the limit past the clock less 30 ms.
TEST(ModernTimeBudget, ExactFiguresForATableOfClocks)
{
    struct Case {
        long long left, inc;
        int to_go;
        int soft, hard;
        const char *why;
    } cases[] = {
        {60000, 0, 0, 2360, 9440, "a second held back, 59 s over 25 moves; four times that"},
        {5000, 100, 0, 255, 1020, "a tenth held back; 4.5 s over 25 moves and 75 ms of the increment"},
        {3000, 1000, 0, 858, 1350, "the increment pushes four times the aim past half of 2.7 s"},
        {300000, 2000, 40, 8975, 35900, "a 40-move control spreads the time over 40 moves"},
        {400000, 0, 100, 9975, 39900, "more than 40 moves to go count as 40"},
        {10000, 0, 2, 4500, 4500, "two moves to go: half of 9 s, no more"},
        {1000, 0, 1, 675, 675, "the last move before the control: three quarters of 900 ms"},
        {10000, 60000, 0, 4500, 4500, "a huge increment: never more than half the usable time"},
        {50, 0, 0, 1, 4, "a nearly empty clock: at least a millisecond"},
        {50, 0, 1, 20, 20, "the last move on a nearly empty clock: the clock less 30 ms, the aim no further"},
        {80, 0, 1, 50, 50, "the same with 80 ms"},
        {0, 0, 0, 1, 1, "no time at all"},
        {-500, 100, 0, 1, 1, "a clock past zero counts as empty, whatever the increment"},
        {100000000, 0, 0, 3999960, 15999840, "a day's clock"},
        {1000000000000LL, 0, 0, NO_TIME_LIMIT_MS - 1, NO_TIME_LIMIT_MS - 1, "beyond the clock's range"},
    };
    for (const Case &c : cases) {
        const ModernTime t = modern_time_budget(c.left, c.inc, c.to_go);
        EXPECT_EQ(t.soft_ms, c.soft) << c.why;
        EXPECT_EQ(t.hard_ms, c.hard) << c.why;
    }
}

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

const char *const queen_hangs = "4k3/8/8/8/8/7q/P7/R3K1N1 w - - 0 1";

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
// in N moves or fewer, and not before; a mate it cannot prove within N
// leaves it to its depth limit.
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
        // Asked for a shorter one, it goes on to its depth limit.
        if (c.mate_in > 1) {
            EXPECT_EQ(mate_search(*ms, c.fen, c.mate_in - 1, 12).size(), 12u);
        }
    }
    // The side to move being mated is no mate for it.
    EXPECT_EQ(mate_search(*ms, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1", 1, 6).size(), 6u);
    EXPECT_EQ(mate_search(*ms, "1k6/8/1K6/8/8/8/8/7Q b - - 0 1", 5, 6).size(), 6u);
    destroy_modern_search(ms);
}

}  // namespace

// Weakened play: the node budget doubles every 150 points up to 2000
// (19,000 nodes there) and every 300 above, never under 40 nodes; the
// choice may stray 5 centipawns from the best line from 1800 up, more and
// more below.
namespace {

TEST(ModernStrength, NodeBudgetAndNoiseByElo)
{
    struct Case {
        int elo;
        long long nodes;
        int noise;
    } cases[] = {
        {2000, 19000, 5},
        {1850, 9500, 5},
        {2300, 38000, 5},
        {2600, 76000, 5},
        {2150, 26870, 5},
        {1700, 4750, 14},
        {1000, 187, 114},
        {1800, 7540, 5},
        {500, 40, 185},
        // Just below 1800 the spread does not fall under that of 1800.
        {1799, 7505, 5},
        {1765, 6414, 5},
        {1758, 6210, 6},
    };
    for (const Case &c : cases) {
        const StrengthLimits l = strength_limits(c.elo);
        EXPECT_EQ(l.nodes, c.nodes) << c.elo;
        EXPECT_EQ(l.noise, c.noise) << c.elo;
    }
    // Weaker, never less noise.
    for (int elo = MODERN_MIN_ELO + 1; elo <= MODERN_MAX_ELO; elo++)
        EXPECT_LE(strength_limits(elo).noise, strength_limits(elo - 1).noise) << elo;
}

// How often each line is chosen in many draws.
std::vector<int> choices(std::initializer_list<int> scores, int noise, int draws)
{
    const std::vector<int> s(scores);
    std::vector<int> count(s.size(), 0);
    uint32_t state = 12345;
    for (int k = 0; k < draws; k++) {
        const int choice = weakened_choice(s.data(), static_cast<int>(s.size()), noise, state);
        EXPECT_GE(choice, 0);
        EXPECT_LT(choice, static_cast<int>(s.size()));
        if (choice >= 0 && choice < static_cast<int>(s.size()))
            count[choice]++;
    }
    return count;
}

// A line more than twice the noise below the best is never chosen; within
// reach, a line is chosen in proportion to noise / (noise + 2 * loss): the
// best three times as often as one 5 cp below it at a noise of 5.
TEST(ModernStrength, ChoiceAmongTheLinesWithinReach)
{
    const std::vector<int> near = choices({100, 95, 50, -300}, 5, 4000);
    EXPECT_EQ(near[2], 0);
    EXPECT_EQ(near[3], 0);
    EXPECT_GT(near[1], 0);
    const double ratio = static_cast<double>(near[0]) / near[1];
    EXPECT_GT(ratio, 2.6);
    EXPECT_LT(ratio, 3.4);
    // Exactly twice the noise is still within reach, one more is not.
    const std::vector<int> wide = choices({0, -100, -228, -229}, 114, 4000);
    EXPECT_GT(wide[0], wide[1]);
    EXPECT_GT(wide[1], wide[2]);
    EXPECT_GT(wide[2], 0);
    EXPECT_EQ(wide[3], 0);
    // One line, or lines all out of reach: the best.
    EXPECT_EQ(choices({40}, 5, 10)[0], 10);
    EXPECT_EQ(choices({40, -400, -800}, 5, 50)[0], 50);
}

// The lines heard at the last depth of a search, by multipv.
int line_scores[MODERN_MAX_MULTIPV + 1];
Move line_moves[MODERN_MAX_MULTIPV + 1];
int lines_heard = 0;
int depth_of_lines = 0;

void record_lines(const SearchContext &, const SearchReport &r, void *)
{
    if (r.bound != BOUND_EXACT)
        return;
    if (r.depth != depth_of_lines) {
        depth_of_lines = r.depth;
        lines_heard = 0;
    }
    line_scores[r.multipv] = r.score;
    line_moves[r.multipv] = r.line_length > 0 ? r.line[0] : 0;
    lines_heard = r.multipv > lines_heard ? r.multipv : lines_heard;
}

struct WeakRun {
    Move move;
    int score;
    long long nodes;
    Move completed_first;
};

WeakRun weak_search(ModernSearch &ms, const char *fen)
{
    load_position(fen);
    SearchContext &search = context();
    search.depth_limit = 30;
    search.time_limit_ms = 5000;  // far more than the budget takes
    search.search_root_move_count = 0;
    ModernRequest request;
    search.hooks.report = record_lines;
    depth_of_lines = lines_heard = 0;
    modern_search_position(pos, search, ms, request);
    search.hooks = {};
    return {search.result.move, search.result.completed_score, search.node_count,
            search.result.completed_line_length > 0 ? search.result.completed_line[0] : 0};
}

// A weakened search stops at its node budget, weighs at least three lines
// and plays one within reach of the best (a different one now and then),
// with the score and the line of the move it plays; or the better move the
// iteration its budget cut short had found.
TEST(ModernStrength, WeakenedSearchPlaysALineWithinReach)
{
    int strayed = 0;  // below 1800: moves other than the best line's
    for (const int elo : {1000, 1500, 1799, 2600}) {
        ModernSettings settings;
        settings.limit_strength = true;
        settings.elo = elo;
        ModernSearch *ms = create_modern_search(settings);
        ASSERT_NE(ms, nullptr);
        SCOPED_TRACE(elo);
        const StrengthLimits limits = strength_limits(elo);
        int not_best = 0;
        for (int k = 0; k < 12; k++) {
            clear_modern_search(*ms);
            const WeakRun run = weak_search(*ms, START_FEN);
            ASSERT_GE(run.nodes, limits.nodes);
            ASSERT_LE(run.nodes, limits.nodes + 8);
            ASSERT_GE(lines_heard, 3);
            if (run.completed_first != run.move) {
                // The iteration the budget cut short had found a better
                // move than the completed one's best: that move, with the
                // completed iteration's result as it was.
                EXPECT_TRUE(is_legal_root_move(run.move));
                EXPECT_EQ(run.completed_first, line_moves[1]);
                EXPECT_EQ(run.score, line_scores[1]);
                continue;
            }
            // One of the completed iteration's lines, with its score.
            int chosen = 0;
            for (int line = 1; line <= lines_heard; line++)
                if (line_moves[line] == run.move)
                    chosen = line;
            ASSERT_GT(chosen, 0) << text_of(run.move);
            EXPECT_GE(line_scores[chosen], line_scores[1] - 2 * limits.noise);
            EXPECT_EQ(run.score, line_scores[chosen]);
            not_best += chosen != 1;
        }
        if (elo < 1800)
            strayed += not_best;
        // A queen to take: every other move is far out of reach.
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(text_of(weak_search(*ms, queen_hangs).move), "g1h3");
        destroy_modern_search(ms);
    }
    // Below 1800 the choice strays now and then (about two searches in
    // three at 1000 Elo where the three lines stand within 6 cp).
    EXPECT_GT(strayed, 0);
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

// The move played: the best of the last completed iteration, unless the
// iteration the stop cut short had already found a better one, which it
// puts first.  Stopped at the n-th look at the clock (every 1,024 nodes),
// a one-thread search of a middle game plays a legal move every time, and
// now and then one other than the completed iteration's best.
namespace {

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
    load_position(middle_game);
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
