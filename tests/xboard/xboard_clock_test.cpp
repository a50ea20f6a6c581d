// The XBoard "time" budget, called directly, and a whole game's clock
// played out with it.
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/budget.h"

namespace {

struct BudgetCase {
    int clock_cs;
    int increment_ms;
    int budget_ms;
};

TEST(XBoardTimeBudget, Values)
{
    const BudgetCase cases[] = {
        {30000, 0, 15000},      // a twentieth of 300 s
        {30000, 12000, 27000},  // plus the increment ("level 0 5 12")
        {30000, 100, 15100},    // a tenth of a second ("level 0 5 0.1")
        {100, 5000, 850},       // capped at the clock (1 s) less 150 ms
        {20, 0, 10},            // 200 ms: a twentieth, under the cap
        {19, 0, 0},             // the twentieth is taken in whole centiseconds
        {15, 0, 0},             // exactly the margin: nothing
        {10, 0, 0},             // less than the margin: never negative
        {0, 100000000, 0},      // an empty clock gives nothing, whatever the increment
        {INT_MAX, 0, 1073741820},
        {INT_MAX, 100000000, 1173741820},
        {INT_MAX, INT_MAX, INT_MAX},  // beyond the int range: the largest int
    };
    for (const BudgetCase &c : cases)
        EXPECT_EQ(xboard_time_budget_ms(c.clock_cs, c.increment_ms), c.budget_ms)
            << "clock " << c.clock_cs << " cs, increment " << c.increment_ms << " ms";
}

// "level" gives the increment as seconds with a fraction, after a base of
// minutes or minutes:seconds; "time" adds it to a twentieth of the clock.
// A "level" that cannot be read keeps the increment before it.
TEST(XBoardTimeBudget, LevelIncrementWithFractionAndMinutesSeconds)
{
    struct Case {
        std::vector<const char *> levels;  // the words after "level", in turn
        int increment_ms;                  // kept after them
        int clock_cs;
        int budget_ms;
    };
    const Case cases[] = {
        {{"0 0:05 0.1"}, 100, 30, 110},      {{"40 2:30 2"}, 2000, 1000, 2500},
        {{"0 5 0.75"}, 750, 1000, 1250},     {{"0 5 0.125"}, 125, 1000, 625},
        {{"0 5 0.1259"}, 125, 1000, 625},  // past the millisecond: dropped
        {{"0 5 -2"}, 0, 1000, 500},          {{"0 5 2", "0 5: 9", "0 x 9", "0 5", "0 5:x 1", ""}, 2000, 1000, 2500},
        {{"0 5 2", "40 5 0"}, 0, 1000, 500},
    };
    for (const Case &c : cases) {
        int increment = 0;
        for (const char *level : c.levels) {
            const int read = xboard_level_increment_ms(level);
            if (read >= 0)
                increment = read;
        }
        EXPECT_EQ(increment, c.increment_ms) << c.levels.back();
        EXPECT_EQ(xboard_time_budget_ms(c.clock_cs, increment), c.budget_ms) << c.levels.back();
    }
    EXPECT_EQ(xboard_level_increment_ms("0 5: 9"), -1);
    EXPECT_EQ(xboard_level_increment_ms("0 5"), -1);
}

struct GameClock {
    const char *name;
    int start_ms;
    int gui_increment_ms;     // what the GUI adds after each move
    int engine_increment_ms;  // what "level" gives the engine
};

constexpr int OVERHEAD_MS = 5;
constexpr int MARGIN_MS = 150;
constexpr int MOVES = 400;

// The GUI reports the clock in centiseconds before every move; the engine
// spends its budget and 5 ms more; then the increment is added.  The
// budget never exceeds what the clock holds less the margin, so thinking
// alone cannot empty the clock.  Where the increment covers the overhead
// the clock holds for all 400 moves.
TEST(XBoardTimeBudget, LongGamesKeepTheClock)
{
    const GameClock clocks[] = {
        {"5 s + 0.1 s", 5000, 100, 100},
        {"1 s + 1 s", 1000, 1000, 1000},
    };
    for (const GameClock &g : clocks) {
        SCOPED_TRACE(g.name);
        long long clock_ms = g.start_ms;
        long long lowest = clock_ms;
        long long total_budget = 0;
        for (int move = 1; move <= MOVES; move++) {
            const int budget = xboard_time_budget_ms(static_cast<int>(clock_ms / 10), g.engine_increment_ms);
            ASSERT_GE(budget, 0) << "move " << move;
            ASSERT_LE(budget, clock_ms - MARGIN_MS) << "move " << move;
            total_budget += budget;
            clock_ms -= budget + OVERHEAD_MS;
            ASSERT_GE(clock_ms, 0) << "move " << move;
            if (clock_ms < lowest)
                lowest = clock_ms;
            clock_ms += g.gui_increment_ms;
        }
        EXPECT_GE(lowest, MARGIN_MS - OVERHEAD_MS);
        // The engine does use its time: more than the starting clock over
        // the game, as the increments refill it.
        EXPECT_GT(total_budget, g.start_ms);
    }
}

// Without an increment the 5 ms of every move must come out of the clock
// itself, so 400 moves cannot fit in 2 s whatever the budget.  The budget
// still never overdraws it: the clock falls below the margin only once the
// budget is already 0, and from there each move costs only the overhead.
TEST(XBoardTimeBudget, SuddenDeathOnlyOverheadEmptiesTheClock)
{
    long long clock_ms = 2000;
    bool budget_ran_out = false;
    for (int move = 1; move <= MOVES && clock_ms >= 0; move++) {
        const long long before = clock_ms;
        const int budget = xboard_time_budget_ms(static_cast<int>(clock_ms / 10), 0);
        ASSERT_GE(budget, 0) << "move " << move;
        if (before >= MARGIN_MS) {
            ASSERT_LE(budget, before - MARGIN_MS) << "move " << move;
        } else {
            ASSERT_EQ(budget, 0) << "move " << move << " with " << before << " ms left";
        }
        if (budget == 0) {
            budget_ran_out = true;
        } else {
            ASSERT_FALSE(budget_ran_out) << "move " << move;
        }
        clock_ms -= budget + OVERHEAD_MS;
        if (budget > 0) {
            ASSERT_GE(clock_ms, MARGIN_MS - OVERHEAD_MS) << "move " << move;
        }
    }
    EXPECT_TRUE(budget_ran_out);
}

}  // namespace
