// Which FEN texts set up a position that can occur in a game, and what is
// said about those that cannot.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "position/verify.h"

namespace {

struct OccurCase {
    const char *fen;
    const char *reason;  // nullptr: the position can occur
};

}  // namespace

TEST(FenCanOccur, EachFaultIsNamed)
{
    const OccurCase cases[] = {
        // Taken: the full form, the clocks or more left out, an en-passant
        // square no pawn can use, text after the counters.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", nullptr},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", nullptr},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", nullptr},
        {"4k3/8/8/8/8/8/8/4K3 w", nullptr},
        {"4k3/8/8/8/8/8/8/4K3 b - - 12 40 ; comment", nullptr},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", nullptr},
        // The board.
        {"", "no board field"},
        {" 4k3/8/8/8/8/8/8/4K3 w - -", "blanks before the board field"},
        {"4k3/8/8/8/8/8/8 w - -", "the board field is not eight ranks of eight squares"},
        {"4k3/8/8/8/8/8/8/4K3/8 w - -", "the board field is not eight ranks of eight squares"},
        {"4k4/8/8/8/8/8/8/4K3 w - -", "the board field is not eight ranks of eight squares"},
        {"4k2/8/8/8/8/8/8/4K3 w - -", "the board field is not eight ranks of eight squares"},
        {"4k3/8/8/8/8/8/8/4X3 w - -", "an unknown letter in the board field"},
        {"8/8/8/8/8/8/8/8 w - -", "not one king a side"},
        {"kkkkkkkk/kkkkkkkk/8/8/8/8/8/4K3 w - -", "not one king a side"},
        {"4k3/8/8/8/8/8/8/8 w - -", "not one king a side"},
        {"P3k3/8/8/8/8/8/8/4K3 w - -", "a pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/p3K3 w - -", "a pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/P3K3 w - -", "a pawn on the first or last rank"},
        // The side to move.
        {"4k3/8/8/8/8/8/8/4K3", "no side to move"},
        {"4k3/8/8/8/8/8/8/4K3 x - -", "no side to move"},
        {"4k3/8/8/8/8/8/8/4K3 wb - -", "no side to move"},
        {"4k3/8/8/8/8/8/8/4K3 w - - garbage", "a move counter that is no number"},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 x", "a move counter that is no number"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - -", "the side not to move is in check"},
        // Castling: letters, and rights only where king and rook stand.
        {"4k3/8/8/8/8/8/8/4K3 w x -", "an unknown letter in the castling field"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq1 -", "an unknown letter in the castling field"},
        {"r3k2r/8/8/8/8/8/8/R3K1R1 w K -", "castling rights without their king and rook"},
        {"r3k2r/8/8/8/8/8/8/R4K1R w Q -", "castling rights without their king and rook"},
        {"1r2k2r/8/8/8/8/8/8/R3K2R w q -", "castling rights without their king and rook"},
        // En passant: the square behind a pawn that has just made its
        // double step, on the rank the side to move can capture towards.
        {"4k3/8/8/8/4P3/8/8/4K3 b - e4", "a bad en-passant square"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e6", "a bad en-passant square"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - z3", "a bad en-passant square"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - d3", "an en-passant square with no pawn that has just moved two squares"},
        {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3", "an en-passant square with no pawn that has just moved two squares"},
        {"4k3/8/8/8/4P3/8/4N3/4K3 b - e3", "an en-passant square with no pawn that has just moved two squares"},
        {"4k3/8/8/4p3/8/8/8/4K3 w - e6", nullptr},
        {"4k3/8/8/4p3/8/8/8/4K3 b - e6", "a bad en-passant square"},
    };
    for (const OccurCase &c : cases) {
        const char *reason = "untouched";
        const bool ok = fen_position_can_occur(c.fen, false, &reason);
        EXPECT_EQ(ok, c.reason == nullptr) << c.fen;
        EXPECT_STREQ(reason, c.reason) << c.fen;
    }
}

// In Chess960 the castling letters name the outermost rook on the king's
// side or the queen's, so a right that standard chess refuses may stand,
// and the published Chess960 start positions with all rights can occur.
TEST(FenCanOccur, ChessNineSixtyReadsItsOwnCastlingLetters)
{
    const char *reason = "untouched";
    EXPECT_FALSE(fen_position_can_occur("r3k2r/8/8/8/8/8/8/R3K1R1 w K -", false, &reason));
    EXPECT_TRUE(fen_position_can_occur("r3k2r/8/8/8/8/8/8/R3K1R1 w K -", true, &reason)) << reason;
    EXPECT_TRUE(
        fen_position_can_occur("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true, &reason))
        << reason;
    EXPECT_TRUE(fen_position_can_occur("nrbbqknr/pppppppp/8/8/8/8/PPPPPPPP/NRBBQKNR w KQkq - 0 1", true, &reason))
        << reason;
}

// Every position of the perft suite can occur.
TEST(FenCanOccur, PerftSuiteIsTaken)
{
    std::ifstream in(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(in);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        const std::string fen = line.substr(0, line.find(';'));
        const char *reason = nullptr;
        EXPECT_TRUE(fen_position_can_occur(fen.c_str(), false, &reason)) << fen << ": " << reason;
        count++;
    }
    EXPECT_EQ(count, 128);
}
