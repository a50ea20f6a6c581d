// The clock budget of "go wtime/btime/winc/binc/movestogo".
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "frontend/budget.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/interrupt.h"
#include "frontend/uci.h"
#include "search/modern/modern.h"
#include "search/search.h"
#include "support.h"

// The rule's figures at hand-worked points.
namespace {

// What a UCI session prints with its commands read from `in` (closed
// afterwards).
std::string uci_session_output(FILE *in)
{
    FILE *const previous = command_input();
    set_command_input(in);
    const std::string out = printed_by(run_uci_mode);
    set_command_input(previous);
    fclose(in);
    return out;
}

}  // namespace

TEST(UciBudget, FollowsTheRule)
{
    struct Case {
        long long time_left, increment;
        int moves_to_go;
        int expected;
        const char *why;
    };
    const Case cases[] = {
        {10000, 100, 0, 388, "10 s + 0.1 s: keep 600, 9400 / 30 + 75"},
        {60000, 0, 40, 1443, "40 moves in 60 s: keep 800, 59200 / 41"},
        {1000, 0, 0, 13, "1 s + 0: keep 600, 400 / 30"},
        {400, 0, 0, 3, "sudden death below the keep: a quarter of the clock over 30"},
        {100, 0, 1, 40, "last move before the control: keep 20, 80 / 2"},
        {300, 0, 2, 86, "two moves to go: keep 40, 260 / 3"},
        {120, 1000, 0, 70, "the increment is capped by the clock less 50 ms"},
        {40, 0, 0, 1, "under the margin: the floor"},
        {0, 0, 0, 1, "an empty clock: the floor"},
        {-500, 0, 0, 1, "a clock below zero counts as empty"},
        {5000000000000LL, 0, 0, INT_MAX, "a huge clock fits an int"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(uci_time_budget_ms(c.time_left, c.increment, c.moves_to_go), c.expected) << c.why;
}

// Whole games on the clock: every move costs its budget plus a fixed loss
// (the search's overshoot of up to 1024 nodes, the replies' travel through
// adapter and GUI), the increment comes after the move, a control's time
// after its moves.  The clock must never run out.
TEST(UciBudget, ClockNeverRunsOutAtUsualControls)
{
    struct Control {
        long long base_ms, increment_ms;
        int moves_per_control;  // 0: sudden death
        int loss_per_move_ms;
        int moves;
        const char *why;
    };
    const Control controls[] = {
        {10000, 100, 0, 10, 200, "10 s + 0.1 s"}, {60000, 0, 40, 10, 200, "40 moves in 60 s"},
        {1000, 0, 0, 2, 150, "1 s + 0"},          {1000, 0, 0, 5, 100, "1 s + 0, slow replies"},
        {10000, 0, 0, 5, 200, "10 s + 0"},
    };
    for (const Control &c : controls) {
        long long clock = c.base_ms;
        long long lowest = clock;
        for (int move = 0; move < c.moves; move++) {
            const int to_go = c.moves_per_control ? c.moves_per_control - move % c.moves_per_control : 0;
            const int budget = uci_time_budget_ms(clock, c.increment_ms, to_go);
            EXPECT_GE(budget, 1) << c.why << " move " << move + 1;
            clock -= budget + c.loss_per_move_ms;
            ASSERT_GT(clock, 0) << c.why << ": flag fell at move " << move + 1;
            if (clock < lowest)
                lowest = clock;
            clock += c.increment_ms;
            if (c.moves_per_control && to_go == 1)
                clock += c.base_ms;
        }
        // The budgets spend the clock, they do not sit on it.
        if (c.increment_ms > 0 || c.moves_per_control) {
            EXPECT_LT(lowest, c.base_ms / 2) << c.why;
        }
    }
}

// The budget a "go" command gives the search, read back after the real
// command ran (to depth 1, so that it is quick): "movetime T" leaves T less
// a margin of 20 ms for the reply's way back, or half of T when T is too
// short for that; a clock is the side to move's, or the other side's when
// only that one is given.
TEST(UciBudget, GoSetsTheSearchBudget)
{
    struct Case {
        const char *commands;
        int budget;
    };
    const Case cases[] = {
        {"go movetime 1000 depth 1", 980},
        {"go movetime 41 depth 1", 21},
        {"go movetime 40 depth 1", 20},
        {"go movetime 39 depth 1", 19},
        {"go movetime 2 depth 1", 1},
        {"go movetime 1 depth 1", 0},
        {"go movetime 0 depth 1", 0},
        {"go movetime -5 depth 1", 0},
        {"go wtime 60000 btime 30000 depth 1", uci_time_budget_ms(60000, 0, 0)},
        {"position startpos moves e2e4\ngo wtime 60000 btime 30000 depth 1", uci_time_budget_ms(30000, 0, 0)},
        {"go btime 30000 binc 1000 depth 1", uci_time_budget_ms(30000, 1000, 0)},
        {"position startpos moves e2e4\ngo wtime 60000 winc 2000 movestogo 9 depth 1",
         uci_time_budget_ms(60000, 2000, 9)},
        {"go wtime 60000 movetime 500 depth 1", 480},
        {"go depth 1", NO_TIME_LIMIT_MS},
    };
    for (const Case &c : cases) {
        load_position(START_FEN);
        const std::string input = "setoption name Search value classic\n" + std::string(c.commands) + "\n";
        FILE *in = fmemopen(const_cast<char *>(input.data()), input.size(), "r");
        ASSERT_NE(in, nullptr);
        const std::string out = uci_session_output(in);
        EXPECT_NE(out.find("\nbestmove "), std::string::npos) << out;
        EXPECT_EQ(engine.search.time_limit_ms, c.budget) << c.commands;
    }
}

// The same for the modern search: a clock gives the search its own budget,
// the time it aims at (soft) below the one it never passes (hard), both
// leaving the move overhead on the clock; a move time shorter than the
// clock's limit is searched to its end less the overhead (no aim before
// it).  A ponder search keeps its hard limit for the ponderhit and its
// soft one in the request.  Without a time budget it aims at the hard
// limit (0).
TEST(UciBudget, GoSetsTheModernSearchBudget)
{
    ASSERT_TRUE(start_modern_search(ModernSettings{}));
    const ModernTime white = modern_time_budget(60000, 0, 0, DEFAULT_MOVE_OVERHEAD_MS);
    const ModernTime black = modern_time_budget(30000, 1000, 0, DEFAULT_MOVE_OVERHEAD_MS);
    const ModernTime to_go = modern_time_budget(60000, 2000, 9, DEFAULT_MOVE_OVERHEAD_MS);
    ASSERT_LT(white.soft_ms, white.hard_ms);
    struct Case {
        const char *commands;
        int hard, soft;
        int ponderhit_hard;  // -1: not a ponder search
    };
    const Case cases[] = {
        {"go wtime 60000 btime 30000 depth 1", white.hard_ms, white.soft_ms, -1},
        {"go btime 30000 binc 1000 depth 1", black.hard_ms, black.soft_ms, -1},
        {"position startpos moves e2e4\ngo wtime 60000 btime 30000 binc 1000 depth 1", black.hard_ms, black.soft_ms,
         -1},
        {"position startpos moves e2e4\ngo wtime 60000 winc 2000 movestogo 9 depth 1", to_go.hard_ms, to_go.soft_ms,
         -1},
        {"go movetime 1000 depth 1", 900, 0, -1},
        {"go movetime 40 depth 1", 20, 0, -1},
        {"go wtime 60000 movetime 100000 depth 1", white.hard_ms, white.soft_ms, -1},
        {"go wtime 60000 movetime 500 depth 1", 400, 0, -1},
        {"setoption name Move Overhead value 0\ngo movetime 1000 depth 1", 1000, 0, -1},
        {"setoption name Move Overhead value 250\ngo wtime 60000 movetime 1000 depth 1", 750, 0, -1},
        {"go depth 1", NO_TIME_LIMIT_MS, 0, -1},
        {"go nodes 100", NO_TIME_LIMIT_MS, 0, -1},
        // The ponder search ends at the end of the input (which it hears
        // through a pipe, not through a memory stream); its budgets wait
        // for a ponderhit.
        {"go ponder wtime 60000 btime 30000", NO_TIME_LIMIT_MS, white.soft_ms, white.hard_ms},
    };
    for (const Case &c : cases) {
        load_position(START_FEN);
        engine.modern_soft_time_ms = -1;
        engine.move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;
        const std::string input = std::string(c.commands) + "\n";
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(ends[1]);
        FILE *in = fdopen(ends[0], "r");
        ASSERT_NE(in, nullptr);
        const std::string out = uci_session_output(in);
        EXPECT_NE(out.find("\nbestmove "), std::string::npos) << out;
        EXPECT_EQ(engine.search_kind, SEARCH_MODERN) << c.commands;
        if (c.ponderhit_hard >= 0) {
            EXPECT_EQ(engine.listener.ponderhit_time_limit_ms, c.ponderhit_hard) << c.commands;
        } else {
            EXPECT_EQ(engine.search.time_limit_ms, c.hard) << c.commands;
        }
        EXPECT_EQ(engine.modern_soft_time_ms, c.soft) << c.commands;
    }
}
