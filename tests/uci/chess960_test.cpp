// Chess960 over UCI: the UCI_Chess960 option, castling as the king taking
// its rook in both directions, "go perft", and the classic search's refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"
#include "position/movetext.h"
#include "position/perft.h"
#include "support.h"

using engine_test::classic_search;
using engine_test::run_session;
using engine_test::SessionResult;

namespace {

// King on b1 and b8, rooks in the corners: both castlings open to both sides.
const char *const OPEN_FEN = "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1";

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0, nl;
    while ((nl = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// The lines of a "go perft" answer: those from the first "MOVE: COUNT"
// line to "Nodes searched".
std::vector<std::string> perft_lines(const std::string &output)
{
    std::vector<std::string> found;
    bool in = false;
    for (const std::string &l : lines_of(output)) {
        in = in || (l.size() > 6 && l[4] == ':' && l.find("info") != 0);
        if (in)
            found.push_back(l);
        if (l.rfind("Nodes searched", 0) == 0)
            break;
    }
    return found;
}

// The word after "bestmove" on the session's last bestmove line.
std::string best_move(const std::string &output)
{
    const size_t at = output.rfind("bestmove ");
    if (at == std::string::npos)
        return "";
    const size_t end = output.find_first_of(" \n", at + 9);
    return output.substr(at + 9, end - at - 9);
}

// Plays the moves on the in-process position, Chess960 rules and text.
void replay(const char *fen, const std::vector<const char *> &moves)
{
    pos.chess960 = true;
    load_position(fen);
    for (const char *m : moves) {
        const int index = parse_coordinate_move(pos, m);
        ASSERT_GE(index, 0) << m;
        ASSERT_TRUE(play(m)) << m;
    }
}

}  // namespace

// Each test leaves the engine's position in standard chess again.
class UciChess960 : public testing::Test {
protected:
    void TearDown() override { pos.chess960 = false; }
};

// A game's castlings sent as the king taking its rook, the counts of "go
// perft" with their castlings written the same way, and the engine's move
// legal under the same rules.
TEST_F(UciChess960, CastlingBothWaysAndPerft)
{
    const std::string input = std::string("uci\nsetoption name UCI_Chess960 value true\nisready\n") + "position fen " +
                              OPEN_FEN + " moves b1h1 b8a8\n" + "go perft 2\n" + "position fen " + OPEN_FEN +
                              " moves b1h1\n" + "go perft 1\n" + "position fen " + OPEN_FEN +
                              " moves b1h1 b8a8 e2e4\ngo depth 6\nisready\nquit\n";
    const SessionResult r = run_session(input);
    ASSERT_TRUE(engine_test::ran_cleanly(r)) << r.output;
    EXPECT_EQ(r.output.find("info string"), std::string::npos) << r.output;

    // After White's O-O and Black's O-O-O: king g1, rook f1; king c8, rook d8.
    replay(OPEN_FEN, {"b1h1", "b8a8"});
    const std::vector<std::string> lines = perft_lines(r.output);
    ASSERT_GE(lines.size(), 3u) << r.output;
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), "Nodes searched: " + std::to_string(perft(pos, 2)));
    int legal = 0;
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++)
        legal += is_legal_root_move(pos.move_list[i].move);
    EXPECT_EQ(static_cast<int>(lines.size()) - 2, legal);

    // Black's castlings after White's: b8h8 and b8a8 among the counts.
    const std::string second = r.output.substr(r.output.find("Nodes searched"));
    EXPECT_NE(second.find("\nb8h8: 1\n"), std::string::npos) << second;
    EXPECT_NE(second.find("\nb8a8: 1\n"), std::string::npos) << second;

    replay(OPEN_FEN, {"b1h1", "b8a8", "e2e4"});
    const std::string best = best_move(r.output);
    const int index = parse_coordinate_move(pos, best.c_str());
    ASSERT_GE(index, 0) << best;
    EXPECT_TRUE(is_legal_root_move(pos.move_list[index].move)) << best;
    EXPECT_EQ(best, format_move(pos.move_list[index].move, true).text);
}

// Without UCI_Chess960 castling is written as the king's move, and read
// either way.
TEST_F(UciChess960, StandardChessWritesTheKingsMove)
{
    const SessionResult r = run_session("uci\nposition startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5\n"
                                        "go perft 1\nposition startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1h1\n"
                                        "go perft 1\nquit\n");
    ASSERT_TRUE(engine_test::ran_cleanly(r)) << r.output;
    EXPECT_NE(r.output.find("\ne1g1: 1\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("e1h1"), std::string::npos) << r.output;
    // e1h1 was taken as the castling: Black's king may castle in reply.
    EXPECT_NE(r.output.find("\ne8g8: 1\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("illegal"), std::string::npos) << r.output;
}

// The classic search refuses Chess960 whichever comes first, and says so.
TEST_F(UciChess960, ClassicSearchPlaysOnlyStandardChess)
{
    const SessionResult classic_first =
        run_session("uci\nsetoption name UCI_Chess960 value true\nposition fen rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1\n"
                    "go perft 1\nquit\n",
                    classic_search());
    ASSERT_TRUE(engine_test::ran_cleanly(classic_first));
    EXPECT_NE(classic_first.output.find("info string UCI_Chess960: the classic search plays only standard chess"),
              std::string::npos)
        << classic_first.output;
    // The Shredder-FEN's letters name the castlings all the same, and the
    // castling is written as it stands.
    EXPECT_NE(classic_first.output.find("\nb1h1: 1\n"), std::string::npos) << classic_first.output;

    const SessionResult modern_first =
        run_session("uci\nsetoption name UCI_Chess960 value true\nsetoption name Search value classic\n"
                    "position fen rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1\ngo perft 1\nquit\n");
    ASSERT_TRUE(engine_test::ran_cleanly(modern_first));
    EXPECT_NE(modern_first.output.find("info string Search: the classic search plays only standard chess"),
              std::string::npos)
        << modern_first.output;
    EXPECT_NE(modern_first.output.find("\nb1h1: 1\n"), std::string::npos) << modern_first.output;
}

// A perft depth the tables cannot hold, and none at all.
TEST_F(UciChess960, GoPerftRefusesWhatItCannotCount)
{
    const SessionResult r = run_session("uci\nposition startpos\ngo perft 31\ngo perft\ngo perft 0\nquit\n");
    ASSERT_TRUE(engine_test::ran_cleanly(r));
    EXPECT_NE(r.output.find("info string perft depth 31 too large\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("info string go perft needs a depth\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\n\nNodes searched: 1\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("bestmove"), std::string::npos) << r.output;
}
