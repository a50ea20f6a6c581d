// The modern search's time as a GUI measures it, from the "go" it writes
// to the "bestmove" it reads: a move time is searched to its end less the
// move overhead (Move Overhead, or --move-overhead), and after "ponderhit"
// the search takes about the time of the move it became, however long it
// had pondered.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "engine_process.h"

using engine_test::EngineOptions;
using engine_test::EngineProcess;
using engine_test::now_ms;

namespace {

constexpr int HANDSHAKE_MS = 5000;
constexpr int REPLY_MS = 20000;
// Far from the end of a search in a second, so that only the clock ends it.
const char *const MIDDLE_GAME = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
// What a loaded machine may add to a reply.
constexpr long long SLACK_MS = 400;

void start(EngineProcess &engine, const std::string &setup)
{
    engine.send("uci\nsetoption name OwnBook value false\n" + setup + "position fen " + MIDDLE_GAME + "\n");
    engine.send("isready\n");
    ASSERT_TRUE(engine.next_line_matching("readyok", HANDSHAKE_MS)) << engine.output();
}

// Milliseconds from sending `go` to its bestmove.
long long time_to_bestmove(EngineProcess &engine, const std::string &go)
{
    const long long start = now_ms();
    engine.send(go + "\n");
    EXPECT_TRUE(engine.next_line_matching("bestmove *", REPLY_MS)) << engine.output();
    return now_ms() - start;
}

}  // namespace

// "go movetime T": no earlier than T less the overhead (at most half of
// T; the search's aim does not end it sooner), and not much later.
TEST(UciMoveTime, SearchedToItsEndLessTheOverhead)
{
    struct Case {
        std::vector<std::string> args;
        const char *setup;
        long long at_least_ms, below_ms;
    } cases[] = {
        {{}, "", 1000 - 100, 1000 + SLACK_MS},
        {{}, "setoption name Move Overhead value 0\n", 1000, 1000 + SLACK_MS},
        {{}, "setoption name Move Overhead value 600\n", 500, 1000},
        {{"--move-overhead", "600"}, "", 500, 1000},
        {{"--move-overhead", "600"}, "setoption name Move Overhead value 0\n", 1000, 1000 + SLACK_MS},
    };
    for (const Case &c : cases) {
        EngineOptions options;
        options.args = c.args;
        EngineProcess engine(options);
        start(engine, c.setup);
        const long long ms = time_to_bestmove(engine, "go movetime 1000");
        EXPECT_GE(ms, c.at_least_ms) << c.setup;
        EXPECT_LT(ms, c.below_ms) << c.setup;
        engine.send("quit\n");
        EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
    }
}

// Pondering for 3 s on a 30-second clock, then "ponderhit": the answer
// comes within the limit of a move on that clock, counted from the
// ponderhit (4.24 s: 30 s less a second and 25 overheads of 100 ms, over 25
// moves, four times).  That the iteration running at the ponderhit ends at
// the aim is shown in tests/search/modern/iterate_test.cpp, where the
// clock is the test's.
TEST(UciMoveTime, PonderhitTakesTheTimeOfTheMoveItBecame)
{
    EngineProcess engine;
    start(engine, "");
    engine.send("go ponder wtime 30000 btime 30000\n");
    ASSERT_TRUE(engine.next_line_matching("info depth 8 *", REPLY_MS)) << engine.output();
    usleep(3000 * 1000);
    EXPECT_EQ(engine.output().find("bestmove"), std::string::npos);
    const long long ms = time_to_bestmove(engine, "ponderhit");
    EXPECT_LT(ms, 4240 + SLACK_MS) << engine.output();
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}
