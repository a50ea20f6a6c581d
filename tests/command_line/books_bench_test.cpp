// Through the built binary: polyglot books named by --book and by UCI's
// BookFile, books that are refused, the draw's seed, "vexa bench" for
// testing frameworks and UCI's "d".
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "transcript.h"

namespace {

using engine_test::EngineOptions;
using engine_test::SessionResult;

const std::string &P = e2e::PROMPT;
// Games of the engine against itself and the book polyglot made of them
// (see tests/book/polyglot_test.cpp): 1.e4 in eight of them, 1.d4 in four.
const std::string FIXTURE_BIN = VEXA_TEST_DATA "/books/polyglot_games.bin";

// A file of the given bytes under /tmp, removed at the end of the test.
class TempBook {
public:
    TempBook(const std::string &bytes, const char *name)
    {
        char folder[] = "/tmp/vexa_books_XXXXXX";
        EXPECT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/" + name;
        FILE *file = fopen(path_.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
    }
    ~TempBook()
    {
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    const std::string &path() const { return path_; }

private:
    std::string folder_, path_;
};

std::string fixture_bytes()
{
    FILE *file = fopen(FIXTURE_BIN.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    std::string bytes;
    char buffer[4096];
    for (size_t n; file && (n = fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    if (file)
        fclose(file);
    return bytes;
}

SessionResult run(const std::vector<std::string> &args, const std::string &input, const char *book_txt = nullptr)
{
    EngineOptions options = engine_test::with_book(book_txt);
    options.args = args;
    return engine_test::run_session(input, options);
}

// The moves the engine plays from the start at the console: the seed
// decides which, the same every time; over seeds, both of the book's first
// moves come.
TEST(PolyglotBook, ConsoleAndXBoardPlayFromItReproduciblyBySeed)
{
    std::vector<std::string> moves;
    for (int seed = 1; seed <= 12; seed++) {
        SCOPED_TRACE(seed);
        const std::vector<std::string> args = {"--book", FIXTURE_BIN, "--book-seed", std::to_string(seed)};
        const SessionResult first = run(args, "on\n");
        const SessionResult again = run(args, "on\n");
        ASSERT_TRUE(engine_test::ran_cleanly(first));
        EXPECT_EQ(first.output, again.output);
        const std::string prefix = e2e::BANNER + P + "Computer's move: ";
        ASSERT_EQ(first.output.rfind(prefix, 0), 0u) << first.output;
        const std::string move = first.output.substr(prefix.size(), 4);
        EXPECT_TRUE(move == "e2e4" || move == "d2d4") << move;
        EXPECT_EQ(first.output, prefix + move + "\n" + P);
        moves.push_back(move);

        // XBoard plays the same move from the same seed.
        const SessionResult xboard = run(args, "xboard\nnew\ngo\n");
        EXPECT_NE(xboard.output.find("\nmove " + move + "\n"), std::string::npos) << xboard.output;
    }
    EXPECT_NE(std::count(moves.begin(), moves.end(), "e2e4"), 0);
    EXPECT_NE(std::count(moves.begin(), moves.end(), "d2d4"), 0);
}

// A .bin that is no whole, sorted book stops the engine before its banner
// with the reason and the status of a bad command line; so does a bad seed.
TEST(PolyglotBook, RefusedOnTheCommandLine)
{
    const std::string good = fixture_bytes();
    ASSERT_GT(good.size(), 32u);
    const TempBook truncated(good.substr(0, good.size() - 7), "truncated.bin");
    const TempBook unsorted(good.substr(good.size() - 16) + good.substr(16, good.size() - 32) + good.substr(0, 16),
                            "unsorted.bin");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--book", truncated.path()},
         "vexa: cannot read the opening book " + truncated.path() + ": its size (" + std::to_string(good.size() - 7) +
             " bytes) is not a whole number of 16-byte entries\n"},
        {{"--book=" + unsorted.path()},
         "vexa: cannot read the opening book " + unsorted.path() + ": its entries are not sorted by key (entry 2 of " +
             std::to_string(good.size() / 16) + ")\n"},
        {{"--book", "/nonexistent.bin"},
         "vexa: cannot read the opening book /nonexistent.bin: No such file or directory\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        const SessionResult r = run(c.args, "quit\n");
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors, c.err);
    }
    const SessionResult seed = run({"--book-seed", "-1"}, "quit\n");
    EXPECT_EQ(seed.exit_status, 2);
    EXPECT_EQ(seed.errors.rfind("vexa: option '--book-seed': N must be a number from 0 to 2147483647\n", 0), 0u)
        << seed.errors;
}

// UCI's BookFile: a polyglot book answers "go" without a search; a file
// that cannot be read is told in an info string and the engine searches;
// "<empty>" goes back to the book it started with; OwnBook off leaves any
// book out.
TEST(PolyglotBook, BookFileOverUci)
{
    const TempBook broken(fixture_bytes().substr(0, 40), "broken.bin");
    const std::string input = "uci\n"
                              "setoption name BookFile value " +
                              FIXTURE_BIN +
                              "\n"
                              "position startpos\ngo depth 3\n"
                              "position startpos moves d2d4\ngo depth 3\n"
                              "setoption name BookFile value " +
                              broken.path() +
                              "\n"
                              "position startpos\ngo depth 1\n"
                              "setoption name BookFile value <empty>\n"
                              "position startpos\ngo depth 3\n"
                              "setoption name BookFile value " +
                              FIXTURE_BIN +
                              "\n"
                              "setoption name OwnBook value false\n"
                              "position startpos\ngo depth 1\n"
                              "quit\n";
    const SessionResult r = run({}, input, "g1f3\n");
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    std::vector<std::string> answers;  // bestmove lines and info strings, in order
    int searched = 0;
    for (const std::string &line : r.lines) {
        if (line.rfind("bestmove", 0) == 0 || line.rfind("info string", 0) == 0)
            answers.push_back(line.substr(0, line.find(" ponder")));
        else if (line.rfind("info depth 1 ", 0) == 0)
            searched++;
    }
    ASSERT_EQ(answers.size(), 6u) << r.output;
    EXPECT_TRUE(answers[0] == "bestmove e2e4" || answers[0] == "bestmove d2d4") << answers[0];
    // After 1.d4 the book's games went on with 1...d5 or 1...Nf6.
    EXPECT_TRUE(answers[1] == "bestmove d7d5" || answers[1] == "bestmove g8f6") << answers[1];
    EXPECT_EQ(answers[2], "info string cannot read the opening book " + broken.path() +
                              ": its size (40 bytes) is not a whole number of 16-byte entries; playing without a book");
    EXPECT_EQ(answers[3].rfind("bestmove ", 0), 0u);
    EXPECT_EQ(answers[4], "bestmove g1f3");
    EXPECT_EQ(answers[5].rfind("bestmove ", 0), 0u);
    // Two searches: without a book, and with OwnBook off.
    EXPECT_EQ(searched, 2) << r.output;
}

// UCI's d: the console's board, then the position's FEN.
TEST(UciBoard, DShowsTheBoardAndItsFen)
{
    const SessionResult r = run({}, "uci\nposition startpos moves e2e4 c7c5 g1f3\nd\nquit\n");
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    const std::vector<std::string> expected = {
        "",
        "8  r n b q k b n r",
        "7  p p . p p p p p",
        "6  . . . . . . . .",
        "5  . . p . . . . .",
        "4  . . . . P . . .",
        "3  . . . . . N . .",
        "2  P P P P . P P P",
        "1  R N B Q K B . R",
        "",
        "   a b c d e f g h",
        "",
        "Fen: rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
    };
    EXPECT_EQ(r.lines, expected) << r.output;
}

// vexa bench [DEPTH]: a line per position, and last "N nodes R nps", N the
// same in every run; nothing on standard error, exit status 0.  A depth
// out of range is a bad command line.
TEST(CommandLineBench, SameNodesEveryRunAndTheSpeedLast)
{
    for (const std::vector<std::string> &args : {std::vector<std::string>{"bench"}, {"bench", "6"}}) {
        SCOPED_TRACE(args.size());
        const SessionResult first = run(args, "");
        const SessionResult again = run(args, "");
        ASSERT_TRUE(engine_test::ran_cleanly(first));
        ASSERT_FALSE(first.lines.empty());
        const std::string &last = first.lines.back();
        EXPECT_TRUE(engine_test::line_matches("# nodes # nps", last)) << last;
        const std::string nodes = last.substr(0, last.find(' '));
        EXPECT_EQ(again.lines.back().substr(0, again.lines.back().find(' ')), nodes);
        EXPECT_GE(first.lines.size(), 12u);
        EXPECT_EQ(first.output.find("book"), std::string::npos);
    }
    const SessionResult shallow = run({"bench", "2"}, "");
    const SessionResult deep = run({"bench", "7"}, "");
    EXPECT_LT(std::stoll(shallow.lines.back()), std::stoll(deep.lines.back()));
    for (const char *depth : {"0", "31", "x"}) {
        const SessionResult r = run({"bench", depth}, "");
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(r.errors.rfind("vexa: option 'bench': DEPTH must be a number from 1 to 30\n", 0), 0u) << r.errors;
    }
}

}  // namespace
