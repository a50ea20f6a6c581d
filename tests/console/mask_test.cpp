// The masking of the harness hides only the figures that vary.
#include <string>

#include <gtest/gtest.h>

#include "transcript.h"

namespace {

// The expected text is compared whole, so a rule that masks too much fails just as one that masks
// too little.
TEST(MaskVarying, HidesOnlyTimings)
{
    // The first five rows change, the other seven must come back untouched. In "3 -5 131 1316 d7d5
    // ..." only the third number is masked, while "1 2 3 4 hello" stays because a word follows its
    // four numbers.
    const struct {
        const char *line;
        const char *masked;
    } cases[] = {
        {"Time: 264 ms", "Time: # ms"},
        {"Best time: 0 ms", "Best time: # ms"},
        {"Nodes per second: 1005290 (Score: 4.134)", "Nodes per second: # (Score: #)"},
        {"3 -5 131 1316 d7d5 f1b5 c8d7 b5d3", "3 -5 # 1316 d7d5 f1b5 c8d7 b5d3"},
        {"1 -10000 0 1", "1 -10000 # 1"},
        {"  5      11767     35  e2e4 e7e5 d2d4 d7d5 g1f3", "  5      11767     35  e2e4 e7e5 d2d4 d7d5 g1f3"},
        {"Nodes: 8902", "Nodes: 8902"},
        {"Time: ms", "Time: ms"},
        {"Time: 12 s", "Time: 12 s"},
        {"1 2 3", "1 2 3"},
        {"1 2 3 4 hello", "1 2 3 4 hello"},
        {"pong 7", "pong 7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(e2e::mask_line(c.line), c.masked) << c.line;
    // Text of several lines keeps its line breaks, the empty line and the last prompt, which has
    // no newline after it.
    EXPECT_EQ(e2e::mask_varying("Time: 3 ms\n\nvexa> "), "Time: # ms\n\nvexa> ");
}

}  // namespace
