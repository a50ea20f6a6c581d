// UCI sessions through the binary, each written at once (so that the
// console's stdio has read well past "uci" when the UCI loop takes over) and
// closed; run in a folder without book.txt unless the case brings one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_process.h"
#include "signatures.h"

using engine_test::classic_search;
using engine_test::count_prefix;
using engine_test::expect_lines_in_order;
using engine_test::run_session;
using engine_test::search_lines;
using engine_test::SessionResult;

namespace {

// Knight moves out and back, four plies a round: a legal game of any even
// length that leaves the start position every fourth ply.
std::string knight_shuffle(int plies)
{
    // Indexed by ply modulo four, so even entries are White's moves and odd ones Black's. After 4
    // plies both knights are home again; after 398 (99 rounds and 2 plies) both stand out and
    // White is to move.
    static const char *const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string text;
    // Each move brings its own leading blank, so the text can be put straight after "moves" and
    // another " e2e4" straight after it. Zero plies give an empty string, which leaves a bare
    // "moves".
    for (int i = 0; i < plies; i++)
        text += std::string(" ") + cycle[i % 4];
    return text;
}

// Used to queue a block of short commands in front of a long one: "isready\n" is 8 characters, so
// 6000 of them make 48000. A count of zero or less gives an empty string.
std::string repeated(const std::string &text, int times)
{
    std::string all;
    for (int i = 0; i < times; i++)
        all += text;
    return all;
}

// The lines of the input whose command is the word (alone or before a
// blank), up to a "quit" line when stop_at_quit.
int count_commands(const std::string &input, const std::string &word, bool stop_at_quit = false)
{
    // Works out from a case's own input how many answers to expect, so that a row of the table
    // need not state the number unless it differs.
    int n = 0;
    size_t start = 0;
    // A newline at the very end leaves start equal to the size, so no empty last line is looked
    // at.
    while (start < input.size()) {
        size_t nl = input.find('\n', start);
        // A last line without a newline still counts: it runs to the end of the input, and start
        // then passes the size and ends the loop.
        if (nl == std::string::npos)
            nl = input.size();
        const std::string line = input.substr(start, nl - start);
        // Only a line that is exactly "quit" stops the count. The text "quit" at the end of a
        // longer line does not, just as the tail of an over-long line must not end the session.
        if (stop_at_quit && line == "quit")
            break;
        // The comparison adds 1 or 0. The blank after the word keeps longer words out: "go depth
        // 5" and a bare "go" count for "go", but "goto" would not. A word further along the line
        // does not count either, so "position startpos moves ... isready" is no "isready".
        n += line == word || line.rfind(word + " ", 0) == 0;
        start = nl + 1;
    }
    return n;
}

// Time and speed differ from run to run, so they stand as number patterns, while depth, score,
// nodes and moves can be compared exactly.
const char *const NUMBERS = " time # nps #";

// The pattern of an "info depth" line; nodes is a number or a pattern.
std::string info(int depth, const std::string &score, const std::string &nodes, const std::string &pv)
{
    // With no moves the whole " pv " field is left out, not printed empty. The mated and
    // stalemated rows need this: their line ends after the nps figure.
    return "info depth " + std::to_string(depth) + " score " + score + " nodes " + nodes + NUMBERS +
           (pv.empty() ? "" : " pv " + pv);
}
// Takes a plain number such as 21 where the other overload takes text such as a pattern.
std::string info(int depth, const std::string &score, long long nodes, const std::string &pv)
{
    // The converted count is a string, so this picks the overload above and does not call itself.
    return info(depth, score, std::to_string(nodes), pv);
}
// The "info depth" line of a signature's iteration.
std::string info(const signature::Iteration &it) { return info(it.depth, signature::uci_score(it), it.nodes, it.line); }

using signature::START;
// The answer of a search of the start position to the depth: the line's
// first move, and its second to ponder on when it has one.
std::string bestmove_at(int depth)
{
    // START holds depth 1 at index 0, so bestmove_at(5) reads START[4]. The depth is not checked:
    // it must be at least 1 and no more than the number of iterations the signature holds.
    const signature::Iteration &it = START[depth - 1];
    // An empty text here means the line has no second move, and the " ponder " part is then left
    // out, as the expected answer must match to its end.
    const std::string ponder = signature::move_of(it, 1);
    return "bestmove " + signature::move_of(it, 0) + (ponder.empty() ? "" : " ponder " + ponder);
}

}  // namespace

// Checks the text of the handshake word for word, so a new option, a changed default or another
// order of the options has to be entered here as well as in the list of the UCI options test.
TEST(UciProtocol, HandshakeFollowsTheConsolePromptAndQuitEndsTheProgram)
{
    // The second "isready" stands behind "quit" and must stay unanswered. Because the expected
    // text is compared with the very end of the output, a second "readyok" would push it out of
    // place and fail the test.
    const SessionResult r = run_session("uci\nisready\nquit\nisready\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.errors, "");
    // The console's banner and prompt, then an empty line ends the prompt's
    // line and the identity follows.
    const std::string expected_tail = "\nvexa> \n"
                                      "id name VEXA 1.81d\n"
                                      "id author Quillon by Brundell\n"
                                      "option name OwnBook type check default true\n"
                                      "option name BookFile type string default <empty>\n"
                                      "option name Ponder type check default false\n"
                                      "option name Search type combo default modern var classic var modern\n"
                                      "option name Hash type spin default 16 min 1 max 4096\n"
                                      "option name Threads type spin default 1 min 1 max 64\n"
                                      "option name MultiPV type spin default 1 min 1 max 64\n"
                                      "option name Clear Hash type button\n"
                                      "option name Move Overhead type spin default 100 min 0 max 5000\n"
                                      "option name UCI_LimitStrength type check default false\n"
                                      "option name UCI_Elo type spin default 2600 min 1000 max 2600\n"
                                      "option name UCI_Chess960 type check default false\n"
                                      "option name UCI_ShowWDL type check default false\n"
                                      "option name EvalFile type string default <embedded>\n"
                                      "option name Evaluation type combo default network var network var hand-written\n"
                                      "uciok\n"
                                      "readyok\n";
    // Asserted, not just expected: with a shorter output the subtraction in the next line would
    // wrap round to a huge offset and substr would throw.
    ASSERT_GE(r.output.size(), expected_tail.size());
    // Only the end is compared. What the console prints before its prompt is checked by the two
    // lines that follow.
    EXPECT_EQ(r.output.substr(r.output.size() - expected_tail.size()), expected_tail) << r.output;
    // Searching backwards from offset 100 finds the last banner that starts at or before it. The
    // result 1 means that exactly one character comes before the banner.
    EXPECT_EQ(r.output.rfind("Brundell's Wendmoor (VEXA)\n", 100), 1u);
    // The session runs without a book.txt, and the console says so before UCI takes over.
    EXPECT_NE(r.output.find("Opening book missing.\n"), std::string::npos);
}

// A table of whole sessions, each checked three ways: the lines that must come in order, the
// patterns that must not appear, and the exact number of "bestmove" and "readyok" answers. The
// counts catch an answer given twice or left out, which patterns in order could let through.
TEST(UciProtocol, SessionsWrittenAtOnce)
{
    // The strings in expected and forbidden are patterns: * stands for any text, # for a number
    // and [a-h] for one character of the range. Other lines may stand between the expected ones,
    // so a row can name just the last depth it cares about.
    struct Case {
        const char *name;
        std::string input;  // after "uci"
        std::vector<std::string> expected;
        std::vector<std::string> forbidden;
        int bestmoves;  // -1: one per "go" line
        // The text of the book, one game's moves to a line, or nullptr for a session without one.
        // With "a2a3 e7e5\n" the start position is answered a2a3, and the position after a2a3 is
        // answered e7e5.
        const char *book;
        // The default lets a row leave the field out; a row that gives 0 demands that no "readyok"
        // comes at all.
        int readyoks = -1;  // -1: one per "isready" line before "quit"
    };
    // 404 plies are four more than the undo stack holds. The first one dropped has index 400, and
    // 400 % 4 is 0, so the message names g1f3. The 400 plies played end in the start position,
    // which has legal moves; the answer 0000 therefore comes from the missing room alone.
    const std::string long_game = "position startpos moves" + knight_shuffle(404) + "\n";
    // Many rows end with depth 3 for one reason: a waiting stop, quit or end of input is noticed
    // at the first clock check, which falls inside depth 4, so depth 3 is the last one finished.
    // The node limits follow the same checks: 12000 lets depth 5 finish, 11000 stops inside it,
    // and 0 still yields depth 3. A change to how often the clock is checked, or to the node
    // counts, moves these expectations.
    const Case cases[] = {
        {"depth 5 from the start position: the console's figures",
         "position startpos\ngo depth 5\n",
         {info(START[0]), info(START[1]), info(START[2]), info(START[3]), info(START[4]), bestmove_at(5)},
         {"info depth 6*"},
         -1,
         nullptr},
        {"go depth clamps to 1..96",
         "position startpos\ngo depth 0\ngo depth -7\n",
         {info(START[0]), bestmove_at(1), info(START[0]), bestmove_at(1)},
         {"info depth 2*"},
         -1,
         nullptr},
        {"an illegal move stops the list and is reported",
         "position startpos moves e2e4 e7e5 g1g3 d2d4\n",
         {"info string illegal move g1g3: it and the moves after it ignored"},
         {},
         0,
         nullptr},
        {"malformed moves stop the list and are reported",
         "position startpos moves e2e\nposition startpos moves e2e4x\nposition startpos moves e7e8k\n"
         "position startpos moves e2e4 i7i5\n",
         {"info string malformed move e2e: *", "info string malformed move e2e4x: *",
          "info string malformed move e7e8k: *", "info string malformed move i7i5: *"},
         {},
         0,
         nullptr},
        {"a promotion letter on a move that is no promotion is illegal",
         "position startpos moves e2e4q\n",
         {"info string illegal move e2e4q: *"},
         {},
         0,
         nullptr},
        {"a move into check is illegal",
         "position fen 4k3/8/8/8/8/8/4r3/4K3 w - - moves e1f1 e2f2 f1f2 e8e7 f2e2\n"
         "position fen 4k3/4r3/8/8/8/8/8/4K3 w - - moves e1e2\n",
         {"info string illegal move e1e2: *"},
         {"info string *e1f1*", "info string *f2e2*"},
         0,
         nullptr},
        {"the undo stack's 400 plies bound the move list",
         long_game + "go depth 2\n",
         {"info string game too long (400 plies): moves from g1f3 on ignored",
          "info string game too long: no room for more moves", "bestmove 0000"},
         {"info depth*"},
         -1,
         nullptr},
        {"398 plies leave room for a move",
         "position startpos moves" + knight_shuffle(398) + "\ngo depth 2\n",
         {"bestmove [a-h][1-8][a-h][1-8]"},
         {"info string*"},
         -1,
         nullptr},
        {"a line over 65535 characters is dropped, the next one is read",
         "position startpos moves e2e4" + std::string(70000, ' ') + "e7e5\ngo depth 3\n",
         {"info string input line longer than 65535 characters dropped", info(START[2]), bestmove_at(3)},
         {},
         -1,
         nullptr},
        // What is left of the line after the buffer is full is dropped too,
        // even when it reads as a command.
        {"the tail of an over-long line is not run as isready",
         "position startpos moves e2e4" + std::string(70000, ' ') + "isready\ngo depth 1\n",
         {"info string input line longer than 65535 characters dropped", bestmove_at(1)},
         {"readyok"},
         -1,
         nullptr,
         0},
        {"the tail of an over-long line is not run as quit",
         "position startpos moves e2e4" + std::string(70000, ' ') + "quit\ngo depth 1\n",
         {"info string input line longer than 65535 characters dropped", bestmove_at(1)},
         {},
         -1,
         nullptr},
        // Fifteen queens a side: the captures after the first move alone
        // take far more nodes than the first clock check, so the search
        // stops there with no move searched to the end.
        {"stopped before any move was searched: the first legal move",
         "position fen qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ w - - 0 1\ngo nodes 1\n",
         {"bestmove a2a3"},
         {"info depth*"},
         -1,
         nullptr},
        {"a pending stop ends the search at its first clock check",
         "position startpos\ngo infinite\nstop\n",
         {info(START[2]), bestmove_at(3)},
         {"info depth 4*"},
         -1,
         nullptr},
        {"isready is answered during the search, before bestmove",
         "position startpos\ngo depth 9\nisready\nstop\n",
         {info(START[2]), "readyok", bestmove_at(3)},
         {"info depth 4*"},
         -1,
         nullptr},
        {"commands behind the search wait for it, stop belongs to the search",
         "position startpos\ngo infinite\nposition startpos moves e2e4\nstop\ngo depth 1\n",
         {bestmove_at(3), "info depth 1 *", "bestmove [a-h][78][a-h][56]"},
         {},
         -1,
         nullptr},
        {"quit during the search: one bestmove, then nothing more is read",
         "position startpos\ngo depth 9\nquit\nisready\ngo depth 1\n",
         {bestmove_at(3)},
         {"readyok"},
         1,
         nullptr},
        // Heard at the first clock check, inside depth 4: the search has
        // its budget of 3 plies from then on, and is past it.
        {"ponderhit gives a ponder search its budget",
         "position startpos\ngo ponder depth 3\nponderhit\n",
         {info(START[2]), bestmove_at(3)},
         {"info depth 4*"},
         -1,
         nullptr},
        {"the end of input ends an infinite search",
         "position startpos\ngo infinite\n",
         {info(START[2]), bestmove_at(3)},
         {"info depth 4*"},
         -1,
         nullptr},
        {"go nodes stops at the first clock check past the count",
         "position startpos\ngo nodes 12000\ngo nodes 11000\ngo nodes 0\n",
         // Stopped inside depth 5, the answer is depth 4's move, the move to
         // ponder on the one the unfinished depth 5 has found so far.
         {info(START[4]), bestmove_at(5), info(START[3]),
          "bestmove " + signature::move_of(START[3], 0) + " ponder " + signature::move_of(START[4], 1), info(START[2]),
          bestmove_at(3)},
         {"info depth 6*"},
         -1,
         nullptr},
        // The position stays as it was, moves after the text are not
        // played, and the next search is Black's after 1. e4.
        {"a position that cannot occur is refused",
         "position startpos moves e2e4\nposition fen 4k3/8/8/8/8/8/8/4R1K1 w - - moves e1e2\ngo depth 1\n"
         "position fen garbage\ngo depth 1\n",
         {"info string illegal position: the side not to move is in check", "info depth 1 * pv [a-h][78]*",
          "bestmove [a-h][78]*", "info string illegal position: an unknown letter in the board field",
          "info depth 1 * pv [a-h][78]*", "bestmove [a-h][78]*"},
         {},
         -1,
         nullptr},
        {"a mate for the side to move",
         "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -\ngo depth 4\n",
         {info(1, "cp 594", 21, "d1d7"), info(2, "mate 1", 70, "d1d8"), "bestmove d1d8"},
         {"info depth 3*"},
         -1,
         nullptr},
        {"mated or stalemated: bestmove 0000",
         "position fen 3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - -\ngo depth 3\n"
         "position fen 7k/5Q2/6K1/8/8/8/8/8 b - -\ngo depth 3\n"
         "position fen\ngo depth 3\n",
         {info(1, "mate 0", 1, ""), "bestmove 0000", info(1, "cp 0", 1, ""), "bestmove 0000",
          "info string illegal position: no board field", info(1, "cp 0", 1, ""), "bestmove 0000"},
         {},
         -1,
         nullptr},
        {"unknown commands and malformed arguments are ignored",
         "xyzzy plugh\n\n   \t\ndebug on\nregister later\nstop\nponderhit\nposition\nposition nowhere\n"
         "setoption\nsetoption name\nsetoption name OwnBook\nsetoption name OwnBook value maybe\n"
         "setoption name Ponder value maybe\nuci\nisready\ngo depth x nodes y\n",
         {"id name VEXA 1.81d", "uciok", "readyok", info(START[2]), bestmove_at(3)},
         {"info string*"},
         -1,
         nullptr},
        {"a keyword without its number is skipped, the next one is read",
         "position startpos\ngo depth x nodes 12000 movetime\n",
         {info(START[4]), bestmove_at(5)},
         {"info depth 6*"},
         -1,
         nullptr},
        {"ucinewgame goes back to the start position",
         "position startpos moves e2e4 e7e5\nucinewgame\ngo depth 5\n",
         {info(START[4]), bestmove_at(5)},
         {},
         -1,
         nullptr},
        {"a book move is answered at once",
         "position startpos\ngo wtime 60000 btime 60000\nposition startpos moves a2a3\ngo movetime 60000\n",
         {"info depth 1 score cp 0 pv a2a3", "info string book move a2a3", "bestmove a2a3",
          "info depth 1 score cp 0 pv e7e5", "info string book move e7e5", "bestmove e7e5"},
         {"info depth [2-9]*"},
         -1,
         "a2a3 e7e5\n"},
        {"OwnBook false: the book is not consulted; true again: it is",
         "setoption name OwnBook value false\nposition startpos\ngo wtime 3000 btime 3000\n"
         "setoption name ownbook value TRUE\ngo wtime 60000 btime 60000\n",
         {"info depth 3 *", "bestmove [b-h]* *", "info string book move a2a3", "bestmove a2a3"},
         {},
         -1,
         "a2a3 e7e5\n"},
        {"the book answers only games from the initial position, whatever their move counters",
         "position fen 4k3/8/8/8/8/8/3PP3/4K3 w - -\ngo depth 1\n"
         "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 5 20\ngo wtime 9000 btime 9000\n",
         {"info depth 1 score cp 244 nodes 8 * pv d2d4", "bestmove d2d4", "info string book move e2e4",
          "bestmove e2e4"},
         {},
         -1,
         "e2e4\n"},
        {"an infinite search does not consult the book, and waits for stop",
         "position startpos\ngo infinite\nisready\nstop\n",
         {"readyok", "bestmove *"},
         {"bestmove a2a3", "info string book*"},
         -1,
         "a2a3 e7e5\n"},
    };
    for (const Case &c : cases) {
        // "uci" takes the console into the UCI loop. It is added here and not in the rows, so the
        // counts below see only the row's own commands.
        const std::string input = "uci\n" + c.input;
        // Each row has a session of its own, so an option or position set in one cannot reach the
        // next. The classic search is named because the figures in START are its own, while the
        // modern search is the default.
        const SessionResult r = run_session(input, classic_search(c.book));
        // Holds for rows without "quit" too: the end of the input must also close the program
        // normally, after the running search has given its move.
        EXPECT_EQ(r.exit_status, 0) << c.name;
        EXPECT_EQ(r.errors, "") << c.name;
        expect_lines_in_order(r.lines, c.expected, c.forbidden, c.name);
        // The count goes past a "quit" line, so the row with a "go" behind "quit" has to state its
        // number: it holds two "go" lines but may get only one "bestmove".
        const int bestmoves = c.bestmoves >= 0 ? c.bestmoves : count_commands(c.input, "go");
        EXPECT_EQ(count_prefix(r.lines, "bestmove "), bestmoves) << c.name;
        // Here the count stops at "quit", since an "isready" behind it is not read. The row that
        // quits during the search therefore expects 0 although its input holds one.
        const int readyoks = c.readyoks >= 0 ? c.readyoks : count_commands(c.input, "isready", true);
        EXPECT_EQ(count_prefix(r.lines, "readyok"), readyoks) << c.name;
    }
}

// Different commands that must leave the same position: the searches from
// both give the same lines (time and nps aside) and the same move.
TEST(UciProtocol, EquivalentPositionsSearchAlike)
{
    struct Case {
        const char *name;
        std::string first;
        std::string second;
        // Compared as a whole line, not as a pattern, so the text must be complete. With nullptr
        // the first session must print no "info string" at all.
        const char *info_string;  // a line the first session must print, or nullptr
    };
    // The leading newline ends the position command, which the rows give without one. Depth 4
    // yields four "info depth" lines and a "bestmove".
    const std::string depth = "\ngo depth 4\n";
    // The second command is the plain spelling of the position the first one should reach. In the
    // castling row, for example, the FEN has the king on g1, the rook on f1 and only Black's
    // rights left, so a rook left behind or a right kept would be another position. In the last
    // row the long line has 60032 characters, under the limit of 65535, but with the 48000 before
    // it the input is larger than that.
    const Case cases[] = {
        {"the moves before an illegal one are played", "position startpos moves e2e4 e7e5 g1g3 d2d4",
         "position startpos moves e2e4 e7e5", "info string illegal move g1g3: it and the moves after it ignored"},
        {"the moves before a malformed one are played", "position startpos moves e2e4 e7e5 e2 d2d4",
         "position startpos moves e2e4 e7e5", "info string malformed move e2: it and the moves after it ignored"},
        {"a promotion without a letter is a queen", "position fen 8/4P1k1/8/8/8/8/8/4K3 w - - 0 1 moves e7e8",
         "position fen 8/4P1k1/8/8/8/8/8/4K3 w - - 0 1 moves e7e8q", nullptr},
        {"promotion letters in either case", "position fen 8/4P1k1/8/8/8/8/8/4K3 w - - 0 1 moves e7e8N",
         "position fen 8/4P1k1/8/8/8/8/8/4K3 w - - 0 1 moves e7e8n", nullptr},
        {"blanks between FEN fields",
         "position   fen  r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R \t w  KQkq  -  2 3   moves  f1c4",
         "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3 moves f1c4", nullptr},
        {"en passant through the move list", "position startpos moves e2e4 g8f6 e4e5 d7d5 e5d6",
         "position fen rnbqkb1r/ppp1pppp/3P1n2/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3", nullptr},
        {"castling through the move list", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3",
         "position fen r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 b kq - 0 5", nullptr},
        {"a long game's line is read whole", "position startpos moves" + knight_shuffle(200) + " e2e4",
         "position startpos moves e2e4", nullptr},
        {"a line of 60000 characters is read whole", "position startpos moves" + std::string(60000, ' ') + "e2e4 e7e5",
         "position startpos moves e2e4 e7e5", nullptr},
        // The long line reaches the end of the buffer behind the waiting
        // lines; it is read on as they are taken.
        {"a line of 60000 characters behind 48000 others is read whole",
         repeated("isready\n", 6000) + "position startpos moves" + std::string(60000, ' ') + "e2e4 e7e5",
         "position startpos moves e2e4 e7e5", nullptr},
    };
    for (const Case &c : cases) {
        // The two sessions share nothing, so equal figures cannot come from a table or position
        // left over from the first.
        const SessionResult a = run_session("uci\n" + c.first + depth, classic_search());
        const SessionResult b = run_session("uci\n" + c.second + depth, classic_search());
        // Leaves out time and nps, which would differ between two runs of the same search.
        const std::vector<std::string> lines_a = search_lines(a.lines), lines_b = search_lines(b.lines);
        EXPECT_EQ(lines_a, lines_b) << c.name;
        // Guards the comparison above: two sessions that both failed to search would give equal
        // but empty lists. Five lines are the four depths and the "bestmove".
        EXPECT_EQ(lines_a.size(), 5u) << c.name;
        if (c.info_string) {
            EXPECT_NE(std::find(a.lines.begin(), a.lines.end(), c.info_string), a.lines.end()) << c.name;
        } else {
            // A report here would mean that a move was refused, and the moves after it dropped
            // with it. The many "readyok" lines of the last row do not count, as they have another
            // prefix.
            EXPECT_EQ(count_prefix(a.lines, "info string"), 0) << c.name;
        }
        // The second session is well formed in each row, so a report from it would mean that the
        // reference position itself was not set up as written.
        EXPECT_EQ(count_prefix(b.lines, "info string"), 0) << c.name;
    }
}
