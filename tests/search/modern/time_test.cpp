// The modern search's clock budget: the aim within the limit within the
// clock, and its figures for a table of clocks.
#include <gtest/gtest.h>

#include "search/modern/modern.h"

namespace {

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

// The move overhead: every move to the control (or of the next 25) that
// the increment does not pay for has it held back, and the limit stays
// that much further inside the clock.
TEST(ModernTimeBudget, TheMoveOverheadStaysOnTheClock)
{
    struct Case {
        long long left, inc;
        int to_go, overhead;
        int soft, hard;
        const char *why;
    } cases[] = {
        {60000, 0, 0, 100, 2260, 9040, "a second and 25 overheads held back: 56.5 s over 25 moves"},
        {5000, 100, 0, 100, 255, 1020, "an increment as large as the overhead pays for it"},
        {3000, 50, 0, 100, 95, 380, "half of it paid: 25 times 50 ms held back"},
        {1000, 0, 1, 100, 600, 600, "the last move before the control: three quarters of 800 ms"},
        {150, 0, 1, 100, 20, 20, "the limit no further than the clock less the overhead and 30 ms"},
        {100, 0, 0, 100, 1, 1, "less on the clock than the overhead: at once"},
    };
    for (const Case &c : cases) {
        const ModernTime t = modern_time_budget(c.left, c.inc, c.to_go, c.overhead);
        EXPECT_EQ(t.soft_ms, c.soft) << c.why;
        EXPECT_EQ(t.hard_ms, c.hard) << c.why;
    }
}

}  // namespace
