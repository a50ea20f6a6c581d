// The modern search asks whether a quiet move gives check before it makes
// it; the answer must be the one making the move gives.
#include <gtest/gtest.h>

#include <fstream>

#include "position/attack.h"
#include "position/fen.h"
#include "position/givescheck.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "support.h"

namespace {

struct Tally {
    long long quiet_moves = 0, checks = 0, wrong = 0;
};

// Every quiet move (castling aside) of every position up to `depth` plies
// from here, the test's answer against the made move's.
void walk(Position &p, int depth, Tally &tally)
{
    generate_moves(p);
    const int first = p.ply_first_move[p.search_ply], end = p.ply_first_move[p.search_ply + 1];
    for (int i = first; i < end; i++) {
        const Move m = p.move_list[i].move;
        const bool quiet = !(move_flags(m) & (MOVE_CAPTURE | MOVE_PROMOTION | MOVE_EN_PASSANT | MOVE_CASTLE));
        const bool predicted = quiet && quiet_move_gives_check(p, m);
        if (!make_move(p, m))
            continue;
        if (quiet) {
            const bool made = side_in_check(p, p.side_to_move);
            tally.quiet_moves++;
            tally.checks += made;
            if (predicted != made) {
                tally.wrong++;
                ADD_FAILURE() << "move " << format_move(m).text << " gives check: " << made;
            }
        }
        if (depth > 1)
            walk(p, depth - 1, tally);
        take_back(p);
    }
}

TEST(QuietMoveGivesCheck, AgreesWithTheMadeMoveOverThePerftSuite)
{
    std::ifstream suite(std::string(VEXA_TEST_DATA) + "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    static Position p;
    Tally tally;
    for (const std::string &fen : suite_fens(suite)) {
        SCOPED_TRACE(fen);
        set_position(p, fen.c_str());
        p.search_ply = 0;
        walk(p, 3, tally);
    }
    EXPECT_EQ(tally.wrong, 0);
    // Direct and discovered checks both come up many times.
    EXPECT_GT(tally.quiet_moves, 100000);
    EXPECT_GT(tally.checks, 1000);
}

// Each way a quiet move checks, and moves that only look as if they do.
TEST(QuietMoveGivesCheck, DirectDiscoveredAndBlocked)
{
    struct Case {
        const char *fen;
        const char *move;
        bool check;
    } cases[] = {
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "d2d3", false},
        {"4k3/8/8/8/8/8/5P2/4K3 w - - 0 1", "f2f4", false},
        {"4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6d7", true},  // pawn
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "f1g3", false},
        {"4k3/8/8/5N2/8/8/8/4K3 w - - 0 1", "f5d6", true},  // knight
        {"4k3/8/8/8/8/8/8/1B2K3 w - - 0 1", "b1a2", false},
        {"4k3/8/8/8/8/8/8/1B2K3 w - - 0 1", "b1g6", true},     // bishop
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", true},      // rook along the rank
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1h5", true},      // queen
        {"4k3/4p3/8/8/8/8/8/3QK3 w - - 0 1", "d1e2", false},   // blocked by a pawn
        {"4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4c5", true},   // discovered by the knight
        {"4k3/8/8/8/8/8/4P3/4R1K1 w - - 0 1", "e2e4", false},  // the pawn stays on the file
        {"4k3/8/8/8/8/2B5/3P4/6K1 w - - 0 1", "d2d4", false},  // opens a diagonal that misses the king
        {"8/8/7k/8/8/8/3P4/2B1K3 w - - 0 1", "d2d3", true},    // opens the bishop's diagonal to it
        {"7k/8/8/8/3B4/8/8/Q5K1 w - - 0 1", "d4e5", true},     // the bishop uncovers the queen
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1d1", false},     // the king's move reveals nothing
        {"4r3/8/8/8/8/8/4n3/4K3 b - - 0 1", "e2c3", true},     // Black: discovered
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        load_position(c.fen);
        const Move m = find_root_move(c.move);
        ASSERT_NE(m, 0) << c.move;
        EXPECT_EQ(quiet_move_gives_check(pos, m), c.check) << c.move;
    }
}

}  // namespace
