// The XBoard driver as a GUI drives it: whole sessions through the built
// binary, entered with "xboard" at the console prompt.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transcript.h"

namespace {

using e2e::Session;

const std::string &X = e2e::XBOARD_START;

const std::string FEATURES = "\nfeature colors=1\n"
                             "feature myname=\"VEXA 1.81d Quillon by Brundell\"\n"
                             "feature sigint=0\n"
                             "feature sigterm=0\n"
                             "feature time=1\n"
                             "feature pause=0\n"
                             "feature variants=\"normal,nocastle\"\n"
                             "feature ping=0\n"
                             "feature random=0\n"
                             "feature name=0\n"
                             "feature reuse=0\n"
                             "feature setboard=1\n"
                             "feature ics=1\n"
                             "feature done=1\n";

const char *const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
const char *const STALEMATE = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

// A stalemated side to move: every iteration finds no move, scores 0 and
// does not end the search, so all 96 plies of the analysis are posted.
std::string stalemate_analysis()
{
    std::string text;
    for (int depth = 1; depth <= 96; depth++)
        text += std::to_string(depth) + " 0 # " + std::to_string(depth) + "\n";
    return text;
}

std::vector<Session> xboard_sessions()
{
    const std::string mate_in_one = MATE_IN_ONE;
    const std::string stalemate = STALEMATE;
    return {
        // The rest of the "xboard" line is an empty line to the driver.
        {"protover_lists_features", "xboard\nprotover 2\n", X + FEATURES},
        {"new_then_a_move_gets_a_reply", "xboard\nnew\nsd 3\ne2e4\n", X + "move d7d5\n"},
        {"go_after_force_plays_white", "xboard\nforce\ne2e4\ne7e5\nsd 2\ngo\n", X + "move d2d4\n"},
        {"black_gives_the_engine_white", "xboard\nnew\nforce\nsd 1\nblack\ne7e5\n", X + "move d2d4\n"},
        // After "white" White moves again; the stale e3 square gives d2 no
        // capture there.  "go" makes the engine White, and it keeps playing.
        {"white_after_a_double_push", "xboard\nforce\ne2e4\nwhite\nd2e3\nsd 2\ngo\nd7d5\ne7e5\n",
         X + "Illegal move.\nmove d2d4\nmove f1b5\nIllegal move.\n"},
        {"en_passant_capture_allowed", "xboard\nforce\ne2e4\na7a6\ne4e5\nd7d5\ne5d6\nping 1\n", X + "pong 1\n"},
        {"white_drops_the_en_passant_square", "xboard\nforce\ne2e4\na7a6\ne4e5\nd7d5\nwhite\ne5d6\nping 1\n",
         X + "Illegal move.\npong 1\n"},
        {"black_drops_a_stale_en_passant_square", "xboard\nforce\ne2e4\nd7d5\ne4e5\nf7f5\nblack\ne7f6\ng7f6\nping 1\n",
         X + "Illegal move.\nIllegal move.\npong 1\n"},
        {"variants", "xboard\nvariant normal\nvariant nocastle\nvariant suicide\nvariant\nping 1\n",
         X + "unknown variant\npong 1\n"},
        {"ping_numbers", "xboard\nping 7\nping\nping -5\nping +8\nping 99999999999\nping -99999999999\n",
         X + "pong 7\npong -5\npong 8\npong 2147483647\npong -2147483648\n"},
        // The new position has no history to take back, and moves are
        // matched against it.
        {"setboard_then_undo_and_a_move", "xboard\nforce\ne2e4\ne7e5\nsetboard " + mate_in_one + "\nundo\ne2e4\na1a8\n",
         X + "Illegal move.\n1-0 {White mates}\n"},
        {"setboard_without_fen", "xboard\nsetboard\ne2e4\nping 1\n", X + "tellusererror Illegal position\npong 1\n"},
        // Positions that cannot occur leave the game as it was: Black's
        // reply is still legal, and a White move is not.
        {"setboard_refuses_impossible_positions",
         "xboard\nforce\ne2e4\nsetboard 8/8/8/8/8/8/8/8 w - -\nsetboard 4k3/8/8/8/8/8/8/4R1K1 w - -\n"
         "setboard 4k3/8/8/8/8/8/8/4K3 x - -\nsetboard 4kP2/8/8/8/8/8/8/4K3 w - -\nd2d4\ne7e5\nping 1\n",
         X + "tellusererror Illegal position\ntellusererror Illegal position\ntellusererror Illegal position\n"
             "tellusererror Illegal position\nIllegal move.\npong 1\n"},
        {"ics_and_name", "xboard\nics -\nname Smith\nics freechess.org\nname Smith\nname\n",
         X + "opponent's name is Smith\nopponent's name is Smith\ntellics say Vexa is playing Smith\n"},
        // The text after "told " is kibitzed with its line end.
        {"told", "xboard\ntold hello there\ntold\n",
         X + "tellics kibitz hello there\n\ntellics draw\ntellics kibitz \ntellics draw\n"},
        {"exit_outside_analysis", "xboard\nexit\n", X + "Error (unknown command): exit\n"},
        // Depth 1 does not see the mate (the reply is left to the quiescence
        // search); depth 2 does and ends the analysis.  The position stays.
        {"analyze_mate_in_one", "xboard\nsetboard " + mate_in_one + "\npost\nanalyze\nexit\nexit\na1a8\n",
         X + "1 205 # 18 a1a7\n2 9999 # 84 a1a8\nError (unknown command): exit\n1-0 {White mates}\n"},
        {"analyze_stalemate", "xboard\nsetboard " + stalemate + "\npost\nanalyze\nexit\nping 4\n",
         X + stalemate_analysis() + "pong 4\n"},
        {"analyze_checkmated", "xboard\nsetboard " + mate_in_one + "\na1a8\npost\nanalyze\nexit\nping 5\n",
         X + "1-0 {White mates}\n1 -10000 # 1\npong 5\n"},
        {"analyze_without_post_is_silent", "xboard\nsetboard " + stalemate + "\nanalyze\nexit\nping 6\n",
         X + "pong 6\n"},
        // The hint is the depth-4 choice; the position is unchanged, so
        // White is still to move.
        {"hint_changes_nothing", "xboard\nnew\nforce\nhint\ne7e5\ne2e4\nsd 1\ngo\n",
         X + "Hint: e2e4\nIllegal move.\nmove d7d5\n"},
        {"hint_without_a_move", "xboard\nsetboard " + mate_in_one + "\na1a8\nhint\nping 5\n",
         X + "1-0 {White mates}\npong 5\n"},
        {"empty_lines_ignored", "xboard\n\n\n   \n\t\nping 2\n", X + "pong 2\n"},
        // 255 characters make the line; the rest up to the line end goes.
        {"long_line_is_cut", "xboard\ntold " + std::string(300, 'y') + "\nping 3\n",
         X + "tellics kibitz " + std::string(250, 'y') + "\ntellics draw\npong 3\n"},
        {"line_of_255_characters", "xboard\ntold " + std::string(250, 'y') + "\nping 3\n",
         X + "tellics kibitz " + std::string(250, 'y') + "\ntellics draw\npong 3\n"},
        {"line_of_254_characters", "xboard\ntold " + std::string(249, 'y') + "\nping 3\n",
         X + "tellics kibitz " + std::string(249, 'y') + "\n\ntellics draw\npong 3\n"},
        {"post_lines", "xboard\nnew\npost\nsd 3\ne2e4\nnopost\nb1c3\n",
         X + "1 0 # 23 d7d5\n2 -35 # 116 d7d5 b1c3\n3 -5 # 1316 d7d5 f1b5 c8d7 b5d3\nmove d7d5\nmove d5d4\n"},
        {"silent_commands",
         "xboard\nnew\nforce\naccepted setboard\nrejected x\ncomputer\nhard\neasy\nrandom\n.\n?\notim 100\n"
         "whispered a\nheardkibitz b\nheardshout c\nheardsshout d\nlevel 40 5 0\nst 1\nsd 2\nxboard\nping 1\n",
         X + "pong 1\n"},
        // The GUI judges dead positions itself: a capture down to bare
        // kings is announced by nobody.
        {"bare_kings_are_not_announced", "xboard\nforce\nsetboard 8/8/8/8/8/2k5/8/2rK4 w - - 0 1\nd1c1\nping 1\n",
         X + "pong 1\n"},
        {"result_stops_the_engine", "xboard\nnew\nresult 1-0 {x}\nsd 1\ne2e4\nping 1\n", X + "pong 1\n"},
        {"unknown_commands_and_illegal_moves", "xboard\nfoo bar\ne2e5\nE2E4\n",
         X + "Error (unknown command): foo\nIllegal move.\nError (unknown command): E2E4\n"},
        {"remove_takes_back_two", "xboard\nforce\ne2e4\ne7e5\ng1f3\nremove\ng1f3\ne7e5\nping 1\n",
         X + "Illegal move.\npong 1\n"},
        // The GUI ends the engine with "quit"; nothing after it runs.
        {"quit_ends_the_driver", "xboard\nquit\nping 1\n", X},
        // Analysis searches, even where the book knows the position.  The
        // end of the input, seen at the first clock check (inside depth 4),
        // ends it and the program.
        {"analysis_ignores_the_book", "xboard\npost\nanalyze\n",
         e2e::BANNER + e2e::PROMPT + "\n" + "1 48 # 21 d2d4\n2 0 # 84 d2d4 d7d5\n3 35 # 800 d2d4 d7d5 b1c3\n",
         e2e::Book::file, "e2e4 e7e5\n"},
        // A line written behind "analyze" ends that search at its first
        // clock check; the analysis then starts again on the new position
        // and the end of the input ends it.
        {"analysis_restarts_after_a_move", "xboard\npost\nanalyze\ne2e4\n",
         X + "1 48 # 21 d2d4\n2 0 # 84 d2d4 d7d5\n3 35 # 800 d2d4 d7d5 b1c3\n" +
             "1 0 # 23 d7d5\n2 -35 # 116 d7d5 b1c3\n"},
        // Eight queens a side and a clock with no time to spare (a budget
        // of 0 ms): the search ends before it has a move, and the engine
        // plays the first legal one instead of falling silent.
        {"no_time_still_moves",
         "xboard\nsetboard rnbqkbnr/pppppppp/8/qqqqqqqq/QQQQQQQQ/8/PPPPPPPP/RNBQKBNR w - -\ntime 10\ngo\n",
         X + "move a4a5\n"},
        // A command written behind "go" that ends the search: no move.
        {"quit_behind_go_gets_no_move", "xboard\nnew\nst 30\ngo\nquit\n", X},
        {"force_behind_go_gets_no_move", "xboard\nnew\nst 30\ngo\nforce\nping 1\n", X + "pong 1\n"},
        // "?" behind "go" plays the move found so far; lines before it run
        // after the move, in order.
        {"move_now_behind_go", "xboard\nnew\nsd 30\ngo\nping 1\n?\nping 2\n", X + "move d2d4\npong 1\npong 2\n"},
    };
}

class XBoardSession : public ::testing::TestWithParam<Session> {};

TEST_P(XBoardSession, WholeOutput) { e2e::check_session(GetParam()); }

INSTANTIATE_TEST_SUITE_P(XBoard, XBoardSession, ::testing::ValuesIn(xboard_sessions()), e2e::SessionName());

// The moves of the lines that consist of `prefix` and a move, in order.
std::vector<std::string> moves_after(const std::string &out, const std::string &prefix)
{
    std::vector<std::string> moves;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, prefix.size(), prefix) == 0 && e2e::is_move(line.substr(prefix.size())))
            moves.push_back(line.substr(prefix.size()));
    return moves;
}

// The same search budget gives the same reply in both front ends.
TEST(XBoardAgreesWithConsole, ReplyToE2e4AtDepth3)
{
    const engine_test::SessionResult xboard = engine_test::run_session("xboard\nnew\nsd 3\ne2e4\n");
    const engine_test::SessionResult console = engine_test::run_session("sd 3\ne2e4\non\n");
    ASSERT_TRUE(engine_test::ran_cleanly(xboard));
    ASSERT_TRUE(engine_test::ran_cleanly(console));
    const std::vector<std::string> xboard_moves = moves_after(xboard.output, "move ");
    ASSERT_EQ(xboard_moves.size(), 1u) << xboard.output;
    EXPECT_EQ(moves_after(console.output, "Computer's move: "), xboard_moves);
}

// "white" after a double push leaves the position a FEN of it describes
// (White to move, no en-passant square): the engine plays the same moves
// from there as the console does from that FEN, and the person's replies
// are legal in both.
TEST(XBoardAgreesWithConsole, WhiteAfterDoublePush)
{
    const engine_test::SessionResult xboard =
        engine_test::run_session("xboard\nforce\ne2e4\nwhite\nsd 2\ngo\nd7d5\nc7c6\nb8d7\n");
    const engine_test::SessionResult console = engine_test::run_session(
        "sb rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1\nsd 2\non\nd7d5\nc7c6\nb8d7\n");
    ASSERT_TRUE(engine_test::ran_cleanly(xboard));
    ASSERT_TRUE(engine_test::ran_cleanly(console));
    EXPECT_EQ(xboard.output.find("Illegal"), std::string::npos) << xboard.output;
    EXPECT_EQ(console.output.find("Illegal"), std::string::npos) << console.output;
    const std::vector<std::string> xboard_moves = moves_after(xboard.output, "move ");
    EXPECT_EQ(xboard_moves.size(), 4u) << xboard.output;
    EXPECT_EQ(moves_after(console.output, "Computer's move: "), xboard_moves);
}

// "time" budgets the next search: a twentieth of the clock.
TEST(XBoardClock, TimeBudgetsTheSearch)
{
    const engine_test::SessionResult run = engine_test::run_session("xboard\nnew\ntime 1000\ne2e4\n");
    ASSERT_TRUE(engine_test::ran_cleanly(run));
    ASSERT_EQ(run.output.substr(0, X.size()), X);
    const std::string reply = run.output.substr(X.size());
    EXPECT_TRUE(reply.size() > 6 && reply.compare(0, 5, "move ") == 0 && reply.back() == '\n' &&
                e2e::is_move(reply.substr(5, reply.size() - 6)))
        << run.output;
    EXPECT_GE(run.elapsed_ms, 500);
    EXPECT_LE(run.elapsed_ms, 1500);
}

// With 0.3 s on the clock, a 12 s increment is capped at the clock less the
// margin (150 ms); without it the budget is 10 ms.
TEST(XBoardClock, IncrementIsCappedByTheClock)
{
    const engine_test::SessionResult with_increment =
        engine_test::run_session("xboard\nlevel 0 5 12\nnew\ntime 30\ne2e4\n");
    const engine_test::SessionResult without = engine_test::run_session("xboard\nnew\ntime 30\ne2e4\n");
    ASSERT_TRUE(engine_test::ran_cleanly(with_increment));
    ASSERT_TRUE(engine_test::ran_cleanly(without));
    EXPECT_EQ(moves_after(with_increment.output, "move ").size(), 1u) << with_increment.output;
    EXPECT_EQ(moves_after(without.output, "move ").size(), 1u) << without.output;
    EXPECT_GE(with_increment.elapsed_ms, 150);
    EXPECT_LE(with_increment.elapsed_ms, 1000);
    EXPECT_LT(without.elapsed_ms, 150);
}

// "level" reaches the budget of the next "time" (its figures are checked
// in xboard_clock_test.cpp): 10 ms of a 0.3 s clock plus the 0.1 s
// increment, which a "level" that cannot be read leaves as it was.
TEST(XBoardClock, LevelIncrementReachesTheNextSearch)
{
    const engine_test::SessionResult run =
        engine_test::run_session("xboard\nlevel 0 0:05 0.1\nlevel 0 x 9\nnew\ntime 30\ne2e4\n");
    ASSERT_TRUE(engine_test::ran_cleanly(run));
    EXPECT_EQ(moves_after(run.output, "move ").size(), 1u) << run.output;
    EXPECT_GE(run.elapsed_ms, 100);
    EXPECT_LE(run.elapsed_ms, 700);
}

// 400 plies of knight moves fill the game, none of which can be dropped.
// Beyond that a move is refused, the engine tells the GUI and stops; "undo"
// gives back a ply and the engine plays it.  Plies 8 to 11 repeat a position for the third time and
// from ply 100 on the fifty-move rule holds.
TEST(XBoardLongGame, FourHundredPliesThenRefusals)
{
    const char *const cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string input = "xboard\nforce\n", expected = X;
    for (int ply = 1; ply <= 400; ply++) {
        input += std::string(cycle[(ply - 1) % 4]) + "\n";
        if (ply >= 8 && ply <= 11)
            expected += "1/2-1/2 {Draw by repetition}\n";
        else if (ply >= 100)
            expected += "1/2-1/2 {Draw by fifty move rule}\n";
    }
    input += "g1f3\ngo\nping 1\nundo\nsd 1\ngo\ng1f3\nping 2\n";
    // The engine's reply at ply 399 is a pawn move, which ends the
    // fifty-move count: no announcement follows it.  The history can now
    // start afresh there, so the game goes on.
    expected += "Illegal move (game too long): g1f3\n"
                "tellusererror Game too long: no room for more moves\n"
                "pong 1\n"
                "move d7d5\n"
                "move b8c6\n"
                "pong 2\n";
    const engine_test::SessionResult run = engine_test::run_session(input);
    ASSERT_TRUE(engine_test::ran_cleanly(run));
    EXPECT_EQ(run.output, expected);
}

}  // namespace
