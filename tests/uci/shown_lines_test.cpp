// What a UCI GUI shows against what the engine plays, with the modern
// search: the last line before "bestmove" begins with the move played and
// goes on with the ponder move, however the search ended (a stop, a move
// time, a node budget, MultiPV, weakened play); mated and stalemated roots
// report their own search; a mate search stops at its first mate; a book
// move is shown, and only a game's move on a clock comes from the book.
// (A Hash above the largest table, said to be clamped: options_test.cpp.)
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

using engine_test::EngineProcess;

namespace {

constexpr int HANDSHAKE_MS = 5000;
constexpr int REPLY_MS = 20000;
const char *const MIDDLE_GAME = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

std::vector<std::string> words_of(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The value after a keyword of an info line ("" when it has none).
std::string field(const std::string &line, const std::string &keyword)
{
    const std::vector<std::string> w = words_of(line);
    for (size_t k = 0; k + 1 < w.size(); k++)
        if (w[k] == keyword)
            return w[k + 1];
    return "";
}

// The moves after "pv".
std::vector<std::string> line_of(const std::string &info)
{
    const size_t pv = info.find(" pv ");
    return pv == std::string::npos ? std::vector<std::string>{} : words_of(info.substr(pv + 4));
}

struct Heard {
    std::vector<std::string> infos;    // "info depth ..." lines other than currmove
    std::vector<std::string> strings;  // "info string ..." lines
    std::string bestmove;              // the whole line, "" when none came
};

// The lines of one search up to its bestmove; `then` is sent once the
// first line of the search has come (a "stop", say), else nothing.
Heard hear_search(EngineProcess &engine, const std::string &go, const std::string &then = "")
{
    Heard heard;
    engine.send(go + "\n");
    bool sent = then.empty();
    std::string line;
    while (engine.next_line_matching("*", REPLY_MS, &line)) {
        if (!sent) {
            engine.send(then + "\n");
            sent = true;
        }
        if (line.rfind("bestmove", 0) == 0) {
            heard.bestmove = line;
            break;
        }
        if (line.rfind("info string ", 0) == 0)
            heard.strings.push_back(line);
        else if (line.rfind("info depth ", 0) == 0 && line.find(" currmove ") == std::string::npos)
            heard.infos.push_back(line);
    }
    return heard;
}

void start(EngineProcess &engine, const std::string &setup)
{
    engine.send("uci\n" + setup);
    engine.send("isready\n");
    ASSERT_TRUE(engine.next_line_matching("readyok", HANDSHAKE_MS)) << engine.output();
}

// The last best line shown (line 1, or a line without a number) is the
// line of the move played, and its reply is the ponder move; with
// last_of_all, it is the last line of all.
void expect_last_line_played(const Heard &heard, const std::string &what, bool last_of_all = false)
{
    ASSERT_FALSE(heard.bestmove.empty()) << what;
    std::string last;
    for (const std::string &l : heard.infos)
        if (!line_of(l).empty() && (last_of_all || field(l, "multipv").empty() || field(l, "multipv") == "1"))
            last = l;
    ASSERT_FALSE(last.empty()) << what;
    const std::vector<std::string> line = line_of(last), best = words_of(heard.bestmove);
    ASSERT_GE(best.size(), 2u) << what;
    EXPECT_EQ(best[1], line[0]) << what << ": " << last << " / " << heard.bestmove;
    if (line.size() >= 2) {
        ASSERT_EQ(best.size(), 4u) << what << ": " << heard.bestmove;
        EXPECT_EQ(best[3], line[1]) << what << ": " << last << " / " << heard.bestmove;
    } else {
        EXPECT_EQ(best.size(), 2u) << what << ": " << heard.bestmove;
    }
    const std::string multipv = field(last, "multipv");
    EXPECT_TRUE(multipv.empty() || multipv == "1") << what << ": " << last;
}

}  // namespace

// Searches cut short in every way a GUI cuts them: the last line shown is
// the move played.  Short move times at MultiPV 2 and "go movetime 0" end
// inside an iteration almost every time.
TEST(UciShownLines, TheLastLineIsTheMovePlayed)
{
    EngineProcess engine;
    start(engine, std::string("position fen ") + MIDDLE_GAME + "\n");
    expect_last_line_played(hear_search(engine, "go depth 99999999999999", "stop"), "a deep search stopped");
    expect_last_line_played(hear_search(engine, "go infinite", "stop"), "an infinite search stopped");
    expect_last_line_played(hear_search(engine, "go movetime 0"), "go movetime 0");
    expect_last_line_played(hear_search(engine, "go nodes 30000"), "a node budget");
    engine.send("setoption name MultiPV value 2\n");
    for (int k = 0; k < 12; k++)
        expect_last_line_played(hear_search(engine, "go movetime 60"), "MultiPV 2, go movetime 60");
    expect_last_line_played(hear_search(engine, "go infinite", "stop"), "MultiPV 2, stopped");
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

// Weakened play numbers every line it weighs and ends with the line of
// the move it plays, as line 1.
TEST(UciShownLines, WeakenedPlayNumbersItsLinesAndEndsWithTheMovePlayed)
{
    EngineProcess engine;
    start(engine, "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1200\n");
    const char *const positions[] = {"startpos",
                                     "fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
                                     "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - -"};
    for (const char *position : positions) {
        for (int k = 0; k < 4; k++) {
            engine.send(std::string("position ") + position + "\n");
            const Heard heard = hear_search(engine, "go wtime 60000 btime 60000");
            ASSERT_GE(heard.infos.size(), 3u) << position;
            for (const std::string &l : heard.infos)
                EXPECT_NE(field(l, "multipv"), "") << l;
            expect_last_line_played(heard, position, true);
        }
    }
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

// A mated or stalemated root, after a search that counted many nodes:
// one line, of its own search.
TEST(UciShownLines, MateAndStalemateAtTheRootReportTheirOwnSearch)
{
    EngineProcess engine;
    start(engine, std::string("position fen ") + MIDDLE_GAME + "\n");
    const Heard before = hear_search(engine, "go nodes 50000");
    ASSERT_FALSE(before.infos.empty());
    ASSERT_NE(field(before.infos.back(), "nodes"), "0");
    struct Case {
        const char *fen;
        const char *score;
    } cases[] = {{"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "mate 0"}, {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "cp 0"}};
    for (const Case &c : cases)
        for (const char *go : {"go depth 5", "go wtime 1000 btime 1000", "go infinite"}) {
            engine.send(std::string("position fen ") + c.fen + "\n");
            const std::string g = go;
            const Heard heard = hear_search(engine, g, g == "go infinite" ? "stop" : "");
            ASSERT_EQ(heard.infos.size(), 1u) << c.fen << " " << go;
            EXPECT_NE(heard.infos[0].find(std::string(" score ") + c.score + " "), std::string::npos) << heard.infos[0];
            EXPECT_EQ(field(heard.infos[0], "nodes"), "0") << heard.infos[0];
            EXPECT_EQ(heard.bestmove, "bestmove 0000");
        }
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

// "go mate N" stops iterating at its first mate: answered at once when it
// is short enough, else after "stop", with no deeper line meanwhile.
TEST(UciShownLines, MateSearchStopsAtItsFirstMate)
{
    EngineProcess engine;
    start(engine, "position fen 6k1/8/8/8/8/8/R7/1R4K1 w - - 0 1\n");
    const Heard found = hear_search(engine, "go mate 2");
    ASSERT_FALSE(found.infos.empty());
    EXPECT_EQ(field(found.infos.back(), "mate"), "2") << found.infos.back();
    const int proof_depth = std::stoi(field(found.infos.back(), "depth"));
    EXPECT_LE(proof_depth, 4);

    // Asked for a mate in one: the search ends at the same iteration and
    // waits; nothing more is printed before "stop".
    engine.send("go mate 1\n");
    std::string line;
    ASSERT_TRUE(engine.next_line_matching("info depth * score mate 2 *", REPLY_MS, &line)) << engine.output();
    const std::string mating_move = field(line, "pv");
    engine.send("isready\n");
    ASSERT_TRUE(engine.next_line_matching("readyok", REPLY_MS)) << engine.output();
    engine.send("stop\n");
    ASSERT_TRUE(engine.next_line_matching("bestmove *", REPLY_MS, &line)) << engine.output();
    // The move that begins the mating line (two first moves mate in two).
    EXPECT_EQ(words_of(line)[1], mating_move) << line;
    EXPECT_TRUE(mating_move == "b1b7" || mating_move == "a2a7") << mating_move;
    int deeper = 0, mate_lines = 0;
    for (const std::string &l : engine.lines_after_handshake())
        if (l.rfind("info depth ", 0) == 0 && !field(l, "mate").empty()) {
            mate_lines++;
            deeper += std::stoi(field(l, "depth")) > proof_depth;
        }
    EXPECT_EQ(deeper, 0) << engine.output();
    EXPECT_EQ(mate_lines, 2) << engine.output();
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}

// The book answers a game's move on a clock, and says so in lines a GUI
// shows; with MultiPV above 1 (an analysis) the search answers.
TEST(UciShownLines, BookMovesShownAndKeptFromAnalysis)
{
    EngineProcess engine(engine_test::with_book("e2e4 e7e5 g1f3\n"));
    start(engine, "position startpos moves e2e4 e7e5\n");
    const Heard book = hear_search(engine, "go wtime 60000 btime 60000");
    ASSERT_EQ(book.infos.size(), 1u);
    EXPECT_EQ(book.infos[0], "info depth 1 score cp 0 pv g1f3");
    EXPECT_EQ(book.strings, (std::vector<std::string>{"info string book move g1f3"}));
    EXPECT_EQ(book.bestmove, "bestmove g1f3");
    engine.send("setoption name MultiPV value 3\n");
    const Heard analysis = hear_search(engine, "go wtime 60000 btime 60000 movestogo 40");
    EXPECT_TRUE(analysis.strings.empty());
    ASSERT_GE(analysis.infos.size(), 3u);
    EXPECT_EQ(field(analysis.infos[2], "multipv"), "3") << analysis.infos[2];
    expect_last_line_played(analysis, "MultiPV 3 in the book");
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(REPLY_MS), 0);
}
