// A legal game longer than the history holds, played through each front
// end with the classic search and loaded from PGN: the engine plays on past
// the 400th half-move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"
#include "position/types.h"

namespace {

// Pawn moves of both sides with 40 plies of knight moves between them:
// 16 x 42 = 672 plies, never more than 42 since the last pawn move.  The
// last knight round brings the knights home.
std::vector<std::string> long_game()
{
    const char *pawns[] = {"a2a3", "a7a6", "a3a4", "a6a5", "b2b3", "b7b6", "b3b4", "b6b5", "c2c3", "c7c6", "c3c4",
                           "c6c5", "d2d3", "d7d6", "d3d4", "d6d5", "e2e3", "e7e6", "e3e4", "e6e5", "h2h3", "h7h6",
                           "h3h4", "h6h5", "g2g3", "g7g6", "g3g4", "g6g5", "a1a2", "a8a7", "a2a1", "a7a8"};
    const char *knights[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<std::string> moves;
    for (int k = 0; k + 1 < 32; k += 2) {
        moves.push_back(pawns[k]);
        moves.push_back(pawns[k + 1]);
        for (int j = 0; j < 40; j++)
            moves.push_back(knights[j % 4]);
    }
    return moves;
}

std::string joined(const std::vector<std::string> &moves, const char *separator)
{
    std::string text;
    for (const std::string &m : moves)
        text += m + separator;
    return text;
}

const char *const FINAL_BOARD = "rnbqkbnr/5p2/8/ppppp1pp/PPPPP1PP/8/5P2/RNBQKBNR w ";

}  // namespace

TEST(PastTheBound, TheClassicSearchPlaysOnInEveryFrontEnd)
{
    const std::vector<std::string> moves = long_game();
    ASSERT_GT(moves.size(), static_cast<size_t>(UNDO_STACK_SIZE) + 60);

    // The console: every move taken, the position the whole game reaches,
    // and the engine's reply.
    const engine_test::SessionResult console =
        engine_test::run_session(joined(moves, "\n") + "fen\nsd 3\non\n", engine_test::classic_search());
    ASSERT_TRUE(engine_test::ran_cleanly(console));
    EXPECT_EQ(console.output.find("too long"), std::string::npos) << console.output;
    EXPECT_NE(console.output.find(FINAL_BOARD), std::string::npos);
    EXPECT_NE(console.output.find("Computer's move: "), std::string::npos);

    // XBoard, the engine moving at the end.
    const engine_test::SessionResult xboard = engine_test::run_session(
        "xboard\nforce\n" + joined(moves, "\n") + "sd 3\ngo\nping 1\n", engine_test::classic_search());
    ASSERT_TRUE(engine_test::ran_cleanly(xboard));
    EXPECT_EQ(xboard.output.find("too long"), std::string::npos) << xboard.output;
    EXPECT_EQ(xboard.output.find("Illegal"), std::string::npos);
    EXPECT_NE(xboard.output.find("\nmove "), std::string::npos) << xboard.output;

    // UCI with the classic search: a move, no refusal.
    const engine_test::SessionResult uci = engine_test::run_session(
        "uci\nposition startpos moves " + joined(moves, " ") + "\ngo depth 3\n", engine_test::classic_search());
    ASSERT_TRUE(engine_test::ran_cleanly(uci));
    EXPECT_EQ(uci.output.find("too long"), std::string::npos) << uci.output;
    EXPECT_EQ(uci.output.find("bestmove 0000"), std::string::npos) << uci.output;
    EXPECT_NE(uci.output.find("bestmove "), std::string::npos) << uci.output;
}

// "load" takes the whole game and keeps what can still be taken back.
TEST(PastTheBound, LoadTakesALongGame)
{
    const std::vector<std::string> moves = long_game();
    engine_test::EngineOptions options = engine_test::classic_search();
    options.files.push_back({"long.pgn", "[Event \"?\"]\n\n" + joined(moves, " ") + "*\n"});
    const engine_test::SessionResult run =
        engine_test::run_session("load long.pgn\nfen\nundo\nundo\nfen\nsd 2\non\n", options);
    ASSERT_TRUE(engine_test::ran_cleanly(run));
    EXPECT_NE(run.output.find("Loaded game 1 of long.pgn (" + std::to_string(moves.size()) + " half-moves)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(FINAL_BOARD), std::string::npos) << run.output;
    // Two plies back: the knights stand on f3 and f6 again.
    EXPECT_NE(run.output.find("rnbqkb1r/5p2/5n2/ppppp1pp/PPPPP1PP/5N2/5P2/RNBQKB1R w "), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Computer's move: "), std::string::npos);
}
