// The same search over both protocols: for a position and a depth, the UCI
// "info depth" lines carry the XBoard "post" lines' node counts and lines,
// the score converted (centipawns of a 90-point pawn, or mate in moves),
// and "bestmove" names the move XBoard plays.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

using engine_test::run_session;
using engine_test::SessionResult;

namespace {

// Both parsers reduce one session's output to a list of these, one per completed depth, and the
// test compares the two lists index by index. Scores are held as UCI text, so the XBoard side is
// converted while parsing and the UCI side is kept as printed. Elapsed time is left out because it
// differs from run to run.
struct Iteration {
    int depth;
    std::string score;  // in UCI terms: "cp X" or "mate N"
    long long nodes;
    std::string pv;
};

std::string uci_score(int engine_score)
{
    // Scores beyond 9000 either way are mates, counted in plies from 10000 and rounded up to
    // moves: 9999 gives (1 + 1) / 2 = "mate 1", 9997 gives "mate 2", -9998 gives "mate -1", and
    // -10000, already mated, gives "mate 0". Exactly 9000 is still "cp 10000".
    if (engine_score > 9000 || engine_score < -9000) {
        const int magnitude = engine_score < 0 ? -engine_score : engine_score;
        const int moves = (10000 - magnitude + 1) / 2;
        return "mate " + std::to_string(engine_score < 0 ? -moves : moves);
    }
    // Multiplying first keeps the precision; the division then truncates toward zero, so 45
    // becomes "cp 50" and -35 becomes "cp -38".
    return "cp " + std::to_string(engine_score * 100 / 90);
}

// XBoard post lines: "depth score centiseconds nodes move...".
std::vector<Iteration> xboard_iterations(const std::string &output, std::string &move)
{
    std::vector<Iteration> result;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("move ", 0) == 0) {
            move = line.substr(5);
            continue;
        }
        std::istringstream fields(line);
        Iteration it;
        int score;
        long long centiseconds;
        // Lines that do not begin with four numbers, such as the "feature" replies, fail here and
        // are skipped.
        if (!(fields >> it.depth >> score >> centiseconds >> it.nodes))
            continue;
        it.score = uci_score(score);
        std::string m;
        // Rejoining the words with single blanks keeps differences in spacing out of the
        // comparison. A line without moves leaves pv empty.
        while (fields >> m)
            it.pv += (it.pv.empty() ? "" : " ") + m;
        result.push_back(it);
    }
    return result;
}

// UCI lines: "info depth D score (cp|mate) X nodes N time T nps R [pv ...]".
std::vector<Iteration> uci_iterations(const std::vector<std::string> &lines, std::string &move)
{
    std::vector<Iteration> result;
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "bestmove") {
            // Only the first word after "bestmove" is taken.
            fields >> move;
            continue;
        }
        std::string depth_key, score_key, kind, nodes_key, time_key, nps_key, pv_key;
        Iteration it;
        int value;
        long long ms, nps;
        // The keywords are read as arbitrary words, so a line with the right shape but a wrong
        // keyword still gets through to the check below instead of being silently dropped.
        if (word != "info" || !(fields >> depth_key >> it.depth >> score_key >> kind >> value >> nodes_key >>
                                it.nodes >> time_key >> ms >> nps_key >> nps))
            continue;
        EXPECT_EQ(depth_key + score_key + nodes_key + time_key + nps_key, "depthscorenodestimenps") << line;
        it.score = kind + " " + std::to_string(value);
        if (fields >> pv_key) {
            EXPECT_EQ(pv_key, "pv") << line;
            std::string m;
            while (fields >> m)
                it.pv += (it.pv.empty() ? "" : " ") + m;
        }
        result.push_back(it);
    }
    return result;
}

}  // namespace

TEST(UciXboardEquivalence, SameNodesScoresLinesAndMove)
{
    struct Case {
        const char *fen;
        const char *moves;  // coordinate moves after the FEN, blank-separated
        int depth;
        const char *why;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "", 5, "start position"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4 e7e5 g1f3 b8c6", 5, "moves after a FEN"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "", 4, "castling both ways"},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "", 7, "rook endgame"},
        {"rnbqkb1r/ppp1pppp/3P1n2/8/8/8/PPPP1PPP/RNBQKBNR b KQkq -", "", 5, "black to move"},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", "", 4, "mate in one for the side to move"},
        {"k7/8/1K6/8/8/8/8/7R b - -", "", 4, "mated in one"},
        {"8/4P1k1/8/8/8/8/8/4K3 w - -", "", 5, "promotion"},
    };
    for (const Case &c : cases) {
        std::string xboard_moves, uci_moves;
        std::istringstream list(c.moves);
        std::string m;
        // XBoard takes each move on its own line, UCI as one list: "e2e4 e7e5" becomes
        // "e2e4\ne7e5\n" and " e2e4 e7e5".
        while (list >> m) {
            xboard_moves += m + "\n";
            uci_moves += " " + m;
        }
        const std::string depth = std::to_string(c.depth);
        // "force" comes before the moves so that the engine does not answer them itself; "go" then
        // starts the one search being compared.
        const SessionResult xb = run_session("xboard\nprotover 2\npost\nsd " + depth + "\nforce\nsetboard " + c.fen +
                                             "\n" + xboard_moves + "go\n");
        const SessionResult uci =
            run_session("uci\nposition fen " + std::string(c.fen) + (uci_moves.empty() ? "" : " moves" + uci_moves) +
                            "\ngo depth " + depth + "\n",
                        engine_test::classic_search());
        EXPECT_EQ(xb.exit_status, 0) << c.why;
        EXPECT_EQ(uci.exit_status, 0) << c.why;
        std::string xboard_move, uci_move;
        const std::vector<Iteration> a = xboard_iterations(xb.output, xboard_move);
        const std::vector<Iteration> b = uci_iterations(uci.lines, uci_move);
        // Two empty lists would agree with each other, and a.back() below needs an element.
        ASSERT_FALSE(a.empty()) << c.why << "\n" << xb.output;
        // The loop indexes b by the positions of a, so a difference in length has to stop the test
        // here.
        ASSERT_EQ(a.size(), b.size()) << c.why << "\n" << xb.output << "\n" << uci.output;
        for (size_t i = 0; i < a.size(); i++) {
            EXPECT_EQ(a[i].depth, b[i].depth) << c.why;
            EXPECT_EQ(a[i].score, b[i].score) << c.why << " depth " << a[i].depth;
            EXPECT_EQ(a[i].nodes, b[i].nodes) << c.why << " depth " << a[i].depth;
            EXPECT_EQ(a[i].pv, b[i].pv) << c.why << " depth " << a[i].depth;
        }
        EXPECT_EQ(xboard_move, uci_move) << c.why;
        // The move played must also open the deepest line. For a line of one move, find returns
        // npos and substr takes it whole.
        EXPECT_EQ(uci_move, a.back().pv.substr(0, a.back().pv.find(' '))) << c.why;
    }
}
