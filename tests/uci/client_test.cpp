// What UCI clients ask for beyond a plain search: "go mate", "go
// searchmoves", the ponder move of "bestmove", the options they set, and
// the book after "position fen".  Each session waits for its bestmove
// lines before it says quit, so no search is cut short by the end of input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

using engine_test::count_prefix;
using engine_test::EngineProcess;
using engine_test::expect_lines_in_order;
using engine_test::now_ms;
using engine_test::SessionResult;

namespace {

// Runs the engine as a child process, feeds it UCI text and judges the lines it prints. Most tests
// go through converse(), which plays one whole session and returns its output; the tests that must
// act while a search is still running, or that need the default engine, drive EngineProcess
// themselves. Tables of cases pair an input with patterns that must appear in order and patterns
// that must not appear. Counts of prefixes then catch surplus lines, which an ordered match lets
// through. Each session has a process of its own, so options, books and search results cannot pass
// from one to the next.
constexpr int REPLY_MS = 20000;
// A reply the search must give at once (see interrupt_test.cpp).
constexpr int PROMPT_REPLY_MS = 3000;

// A mate in one along the back rank (d1d8), and a mate in two with two
// rooks (a2a7, then b1b8).
const char *const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";
// a2a7 takes the seventh rank from the king, leaving only f8 and h8; b1b8 mates on either. The
// classic search reports this mate at depth 4, and the mate in one at depth 2.
const char *const MATE_IN_TWO = "6k1/8/8/8/8/8/R7/1R4K1 w - -";
// A search to depth 3 from the start plays d2d4, so a bare "bestmove a2a3" shows that the book
// answered.
const char *const BOOK = "a2a3 e7e5\n";

// Sends the session after "uci", waits until it has printed `bestmoves`
// bestmove lines, then "isready" (so that every line sent has been run)
// and "quit".
SessionResult converse(const std::string &input, int bestmoves, const char *book = nullptr)
{
    // The classic search prints reproducible depths, scores and node counts, which the expected
    // lines quote literally.
    EngineProcess engine(engine_test::classic_search(book));
    // The whole input goes out at once, so with several "go" lines the later ones are already
    // waiting while the first search runs, and each must still get its own answer.
    engine.send("uci\n" + input);
    // With `bestmoves` at 0 the loop is skipped and readyok alone marks the end of the work. The
    // checks are EXPECT because gtest's ASSERT macros need a function returning void; after a
    // timeout the session still goes on to quit.
    for (int i = 0; i < bestmoves; i++)
        EXPECT_TRUE(engine.next_line_matching("bestmove *", REPLY_MS)) << input << engine.output();
    engine.send("isready\n");
    EXPECT_TRUE(engine.next_line_matching("readyok", REPLY_MS)) << input << engine.output();
    engine.send("quit\n");
    // The exit status is not checked here; it reaches the caller in the result's exit_status.
    // Waiting first lets the result cover everything printed up to the end.
    engine.wait_exit(REPLY_MS);
    return engine.result();
}

// Splits at runs of white space, so doubled blanks give no empty words and a blank text gives an
// empty vector. "a2a7 g8f8 b1b8" becomes three words, the best move at index 0 and its reply at 1.
std::vector<std::string> words_of(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

}  // namespace

TEST(UciClient, SessionsTalkedThrough)
{
    struct Case {
        const char *name;
        std::string input;  // after "uci"
        // Equals the number of "go" lines in the input. Set too high, converse() waits out
        // REPLY_MS for an answer that never comes; set too low, the count check after the session
        // fails.
        int bestmoves;
        // Patterns cover the whole line: "bestmove a2a3" does not match a line that goes on with a
        // ponder move, while "bestmove a2a3 *" matches only such a line. Other lines may stand
        // between the expected ones.
        std::vector<std::string> expected;
        std::vector<std::string> forbidden;
        // Book text, one game per line with moves from the initial position, or nullptr to run
        // without one.
        const char *book;
    };
    const std::string mate_in_one = std::string("position fen ") + MATE_IN_ONE + "\n";
    const std::string mate_in_two = std::string("position fen ") + MATE_IN_TWO + "\n";
    // Forbidding the next depth proves that a search stopped: "go mate 5" on the mate in two must
    // end at depth 4, as "go mate 2" does. The move time of 60000 exceeds REPLY_MS, so that case
    // passes only if the answer comes before the time is used up. In the last case the counters "3
    // 9" do not keep the book from answering, but the missing K in "Qkq" does, and so does giving
    // the position after e2e4 as a FEN instead of as a move.
    const Case cases[] = {
        // go mate
        {"go mate 1 answers a mate in one",
         mate_in_one + "go mate 1\n",
         1,
         {"info depth 2 score mate 1 * pv d1d8", "bestmove d1d8"},
         {"info depth 3*"},
         nullptr},
        {"go mate 2 and go mate 5 answer a mate in two",
         mate_in_two + "go mate 2\ngo mate 5\n",
         2,
         {"info depth 4 score mate 2 * pv a2a7 g8f8 b1b8", "bestmove a2a7 ponder g8f8", "info depth 4 score mate 2 *",
          "bestmove a2a7 ponder g8f8"},
         {"info depth 5*"},
         nullptr},
        {"go mate with a depth bound answers at the bound",
         mate_in_two + "go mate 2 depth 2\n",
         1,
         {"info depth 2 *", "bestmove a2a7 ponder g8f8"},
         {"info depth 3*", "*mate*"},
         nullptr},
        {"go mate with a move time answers when the search ends on a longer mate",
         mate_in_two + "go mate 1 movetime 60000\n",
         1,
         {"info depth 4 score mate 2 *", "bestmove a2a7 ponder g8f8"},
         {"info depth 5*"},
         nullptr},
        {"go mate does not consult the book",
         "position startpos\ngo mate 3 depth 3\n",
         1,
         {"info depth 3 score cp 38 nodes 800 * pv d2d4 d7d5 b1c3", "bestmove d2d4 ponder d7d5"},
         {"bestmove a2a3*"},
         BOOK},
        {"go mate 0 asks for no mate",
         "position startpos\ngo mate 0 wtime 60000 btime 60000\n",
         1,
         {"info depth 1 score cp 0 pv a2a3", "info string book move a2a3", "bestmove a2a3"},
         {"info depth [2-9]*"},
         BOOK},
        // go searchmoves
        {"searchmoves: only the listed moves at the root",
         "position startpos\ngo depth 4 searchmoves h2h4 a2a3\n",
         1,
         {"info depth 1 * pv [ah]2[ah][34]", "info depth 4 * pv [ah]2[ah][34] *", "bestmove h2h4 ponder d7d5"},
         {"info depth * pv [b-g]*", "info string*"},
         nullptr},
        {"searchmoves: illegal moves are reported, the list ends at the next keyword",
         "position startpos\ngo searchmoves e2e5 b1c3 e1e2 b1c3 depth 3\n",
         1,
         {"info string searchmoves: illegal move e2e5 ignored", "info string searchmoves: illegal move e1e2 ignored",
          "info depth 3 * pv b1c3 *", "bestmove b1c3 ponder d7d5"},
         {"info depth 4*", "info depth * pv [ac-h]*"},
         nullptr},
        {"searchmoves without a legal move searches every move",
         "position startpos\ngo searchmoves e2e5 depth 3\ngo searchmoves depth 3\n",
         2,
         {"info string searchmoves: illegal move e2e5 ignored",
          "info string searchmoves: no legal move given, every move is searched",
          "info depth 3 score cp 38 nodes 800 * pv d2d4 d7d5 b1c3", "bestmove d2d4 ponder d7d5",
          "info string searchmoves: no legal move given, every move is searched",
          "info depth 3 score cp 38 nodes 800 * pv d2d4 d7d5 b1c3", "bestmove d2d4 ponder d7d5"},
         {},
         nullptr},
        {"searchmoves without the mating move finds no mate",
         mate_in_one + "go depth 3 searchmoves g1f1 h2h3\n",
         1,
         {"info depth 3 *", "bestmove [gh][12][fh][13]*"},
         {"*mate*", "info depth * pv d1*"},
         nullptr},
        {"the next go searches every move again",
         "position startpos\ngo depth 1 searchmoves h2h4\ngo depth 3\n",
         2,
         {"info depth 1 * pv h2h4", "bestmove h2h4", "info depth 3 score cp 38 nodes 800 * pv d2d4 d7d5 b1c3",
          "bestmove d2d4 ponder d7d5"},
         {},
         nullptr},
        {"searchmoves does not consult the book",
         "position startpos\ngo depth 2 searchmoves a2a3 g1f3\n",
         1,
         {"info depth 1 *", "info depth 2 *", "bestmove [ag][12][af]3 ponder *"},
         {"bestmove a2a3"},
         BOOK},
        // The ponder move
        {"a book move has no ponder move",
         "position startpos\ngo wtime 60000 btime 60000\n",
         1,
         {"info depth 1 score cp 0 pv a2a3", "info string book move a2a3", "bestmove a2a3"},
         {"info depth [2-9]*", "bestmove a2a3 *"},
         BOOK},
        // The book answers a game's move on a clock, nothing else.
        {"the book answers a move time and a clock of either side",
         "position startpos\ngo movetime 60000\ngo btime 60000\n",
         2,
         {"info string book move a2a3", "bestmove a2a3", "info string book move a2a3", "bestmove a2a3"},
         {"info depth [2-9]*"},
         BOOK},
        {"no book for a depth, a node count or a clock with either",
         "position startpos\ngo depth 3\ngo nodes 3000\ngo wtime 60000 btime 60000 depth 2\n"
         "go wtime 60000 btime 60000 nodes 3000\n",
         4,
         {"info depth 3 score cp 38 nodes 800 * pv d2d4 d7d5 b1c3", "bestmove d2d4 ponder d7d5", "bestmove *",
          "info depth 2 *", "bestmove *", "bestmove *"},
         {"bestmove a2a3", "info string book*"},
         BOOK},
        {"no book for infinite and ponder searches, nor a bare go",
         "position startpos\ngo infinite\nisready\nstop\ngo ponder wtime 60000 btime 60000\nisready\nstop\n"
         "go\nisready\nstop\n",
         3,
         {"readyok", "bestmove *", "readyok", "bestmove *", "readyok", "bestmove *"},
         {"bestmove a2a3", "info string book*"},
         BOOK},
        {"a line of one move has no ponder move",
         "position startpos\ngo depth 1\n",
         1,
         {"info depth 1 score cp 53 nodes 21 * pv d2d4", "bestmove d2d4"},
         {},
         nullptr},
        // setoption
        {"unknown options are named in an info string, OwnBook and Ponder are not",
         "setoption name Contempt value 64\nsetoption name Clear Tables\nsetoption name   UCI_AnalyseMode   value "
         "true\n"
         "setoption name Ponder value true\nsetoption name PONDER value false\nsetoption name ownbook value false\n"
         "setoption name\n",
         0,
         {"info string unknown option Contempt", "info string unknown option Clear Tables",
          "info string unknown option UCI_AnalyseMode", "readyok"},
         {"info string *onder*", "info string *wn*ook*", "info string unknown option "},
         nullptr},
        // The book after "position fen"
        {"the book answers only games from the initial position",
         "position fen 4k3/8/8/8/8/8/3PP3/4K3 w - -\ngo wtime 3000 btime 3000\n"
         "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 3 9\ngo wtime 3000 btime 3000\n"
         "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qkq - 0 1\ngo wtime 3000 btime 3000\n"
         "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4\ngo wtime 3000 btime "
         "3000\n"
         "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\ngo wtime 3000 btime 3000\n",
         5,
         {"info depth 2 * pv [d-e]2*", "bestmove [a-h][1-8]*", "info string book move e2e4", "bestmove e2e4",
          "info depth 2 *", "bestmove [a-h]2*", "info string book move e7e5", "bestmove e7e5", "info depth 2 *",
          "bestmove [a-h][78]*"},
         {},
         "e2e4 e7e5\ne7e5\n"},
    };
    for (const Case &c : cases) {
        const SessionResult r = converse(c.input, c.bestmoves, c.book);
        EXPECT_EQ(r.exit_status, 0) << c.name;
        EXPECT_EQ(r.errors, "") << c.name;
        expect_lines_in_order(r.lines, c.expected, c.forbidden, c.name);
        // The ordered match would accept an extra bestmove between or after the expected ones; the
        // exact count does not.
        EXPECT_EQ(count_prefix(r.lines, "bestmove "), c.bestmoves) << c.name;
    }
}

// The book after "position fen": two searches and one book answer, no
// more (the search lines above only show their order).
TEST(UciClient, BookAnswersCountedAfterPositionFen)
{
    // In the first position e2e4 is legal too, so a book that looked only at legality would answer
    // there and upset the counts below.
    const SessionResult r = converse(
        "position fen 4k3/8/8/8/8/8/3PP3/4K3 w - -\ngo wtime 3000 btime 3000\nposition startpos\ngo wtime 3000 btime "
        "3000\nposition fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qkq - 0 1\ngo wtime 3000 btime 3000\n",
        3, "e2e4 e7e5\n");
    // A book answer also prints a depth 1 line, so three means two searches and one book move. The
    // blank after the 1 keeps depths 10 and up out of the count.
    EXPECT_EQ(count_prefix(r.lines, "info depth 1 "), 3) << r.output;
    EXPECT_EQ(count_prefix(r.lines, "info string book move "), 1) << r.output;
    // Together with the count above, this shows that the single book move is e2e4.
    EXPECT_EQ(count_prefix(r.lines, "info string book move e2e4"), 1) << r.output;
}

// The ponder move is the second move of the line the bestmove begins (the
// last completed depth's), and it is legal after the best move.
TEST(UciClient, PonderMoveIsTheReplyOfTheLine)
{
    // The positions range from full castling rights to a bare rook ending, and the last has Black
    // to move, so the line there begins with Black's move.
    const char *const positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -",
        "8/8/4k3/8/8/3K4/8/7R w - -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - -",
    };
    for (const char *fen : positions) {
        const SessionResult r = converse(std::string("position fen ") + fen + "\ngo depth 5\n", 1);
        // Both are overwritten at each match, so after the loop `line` holds the last principal
        // variation printed, that of the deepest iteration reported.
        std::vector<std::string> line, best;
        for (const std::string &l : r.lines) {
            // The blanks on both sides make this the keyword alone, and the 4 added below skips "
            // pv " itself: "... pv e2e4 e7e5" leaves "e2e4 e7e5".
            const size_t pv = l.find(" pv ");
            if (l.rfind("info depth ", 0) == 0 && pv != std::string::npos)
                line = words_of(l.substr(pv + 4));
            if (l.rfind("bestmove ", 0) == 0)
                best = words_of(l);
        }
        // Guards the uses of line[0] and line[1] below. A failure ends the test, leaving later
        // positions untried.
        ASSERT_GE(line.size(), 2u) << fen << r.output;
        // Comparing all the words also catches a missing ponder move or anything trailing it.
        EXPECT_EQ(best, (std::vector<std::string>{"bestmove", line[0], "ponder", line[1]})) << fen << r.output;

        // Legality is left to the engine: a second session plays both moves and starts no search,
        // hence 0 bestmoves. Its isready makes sure the position line has been handled before the
        // output is judged.
        const SessionResult after =
            converse(std::string("position fen ") + fen + " moves " + line[0] + " " + line[1] + "\n", 0);
        EXPECT_EQ(count_prefix(after.lines, "info string"), 0) << fen << after.output;
    }
}

// Listing every move is the same as listing none: the same nodes, scores
// and lines, whatever order the list has.
TEST(UciClient, SearchmovesOfEveryMoveSearchesAsWithout)
{
    struct Case {
        std::string position;
        std::string every_move;
    };
    // Both positions have 20 legal moves and the lists must name them all; a move left out would
    // shrink the root and change the node counts.
    const Case cases[] = {
        {"position startpos", "g1h3 g1f3 b1c3 b1a3 h2h4 h2h3 g2g4 g2g3 f2f4 f2f3 e2e4 e2e3 d2d4 d2d3 c2c4 c2c3 b2b4 "
                              "b2b3 a2a4 a2a3"},
        {std::string("position fen ") + MATE_IN_ONE,
         "g1h1 g1f1 d1f1 d1e1 d1a1 d1b1 d1c1 d1d8 d1d7 d1d6 d1d5 d1d4 d1d3 d1d2 h2h4 h2h3 g2g4 g2g3 f2f4 f2f3"},
    };
    for (const Case &c : cases) {
        // Separate processes, so that nothing the first search stored can shorten the second.
        const SessionResult plain = converse(c.position + "\ngo depth 5\n", 1);
        const SessionResult listed = converse(c.position + "\ngo depth 5 searchmoves " + c.every_move + "\n", 1);
        const std::vector<std::string> a = engine_test::search_lines(plain.lines);
        const std::vector<std::string> b = engine_test::search_lines(listed.lines);
        // Two empty lists would be equal as well, so the comparison needs some lines to mean
        // anything.
        EXPECT_GE(a.size(), 2u) << c.position;
        EXPECT_EQ(a, b) << c.position;
        // An illegal move in a list is reported by an info string, so this also catches a mistyped
        // list.
        EXPECT_EQ(count_prefix(listed.lines, "info string"), 0) << c.position;
    }
}

// A mate search without other bounds that finds only a longer mate holds
// its answer until "stop" (hearing isready meanwhile); the end of the input
// ends it too.
TEST(UciClient, MateSearchWithoutTheMateWaitsForStop)
{
    for (const bool by_stop : {true, false}) {
        EngineProcess engine(engine_test::classic_search());
        // The mate asked for does not exist here, and no depth or time bounds the search. With a
        // move time added, as in the table above, the same search answers by itself.
        engine.send(std::string("uci\nposition fen ") + MATE_IN_TWO + "\ngo mate 1\n");
        // Seeing the longer mate first shows that the search has its result, so the silence
        // checked next is an answer held back.
        ASSERT_TRUE(engine.next_line_matching("info depth 4 score mate 2 * pv a2a7 g8f8 b1b8", REPLY_MS))
            << engine.output();
        // Here the timeout is the success: the full 500 ms must pass without a bestmove.
        EXPECT_FALSE(engine.next_line_matching("bestmove *", 500)) << engine.output();
        engine.send("isready\n");
        EXPECT_TRUE(engine.next_line_matching("readyok", PROMPT_REPLY_MS)) << engine.output();
        // Taken before the command is sent, so the measured time includes its delivery.
        const long long sent = now_ms();
        if (by_stop)
            engine.send("stop\n");
        else
            engine.close_input();
        EXPECT_TRUE(engine.next_line_matching("bestmove a2a7 ponder g8f8", PROMPT_REPLY_MS)) << engine.output();
        EXPECT_LT(now_ms() - sent, PROMPT_REPLY_MS);
        // After close_input() there is no way to send quit; the engine must exit by itself.
        if (by_stop)
            engine.send("quit\n");
        EXPECT_EQ(engine.wait_exit(5000), 0);
        // Looks at the whole session, so a second bestmove printed on the way out would be found
        // too.
        EXPECT_EQ(count_prefix(engine.lines_after_handshake(), "bestmove "), 1) << engine.output();
    }
}

// The modern search ends a mate search with the first iteration that
// proves the mate asked for (or a shorter one), and answers at once; its
// last info line is that proof.  A quiet first move (a1a6) hides it from a
// search that prunes by the static score alone.
TEST(UciClient, ModernMateSearchEndsAtItsProof)
{
    // The mate is in two: "2" asks for exactly that, "5" for a longer one, and both must stop at
    // the same proof.
    for (const char *asked : {"2", "5"}) {
        SCOPED_TRACE(asked);
        // Default options, without classic_search(), select the modern search.
        EngineProcess engine;
        // After a1a6 b7a6 the pawn mates with b6b7, guarded by the king on c8; if the bishop moves
        // instead, the rook mates on a7.
        engine.send(std::string("uci\nposition fen kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1\ngo mate ") + asked + "\n");
        ASSERT_TRUE(engine.next_line_matching("bestmove a1a6 ponder b7a6", PROMPT_REPLY_MS)) << engine.output();
        engine.send("quit\n");
        EXPECT_EQ(engine.wait_exit(5000), 0);
        std::vector<std::string> info;
        // Progress lines with currmove share the prefix but carry no result of an iteration; left
        // in, one of them could pass for the last line.
        for (const std::string &line : engine.lines_after_handshake())
            if (line.rfind("info depth", 0) == 0 && line.find(" currmove ") == std::string::npos)
                info.push_back(line);
        // back() on an empty vector is undefined, so the test must stop here if nothing was
        // collected.
        ASSERT_FALSE(info.empty()) << engine.output();
        EXPECT_NE(info.back().find(" score mate 2 "), std::string::npos) << info.back();
        EXPECT_NE(info.back().find(" pv a1a6 b7a6 b6b7"), std::string::npos) << info.back();
        // Each comparison adds 0 or 1. One proof in all, and that on the last line, means no
        // further iteration was reported once the mate was found.
        int proofs = 0;
        for (const std::string &line : info)
            proofs += line.find(" score mate 2 ") != std::string::npos;
        EXPECT_EQ(proofs, 1) << engine.output();
    }
}
