// What a "go" hands the modern search beyond its budgets: the time it aims
// at (a timed search with one legal move stops at depth 8, which only a
// search with an aim does) and the mate of "go mate N" (the search ends at
// its proof instead of running on).
#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"

using engine_test::EngineProcess;
using engine_test::expect_lines_in_order;
using engine_test::SessionResult;

namespace {

constexpr int REPLY_MS = 20000;

// Sends the input after "uci", waits for its bestmove, then quits.
SessionResult converse(const std::string &input)
{
    EngineProcess engine(engine_test::EngineOptions{});
    engine.send("uci\nsetoption name OwnBook value false\n" + input);
    EXPECT_TRUE(engine.next_line_matching("bestmove *", REPLY_MS)) << input << engine.output();
    engine.send("quit\n");
    engine.wait_exit(REPLY_MS);
    return engine.result();
}

TEST(UciModernGo, TheAimAndTheMateReachTheSearch)
{
    struct Case {
        const char *name;
        std::string input;
        std::vector<std::string> expected;
        std::vector<std::string> forbidden;
    } cases[] = {
        {"a clock with one legal move: depth 8 and no further",
         "position fen k7/8/8/8/8/8/6q1/7K w - - 0 1\ngo wtime 20000 btime 20000\n",
         {"info depth 8 *", "bestmove h1g2"},
         {"info depth 9 *"}},
        {"go mate 2 ends at the proof of the mate in two",
         "position fen 6k1/8/8/8/8/8/R7/1R4K1 w - - 0 1\ngo mate 2\n",
         {"info depth * score mate 2 *", "bestmove *"},
         {"info depth 9 *", "info depth 1? *"}},
    };
    for (const Case &c : cases) {
        const SessionResult run = converse(c.input);
        EXPECT_TRUE(engine_test::ran_cleanly(run)) << c.name;
        expect_lines_in_order(run.lines, c.expected, c.forbidden, c.name);
        // The last iteration is the one of the expected line.
        std::string last;
        for (const std::string &l : run.lines)
            if (l.rfind("info depth ", 0) == 0)
                last = l;
        EXPECT_TRUE(engine_test::line_matches(c.expected[0], last)) << c.name << ": " << last;
    }
}

}  // namespace
