// The XBoard driver hears its GUI while it thinks: commands written while a
// search runs, timed against the engine's output.  The limits asserted are
// loose, for a loaded machine; each test prints the reaction times it saw.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine_process.h"

using engine_test::EngineProcess;
using engine_test::now_ms;

namespace {

constexpr int START_MS = 10000;
// The search hears a line at its next clock check, about a millisecond
// away; this is room for a loaded machine.
constexpr int REACTION_MS = 1000;

// Thinking lines: "depth score centiseconds nodes pv...".
const char *const DEEP_LINE = "[5-9] * # # *";
const char *const ANY_MOVE = "move [a-h][1-8][a-h][1-8]*";

void start_xboard(EngineProcess &engine)
{
    engine.send("xboard\nprotover 2\n");
    ASSERT_TRUE(engine.next_line_matching("feature done=1", START_MS)) << engine.output();
}

// Starts the analysis of the initial position and waits until it is deep
// into it.
void start_analysis(EngineProcess &engine)
{
    start_xboard(engine);
    engine.send("post\nanalyze\n");
    ASSERT_TRUE(engine.next_line_matching(DEEP_LINE, START_MS)) << engine.output();
}

// Sends the text and waits for a line matching the pattern: the time it
// took, or -1.
long long react(EngineProcess &engine, const std::string &text, const char *pattern, std::string *line = nullptr,
                int timeout_ms = REACTION_MS)
{
    const long long sent = now_ms();
    engine.send(text);
    if (!engine.next_line_matching(pattern, timeout_ms, line))
        return -1;
    return now_ms() - sent;
}

void report(const std::string &what, long long ms)
{
    std::string name = what;
    for (char &c : name)
        if (c == '\n')
            c = ' ';
    printf("reaction: %s: %lld ms\n", name.c_str(), ms);
}

}  // namespace

// Each command restarts the analysis on the position it leaves: the first
// line of depth 1 shows a move of the right side from the right position.
TEST(XBoardListening, AnalysisRestartsOnEachChange)
{
    EngineProcess engine;
    start_analysis(engine);
    struct Step {
        const char *command;
        const char *first_line;  // depth 1 of the new analysis
    };
    const Step steps[] = {
        {"e2e4\n", "1 * [a-h][78][a-h][56]"},   // Black replies to 1.e4
        {"undo\n", "1 * [a-h][12][a-h][1-4]"},  // White again
        {"e2e4\n", "1 * [a-h][78][a-h][56]"},
        {"new\n", "1 * [a-h][12][a-h][1-4]"},                                // back to the start
        {"setboard 7k/8/8/8/8/8/8/KR6 w - - 0 1\n", "1 * [ab]1[a-h][1-8]"},  // king or rook
        {"b1b2\n", "1 * h8[gh][78]"},                                        // the black king
    };
    for (const Step &s : steps) {
        const long long ms = react(engine, s.command, s.first_line);
        EXPECT_GE(ms, 0) << s.command << engine.output();
        report(s.command, ms);
        // The new analysis goes on past depth 1.
        EXPECT_TRUE(engine.next_line_matching("[3-9] *", START_MS)) << s.command;
    }
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(5000), 0);
    EXPECT_EQ(engine.output().find("Illegal"), std::string::npos) << engine.output();
}

// "." answers with the search's progress at once and the analysis goes on;
// "exit", "new", "st 1", "go" leave analysis and give a move in the budget.
TEST(XBoardListening, StatusThenExitAndPlay)
{
    EngineProcess engine;
    start_analysis(engine);
    std::string status;
    const long long ms = react(engine, ".\n", "stat01: # # # 0 0", &status);
    EXPECT_GE(ms, 0) << engine.output();
    report(".", ms);
    long long cs, nodes;
    int depth;
    ASSERT_EQ(sscanf(status.c_str(), "stat01: %lld %lld %d", &cs, &nodes, &depth), 3) << status;
    EXPECT_GT(nodes, 1000);
    EXPECT_GE(depth, 6);
    // Not restarted: no depth-1 line follows.
    EXPECT_FALSE(engine.next_line_matching("1 *", 300)) << engine.output();

    const long long move_ms = react(engine, "exit\nnew\nst 1\ngo\n", ANY_MOVE, nullptr, 5000);
    report("exit, new, st 1, go -> move", move_ms);
    EXPECT_GE(move_ms, 900);
    EXPECT_LE(move_ms, 3000);
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(5000), 0);
}

// "?" during a long search plays the move found so far.
TEST(XBoardListening, MoveNowPlaysAtOnce)
{
    EngineProcess engine;
    start_xboard(engine);
    engine.send("new\npost\nst 30\ngo\n");
    ASSERT_TRUE(engine.next_line_matching(DEEP_LINE, START_MS)) << engine.output();
    const long long ms = react(engine, "?\n", "move [a-h][12][a-h][1-4]");
    EXPECT_GE(ms, 0) << engine.output();
    report("? during st 30", ms);
    EXPECT_LE(ms, REACTION_MS);
    engine.send("ping 9\n");
    EXPECT_TRUE(engine.next_line_matching("pong 9", REACTION_MS));
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(5000), 0);
}

// "quit" and the end of input during analysis, and "quit" during the
// engine's own search, end the process at once; the end of input during
// its own search lets the search run to its budget and play.
TEST(XBoardListening, QuitAndEndOfInput)
{
    struct Case {
        const char *name;
        const char *setup;  // after the handshake
        bool close;         // close the input instead of sending quit
        long long at_least_ms, at_most_ms;
        bool moves;
    };
    const Case cases[] = {
        {"quit during analysis", "post\nanalyze\n", false, 0, REACTION_MS, false},
        {"end of input during analysis", "post\nanalyze\n", true, 0, REACTION_MS, false},
        {"quit during st 30", "new\npost\nst 30\ngo\n", false, 0, REACTION_MS, false},
        {"end of input during st 2", "new\npost\nst 2\ngo\n", true, 500, 4000, true},
    };
    for (const Case &c : cases) {
        EngineProcess engine;
        start_xboard(engine);
        engine.send(c.setup);
        ASSERT_TRUE(engine.next_line_matching("[4-9] * # # *", START_MS)) << c.name << engine.output();
        const long long sent = now_ms();
        if (c.close)
            engine.close_input();
        else
            engine.send("quit\n");
        EXPECT_EQ(engine.wait_exit(10000), 0) << c.name;
        const long long ms = now_ms() - sent;
        report(c.name, ms);
        EXPECT_GE(ms, c.at_least_ms) << c.name;
        EXPECT_LE(ms, c.at_most_ms) << c.name;
        EXPECT_EQ(engine.output().find("\nmove ") != std::string::npos, c.moves) << c.name << engine.output();
    }
}

// A take back while the engine thinks on its reply: the search ends
// without a move and the engine stays in step with the GUI, which then
// plays another first move and gets a reply to it.
TEST(XBoardListening, TakeBackDuringTheEnginesSearch)
{
    struct Case {
        const char *take_back;
        const char *then;  // after "undo" the engine still plays Black; after "force" it needs "go"
    };
    const Case cases[] = {{"undo\n", "st 1\nd2d4\n"}, {"force\nundo\n", "st 1\nd2d4\ngo\n"}};
    for (const Case &c : cases) {
        EngineProcess engine;
        start_xboard(engine);
        engine.send("new\npost\nst 30\ne2e4\n");
        ASSERT_TRUE(engine.next_line_matching(DEEP_LINE, START_MS)) << c.take_back << engine.output();
        const long long ms = react(engine, std::string(c.take_back) + "ping 1\n", "pong 1");
        EXPECT_GE(ms, 0) << c.take_back;
        report(c.take_back, ms);
        EXPECT_EQ(engine.output().find("\nmove "), std::string::npos) << c.take_back << engine.output();
        EXPECT_GE(react(engine, c.then, "move [a-h][78][a-h][56]", nullptr, 5000), 0) << c.take_back << engine.output();
        engine.send("ping 2\n");
        EXPECT_TRUE(engine.next_line_matching("pong 2", 5000)) << c.take_back;
        EXPECT_EQ(engine.output().find("Illegal"), std::string::npos) << c.take_back << engine.output();
        engine.send("quit\n");
        EXPECT_EQ(engine.wait_exit(5000), 0);
    }
}
