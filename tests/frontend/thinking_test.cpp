// What the engine prints while it thinks: the console's header and table,
// XBoard's thinking lines and UCI's info lines, each made from the search's
// reports of its completed iterations; and the benchmark built on them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "book/book.h"
#include "engine_process.h"
#include "frontend/bench.h"
#include "frontend/game.h"
#include "frontend/thinking.h"
#include "position/fen.h"
#include "position/movetext.h"
#include "search/clock.h"
#include "search/modern/modern.h"
#include "search/search.h"
#include "signatures.h"
#include "support.h"

namespace {

const std::string CONSOLE_HEADER = "ply      nodes  score  pv\n";

// The engine's thinking in the given mode, the book left out: what it printed.
std::string think(OutputMode mode)
{
    return printed_by([mode] { find_best_move(engine, mode, false); });
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The line the search left, as the signatures write it.
std::string principal_variation()
{
    std::string text;
    for (int k = 0; k < engine.search.result.line_length; k++) {
        if (k)
            text += ' ';
        text += format_move(engine.search.result.line[k]).text;
    }
    return text;
}

class Thinking : public testing::Test {
protected:
    void SetUp() override { reset_budgets(); }
    void TearDown() override { reset_budgets(); }

    static void reset_budgets()
    {
        engine.search.time_limit_ms = NO_TIME_LIMIT_MS;
        engine.search.depth_limit = 4;
        engine.search_kind = SEARCH_CLASSIC;
        if (engine.modern)
            configure_modern_search(*engine.modern, ModernSettings{});
    }
};

}  // namespace

// The console: a header, then one line per completed iteration with the
// depth, the nodes so far, the score and the line, in columns.  The silent
// mode prints nothing, even right after the console's.
TEST_F(Thinking, ConsoleTableToDepthFive)
{
    load_position(START_FEN);
    engine.search.depth_limit = 5;
    EXPECT_EQ(think(OUTPUT_CONSOLE), CONSOLE_HEADER + signature::console_lines(signature::START, 5));
    EXPECT_EQ(engine.search.node_count, signature::START[4].nodes);
    EXPECT_EQ(format_move(engine.search.result.move).text, signature::first_move(signature::START[4]));

    EXPECT_EQ(think(OUTPUT_SILENT), "");
    EXPECT_EQ(engine.search.node_count, signature::START[4].nodes);
    EXPECT_EQ(principal_variation(), signature::START[4].line);
}

// Iterations without a line print their columns and an empty line; no
// iteration at all leaves the header alone.
TEST_F(Thinking, ConsoleLinesWithoutMoves)
{
    struct Case {
        const char *fen;
        int depth;
        std::string printed;
    };
    const Case cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 6, "  1          1  -10000 \n"},  // mated at the root
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", 4,                                   // stalemate
         "  1          1      0 \n"
         "  2          2      0 \n"
         "  3          3      0 \n"
         "  4          4      0 \n"},
        {"", 5, "  1          1  -10000 \n"},  // no kings, no side to move
        {START_FEN, 0, ""},
    };
    for (const Case &c : cases) {
        load_position(c.fen);
        engine.search.depth_limit = c.depth;
        EXPECT_EQ(think(OUTPUT_CONSOLE), CONSOLE_HEADER + c.printed) << "\"" << c.fen << "\"";
        EXPECT_EQ(think(OUTPUT_SILENT), "") << "\"" << c.fen << "\"";
    }
    // Without an iteration the engine still has the first legal move.
    EXPECT_STREQ(format_move(engine.search.result.move).text, "a2a3");
}

// A mate score in the console's columns: the mate in one shows at depth 2
// and ends the table there.
TEST_F(Thinking, ConsoleShowsTheMateScore)
{
    load_position("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    engine.search.depth_limit = 10;
    const std::vector<std::string> lines = lines_of(think(OUTPUT_CONSOLE));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0] + "\n", CONSOLE_HEADER);
    const std::string line = principal_variation();
    EXPECT_EQ(line.rfind("a1a8", 0), 0u) << line;
    EXPECT_EQ(lines[2], signature::console_line({2, engine.search.node_count, MATE_SCORE - 1, line.c_str()}));
}

// The XBoard thinking line: depth, score, centiseconds, nodes, the line;
// no header.
TEST_F(Thinking, PostOutputCarriesTheSameFigures)
{
    load_position(START_FEN);
    engine.search.depth_limit = 3;
    const std::vector<std::string> lines = lines_of(think(OUTPUT_POST));
    ASSERT_EQ(lines.size(), 3u);
    for (int d = 1; d <= 3; d++) {
        const signature::Iteration &it = signature::START[d - 1];
        int depth = -1, score = 0, used = 0;
        long long centiseconds = -1, n = -1;
        ASSERT_EQ(std::sscanf(lines[d - 1].c_str(), "%d %d %lld %lld %n", &depth, &score, &centiseconds, &n, &used), 4)
            << lines[d - 1];
        EXPECT_EQ(depth, d);
        EXPECT_EQ(score, it.score);
        EXPECT_GE(centiseconds, 0);
        EXPECT_EQ(n, it.nodes);
        EXPECT_EQ(lines[d - 1].substr(static_cast<size_t>(used)), it.line);
    }

    // The time is in centiseconds: a search of some milliseconds cannot
    // show more than a tenth of the milliseconds it took.
    engine.search.depth_limit = 6;
    const int64_t start = get_ms();
    const std::string out = think(OUTPUT_POST);
    const int64_t took = get_ms() - start;
    long long centiseconds = -1;
    ASSERT_EQ(std::sscanf(lines_of(out).back().c_str(), "6 %*d %lld", &centiseconds), 1) << out;
    EXPECT_GE(centiseconds, 0);
    EXPECT_LE(centiseconds, took / 10) << took << " ms";
}

namespace {

// One "info depth" line read back: "info depth D score KIND X nodes N time
// T nps R", then " pv LINE" when the line has moves.
struct InfoLine {
    int depth = -1;
    std::string kind;
    int score = 0;
    long long nodes = -1, time = -1, nps = -1;
    std::string rest;  // what follows the nps figure
};

InfoLine parse_info(const std::string &text)
{
    InfoLine info;
    char kind[8] = "";
    int used = 0;
    if (std::sscanf(text.c_str(), "info depth %d score %7s %d nodes %lld time %lld nps %lld%n", &info.depth, kind,
                    &info.score, &info.nodes, &info.time, &info.nps, &used) == 6) {
        info.kind = kind;
        info.rest = text.substr(static_cast<size_t>(used));
    }
    return info;
}

}  // namespace

// UCI: the score in centipawns from the engine's pawn of 90, or a mate as
// moves; the speed from the nodes and the time; the line after "pv", left
// out when there is none.
TEST_F(Thinking, UciInfoLines)
{
    load_position(START_FEN);
    engine.search.depth_limit = 3;
    std::vector<std::string> lines = lines_of(think(OUTPUT_UCI));
    ASSERT_EQ(lines.size(), 3u);
    for (int d = 1; d <= 3; d++) {
        const signature::Iteration &it = signature::START[d - 1];
        const InfoLine info = parse_info(lines[d - 1]);
        EXPECT_EQ(info.depth, d) << lines[d - 1];
        EXPECT_EQ(info.kind + " " + std::to_string(info.score), signature::uci_score(it)) << lines[d - 1];
        EXPECT_EQ(info.nodes, it.nodes) << lines[d - 1];
        EXPECT_GE(info.time, 0) << lines[d - 1];
        EXPECT_EQ(info.nps, info.nodes * 1000 / (info.time > 0 ? info.time : 1)) << lines[d - 1];
        EXPECT_EQ(info.rest, std::string(" pv ") + it.line) << lines[d - 1];
    }

    load_position("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    engine.search.depth_limit = 10;
    lines = lines_of(think(OUTPUT_UCI));
    ASSERT_EQ(lines.size(), 2u);
    const InfoLine mate = parse_info(lines[1]);
    EXPECT_EQ(mate.kind, "mate") << lines[1];
    EXPECT_EQ(mate.score, 1) << lines[1];
    EXPECT_EQ(mate.rest, " pv " + principal_variation()) << lines[1];

    load_position("7k/5Q2/6K1/8/8/8/8/8 b - -");
    engine.search.depth_limit = 2;
    lines = lines_of(think(OUTPUT_UCI));
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string &line : lines) {
        const InfoLine stalemate = parse_info(line);
        EXPECT_EQ(stalemate.kind, "cp") << line;
        EXPECT_EQ(stalemate.score, 0) << line;
        EXPECT_EQ(stalemate.rest, "") << line;
    }
}

// The modern search's lines in each mode, heard through find_best_move.
// The console and XBoard keep the classic search's columns; UCI names
// seldepth, hashfull and (only when more than one line is searched) the
// line's number, and gives the score in centipawns as the search has it,
// or a mate in moves.  The figures are the search's own: the last line
// shows the move, score and nodes it leaves.
TEST_F(Thinking, ModernSearchLinesInEachMode)
{
    ASSERT_TRUE(start_modern_search(ModernSettings{}));
    engine.search_kind = SEARCH_MODERN;
    load_position(START_FEN);
    engine.search.depth_limit = 3;

    // The console: the header, then depth, nodes, score and line.
    std::vector<std::string> lines = lines_of(think(OUTPUT_CONSOLE));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0] + "\n", CONSOLE_HEADER);
    const std::string line = principal_variation();
    EXPECT_EQ(lines.back(), signature::console_line({engine.search.result.completed_depth, engine.search.node_count,
                                                     engine.search.result.completed_score, line.c_str()}));
    EXPECT_EQ(engine.search.result.completed_depth, 3);
    for (size_t k = 1; k < lines.size(); k++)
        EXPECT_TRUE(engine_test::line_matches("  #  *#  *#  [a-h][1-8][a-h][1-8]*", lines[k])) << lines[k];

    // XBoard: depth, score, centiseconds, nodes, line.
    lines = lines_of(think(OUTPUT_POST));
    ASSERT_GE(lines.size(), 1u);
    long long centiseconds = -1;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "3 %*d %lld", &centiseconds), 1) << lines.back();
    EXPECT_GE(centiseconds, 0);
    EXPECT_EQ(lines.back(), "3 " + std::to_string(engine.search.result.completed_score) + " " +
                                std::to_string(centiseconds) + " " + std::to_string(engine.search.node_count) + " " +
                                principal_variation());

    // UCI, one line searched: no multipv.
    lines = lines_of(think(OUTPUT_UCI));
    ASSERT_GE(lines.size(), 1u);
    for (const std::string &l : lines)
        EXPECT_TRUE(engine_test::line_matches(
            "info depth # seldepth # score cp * nodes # nps # hashfull # time # pv [a-h][1-8][a-h][1-8]*", l))
            << l;
    EXPECT_TRUE(engine_test::line_matches(
        "info depth 3 seldepth # score cp " + std::to_string(engine.search.result.completed_score) + " nodes " +
            std::to_string(engine.search.node_count) + " nps # hashfull # time # pv " + principal_variation(),
        lines.back()))
        << lines.back();

    // Two lines searched: each names its number.
    ASSERT_TRUE(configure_modern_search(*engine.modern, [] {
        ModernSettings s;
        s.multipv = 2;
        return s;
    }()));
    lines = lines_of(think(OUTPUT_UCI));
    ASSERT_GE(lines.size(), 1u);
    for (const std::string &l : lines)
        EXPECT_TRUE(
            engine_test::line_matches("info depth # seldepth # multipv [12] score cp * nodes # nps # hashfull # "
                                      "time # pv [a-h][1-8][a-h][1-8]*",
                                      l))
            << l;

    // A mate in one: in moves, not centipawns.
    load_position("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    engine.search.depth_limit = 10;
    ASSERT_TRUE(configure_modern_search(*engine.modern, ModernSettings{}));
    lines = lines_of(think(OUTPUT_UCI));
    ASSERT_GE(lines.size(), 1u);
    EXPECT_TRUE(engine_test::line_matches(
        "info depth # seldepth # score mate 1 nodes # nps # hashfull # time # pv a1a8", lines.back()))
        << lines.back();

    // Mated: no line, no "pv".
    load_position("R5k1/5ppp/8/8/8/8/8/6K1 b - -");
    engine.search.depth_limit = 3;
    lines = lines_of(think(OUTPUT_UCI));
    ASSERT_GE(lines.size(), 1u);
    EXPECT_TRUE(
        engine_test::line_matches("info depth # seldepth # score mate 0 nodes # nps # hashfull # time #", lines.back()))
        << lines.back();
}

namespace {

// What bench prints.  run_benchmark reopens book.txt in the current folder
// when it is done: it runs where there is none, and the book is closed
// afterwards.
std::string benchmark_output()
{
    char folder[] = "/tmp/vexa_bench_XXXXXX";
    if (!mkdtemp(folder))
        return "mkdtemp failed";
    char *previous = getcwd(nullptr, 0);
    if (!previous || chdir(folder) != 0) {
        free(previous);
        return "cannot enter " + std::string(folder);
    }
    load_position(START_FEN);
    const std::string out = printed_by(run_benchmark);
    close_book_file(engine.book);
    const bool back = chdir(previous) == 0;
    free(previous);
    rmdir(folder);
    return back ? out : "cannot leave " + std::string(folder);
}

}  // namespace

// The benchmark's signature: any change to move generation, ordering,
// evaluation or search shows up in this count.
TEST_F(Thinking, BenchmarkSignature)
{
    const std::string out = benchmark_output();

    EXPECT_EQ(engine.search.node_count, signature::BENCH_NODES);
    EXPECT_NE(out.find("\nNodes: " + std::to_string(signature::BENCH_NODES) + "\n"), std::string::npos) << out;
    const std::string last_line = signature::console_line(signature::BENCHMARK[4]) + "\n";
    int tables = 0;
    for (size_t at = out.find(last_line); at != std::string::npos; at = out.find(last_line, at + 1))
        tables++;
    EXPECT_EQ(tables, 3) << out;
}

// With the modern search chosen the benchmark runs it to its own depth,
// from empty tables each time: the three runs end on the same line and
// node count, which is the count it reports.
TEST_F(Thinking, ModernBenchmarkRepeatsItself)
{
    ASSERT_TRUE(start_modern_search(ModernSettings{}));
    engine.search_kind = SEARCH_MODERN;
    const std::string out = benchmark_output();

    // The last table line of each run, the one before its "Time:" line.
    std::vector<std::string> last_lines;
    const std::vector<std::string> lines = lines_of(out);
    for (size_t k = 1; k < lines.size(); k++)
        if (lines[k].rfind("Time: ", 0) == 0)
            last_lines.push_back(lines[k - 1]);
    ASSERT_EQ(last_lines.size(), 3u) << out;
    EXPECT_EQ(last_lines[0], last_lines[1]);
    EXPECT_EQ(last_lines[0], last_lines[2]);
    char depth[16];
    snprintf(depth, sizeof depth, "%3d  ", MODERN_BENCHMARK_DEPTH);
    EXPECT_EQ(last_lines[0].rfind(depth, 0), 0u) << last_lines[0];
    const std::string nodes = "\nNodes: " + std::to_string(engine.search.node_count) + "\n";
    EXPECT_NE(out.find(nodes), std::string::npos) << out;
    EXPECT_NE(last_lines[0].find(" " + std::to_string(engine.search.node_count) + " "), std::string::npos)
        << last_lines[0];
}
