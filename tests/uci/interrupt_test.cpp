// Talking to the engine while it thinks: commands sent only once the search
// is under way, so that they can reach it only through its clock checks.
// The classic search, whose line of every iteration shows how far it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

using engine_test::count_prefix;
using engine_test::EngineProcess;
using engine_test::now_ms;

namespace {

constexpr int HANDSHAKE_MS = 5000;
// A reply to a command that the search must hear: its clock checks come
// about every millisecond, so this is only room for a loaded machine.
constexpr int PROMPT_REPLY_MS = 3000;

std::vector<std::string> all_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0, nl;
    while ((nl = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

void start_uci(EngineProcess &engine)
{
    engine.send("uci\n");
    ASSERT_TRUE(engine.next_line_matching("uciok", HANDSHAKE_MS)) << engine.output();
}

}  // namespace

// isready during a long search is answered at once, the search goes on;
// then the command that ends it brings exactly one bestmove, after readyok.
TEST(UciInterrupt, IsreadyAnsweredAndSearchEndedWhileThinking)
{
    struct Case {
        const char *go;
        const char *end_command;
        bool exits;  // the process must end after bestmove
    };
    const Case cases[] = {
        {"go infinite", "stop", false},
        {"go depth 40", "stop", false},
        {"go movetime 600000", "stop", false},
        {"go wtime 3000000 btime 3000000 movestogo 1", "stop", false},
        {"go nodes 1000000000000", "stop", false},
        {"go ponder", "stop", false},
        {"go ponder movetime 400", "ponderhit", false},  // then 380 ms more
        {"go infinite", "quit", true},
        {"go depth 40", "quit", true},
    };
    for (const Case &c : cases) {
        const std::string name = std::string(c.go) + " / " + c.end_command;
        EngineProcess engine(engine_test::classic_search());
        start_uci(engine);
        engine.send(std::string("position startpos moves e2e4\n") + c.go + "\n");
        // Depth 6 takes about 100000 nodes: the search is well past its
        // first clock checks.
        ASSERT_TRUE(engine.next_line_matching("info depth 6 *", 30000)) << name << "\n" << engine.output();
        engine.send("isready\n");
        EXPECT_TRUE(engine.next_line_matching("readyok", PROMPT_REPLY_MS)) << name << "\n" << engine.output();
        EXPECT_EQ(engine.output().find("bestmove"), std::string::npos) << name;
        const long long sent = now_ms();
        engine.send(std::string(c.end_command) + "\n");
        std::string best;
        EXPECT_TRUE(engine.next_line_matching("bestmove *", PROMPT_REPLY_MS, &best)) << name << "\n" << engine.output();
        EXPECT_LT(now_ms() - sent, PROMPT_REPLY_MS) << name;
        // A move of Black's, with the reply of its line when it has one.
        EXPECT_TRUE(engine_test::line_matches("bestmove [a-h][78][a-h][1-8]", best) ||
                    engine_test::line_matches("bestmove [a-h][78][a-h][1-8] ponder [a-h][1-8][a-h][1-8]", best))
            << name << ": " << best;
        if (!c.exits) {
            engine.send("isready\n");
            EXPECT_TRUE(engine.next_line_matching("readyok", PROMPT_REPLY_MS)) << name;
            engine.send("quit\n");
        }
        EXPECT_EQ(engine.wait_exit(5000), 0) << name;
        EXPECT_EQ(engine.errors(), "") << name;
        EXPECT_EQ(count_prefix(all_lines(engine.output()), "bestmove "), 1) << name << "\n" << engine.output();
    }
}

// A search that ends by itself (here on a mate) under "go infinite" holds
// its bestmove back until "stop", and hears isready meanwhile.
TEST(UciInterrupt, InfiniteSearchThatFindsMateWaitsForStop)
{
    EngineProcess engine(engine_test::classic_search());
    start_uci(engine);
    engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -\ngo infinite\n");
    ASSERT_TRUE(engine.next_line_matching("info depth 2 score mate 1 * pv d1d8", 10000)) << engine.output();
    EXPECT_FALSE(engine.next_line_matching("bestmove *", 500)) << engine.output();
    engine.send("isready\n");
    EXPECT_TRUE(engine.next_line_matching("readyok", PROMPT_REPLY_MS)) << engine.output();
    EXPECT_EQ(engine.output().find("bestmove"), std::string::npos);
    engine.send("stop\n");
    EXPECT_TRUE(engine.next_line_matching("bestmove d1d8", PROMPT_REPLY_MS)) << engine.output();
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(5000), 0);
    EXPECT_EQ(count_prefix(all_lines(engine.output()), "bestmove "), 1);
}

// Searches bounded by time answer within their budget (and a margin for a
// loaded machine), and a fixed move time is not cut short.
TEST(UciInterrupt, TimedSearchesKeepTheirBudget)
{
    struct Case {
        const char *go;
        long long at_least_ms;
        long long at_most_ms;
    };
    const Case cases[] = {
        {"go movetime 400", 300, 2000},
        {"go wtime 1500 btime 900000", 0, 800},                   // White's clock: about 30 ms
        {"go wtime 60000 btime 60000 movestogo 40", 1000, 3500},  // about 1440 ms
        {"go wtime 100 btime 100 winc 20 binc 20", 0, 500},
        {"go wtime 0 btime 0", 0, 500},
        {"go movetime 0", 0, 500},
    };
    for (const Case &c : cases) {
        EngineProcess engine(engine_test::classic_search());
        start_uci(engine);
        engine.send("position startpos\nisready\n");
        ASSERT_TRUE(engine.next_line_matching("readyok", HANDSHAKE_MS));
        const long long sent = now_ms();
        engine.send(std::string(c.go) + "\n");
        ASSERT_TRUE(engine.next_line_matching("bestmove [a-h][1-8][a-h][1-8]*", 10000)) << c.go << engine.output();
        const long long took = now_ms() - sent;
        EXPECT_GE(took, c.at_least_ms) << c.go;
        EXPECT_LE(took, c.at_most_ms) << c.go;
        engine.send("quit\n");
        EXPECT_EQ(engine.wait_exit(5000), 0) << c.go;
    }
}

// The end of the input ends every search, bounded ones too: one bestmove
// at once, then the program ends.
TEST(UciInterrupt, EndOfInputEndsABoundedSearch)
{
    for (const char *go : {"go depth 40", "go movetime 600000", "go wtime 3000000 btime 3000000 movestogo 1",
                           "go nodes 1000000000000"}) {
        EngineProcess engine(engine_test::classic_search());
        start_uci(engine);
        engine.send(std::string("position startpos moves e2e4\n") + go + "\n");
        ASSERT_TRUE(engine.next_line_matching("info depth 6 *", 30000)) << go << "\n" << engine.output();
        const long long closed = now_ms();
        engine.close_input();
        EXPECT_TRUE(engine.next_line_matching("bestmove [a-h][78][a-h][56]*", PROMPT_REPLY_MS)) << go << "\n"
                                                                                                << engine.output();
        EXPECT_EQ(engine.wait_exit(PROMPT_REPLY_MS), 0) << go;
        EXPECT_LT(now_ms() - closed, PROMPT_REPLY_MS) << go;
        EXPECT_EQ(count_prefix(all_lines(engine.output()), "bestmove "), 1) << go;
    }
}

// "ponderhit" turns the ponder search into the timed search its "go" line
// asked for, timed from the ponderhit: no answer before it, however long
// the ponder lasts, then the move time.  A ponder search that has ended by
// itself (a mate) answers at the ponderhit at once.
TEST(UciInterrupt, PonderhitStartsTheClock)
{
    {
        EngineProcess engine(engine_test::classic_search());
        start_uci(engine);
        engine.send("position startpos moves e2e4\ngo ponder movetime 700\n");
        EXPECT_FALSE(engine.next_line_matching("bestmove *", 1500)) << engine.output();
        const long long hit = now_ms();
        engine.send("ponderhit\n");
        EXPECT_TRUE(engine.next_line_matching("bestmove [a-h][78][a-h][56]*", 5000)) << engine.output();
        const long long took = now_ms() - hit;
        EXPECT_GE(took, 600);
        EXPECT_LE(took, 3000);
        engine.send("quit\n");
        EXPECT_EQ(engine.wait_exit(5000), 0);
    }
    {
        EngineProcess engine(engine_test::classic_search());
        start_uci(engine);
        engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -\ngo ponder wtime 60000 btime 60000\n");
        ASSERT_TRUE(engine.next_line_matching("info depth 2 score mate 1 * pv d1d8", 10000)) << engine.output();
        EXPECT_FALSE(engine.next_line_matching("bestmove *", 500)) << engine.output();
        const long long hit = now_ms();
        engine.send("ponderhit\n");
        EXPECT_TRUE(engine.next_line_matching("bestmove d1d8*", PROMPT_REPLY_MS)) << engine.output();
        EXPECT_LT(now_ms() - hit, PROMPT_REPLY_MS);
        engine.send("quit\n");
        EXPECT_EQ(engine.wait_exit(5000), 0);
    }
}

// Lines sent during the search fill the input buffer (64 KiB) and more:
// "stop" behind them is still heard, and isready is answered meanwhile.
TEST(UciInterrupt, FullInputBufferDoesNotHideStop)
{
    EngineProcess engine(engine_test::classic_search());
    start_uci(engine);
    engine.send("position startpos moves e2e4\ngo infinite\n");
    ASSERT_TRUE(engine.next_line_matching("info depth 6 *", 30000)) << engine.output();
    std::string flood;
    while (flood.size() < 100000)
        flood += "debug off\n";
    engine.send(flood + "isready\n");
    EXPECT_TRUE(engine.next_line_matching("readyok", 10000)) << engine.output().substr(0, 2000);
    EXPECT_EQ(engine.output().find("bestmove"), std::string::npos);
    const long long sent = now_ms();
    engine.send("stop\n");
    EXPECT_TRUE(engine.next_line_matching("bestmove [a-h][78][a-h][56]*", PROMPT_REPLY_MS)) << engine.output();
    EXPECT_LT(now_ms() - sent, PROMPT_REPLY_MS);
    engine.send("isready\n");
    EXPECT_TRUE(engine.next_line_matching("readyok", PROMPT_REPLY_MS));
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(5000), 0);
    EXPECT_EQ(engine.errors(), "");
}
