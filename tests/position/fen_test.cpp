// Reading and writing FEN text: the lenient reader, the repairs that
// set_position makes, and the six-field line write_fen writes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "position/board.h"
#include "position/fen.h"
#include "position/verify.h"
#include "support.h"

namespace {

// The position as write_fen writes it.
std::string written_fen()
{
    char line[FEN_TEXT_SIZE];
    write_fen(pos, line);
    return line;
}

bool board_is_empty()
{
    for (int sq = 0; sq < 64; sq++)
        if (pos.square_color[sq] != EMPTY || pos.square_piece[sq] != EMPTY)
            return false;
    return true;
}

}  // namespace

struct PrintCase {
    const char *fen;
    const char *expected;
};

void PrintTo(const PrintCase &c, std::ostream *os) { *os << c.fen; }

class FenPrint : public testing::TestWithParam<PrintCase> {};

TEST_P(FenPrint, WritesSixFields)
{
    load_position(GetParam().fen);
    EXPECT_EQ(written_fen(), GetParam().expected) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, FenPrint,
    testing::Values(PrintCase{START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
                    // The clock and move number of the text are not read: a new game
                    // starts at 0 1.
                    PrintCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 37 60",
                              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
                    // A rank with a piece between empty runs, and wholly empty ranks.
                    PrintCase{"4k3/8/8/3P4/8/8/8/4K3 w - -", "4k3/8/8/3P4/8/8/8/4K3 w - - 0 1"},
                    PrintCase{"7k/8/8/8/8/8/8/K7 b - -", "7k/8/8/8/8/8/8/K7 b - - 0 1"},
                    PrintCase{"r3k2r/8/8/8/8/8/8/R3K2R w Qk -", "r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1"},
                    // Castling letters come out in the order KQkq whatever the text had.
                    PrintCase{"r3k2r/8/8/8/8/8/8/R3K2R w qkQK -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
                    // No side field: side -1 is written as "b".
                    PrintCase{"8/8/8/8/8/8/8/K6k", "8/8/8/8/8/8/8/K6k b - - 0 1"},
                    PrintCase{"", "8/8/8/8/8/8/8/8 b - - 0 1"}));

TEST(FenPrint, AfterE2E4)
{
    load_position(START_FEN);
    ASSERT_TRUE(play("e2e4"));
    EXPECT_EQ(written_fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

TEST(FenPrint, MoveNumberCountsFullMoves)
{
    load_position(START_FEN);
    const char *shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int ply = 0; ply < 21; ply++)
        ASSERT_TRUE(play(shuffle[ply % 4])) << "ply " << ply;
    EXPECT_EQ(pos.game_ply, 21);
    EXPECT_EQ(written_fen(), "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 21 11");
}

// Every position of the perft suite reads and writes back unchanged (the
// clock fields aside, which a new game resets).
TEST(FenPrint, SuitePositionsRoundTrip)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    int positions = 0;
    for (std::string fen : suite_fens(suite)) {
        // The first four fields.
        size_t end = 0;
        for (int field = 0; field < 4; field++)
            end = fen.find(' ', end + (field ? 1 : 0));
        fen = fen.substr(0, end);
        load_position(fen.c_str());
        EXPECT_EQ(written_fen(), fen + " 0 1");
        positions++;
    }
    EXPECT_EQ(positions, 128);
}

struct ReadCase {
    const char *fen;
    int side;
    int rights;
    int ep;
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.fen; }

class FenRead : public testing::TestWithParam<ReadCase> {};

// The raw reader, before set_position repairs anything.
TEST_P(FenRead, LenientFields)
{
    const ReadCase &c = GetParam();
    parse_fen(pos, c.fen);
    EXPECT_EQ(pos.side_to_move, c.side) << c.fen;
    EXPECT_EQ(pos.side_waiting, c.side == -1 ? -1 : c.side ^ 1) << c.fen;
    EXPECT_EQ(pos.castle_rights, c.rights) << c.fen;
    EXPECT_EQ(pos.ep_square, c.ep) << c.fen;
}

INSTANTIATE_TEST_SUITE_P(Fields, FenRead,
                         testing::Values(ReadCase{"8/8/8/8/8/8/8/K6k b - -", BLACK, 0, NO_SQUARE},
                                         ReadCase{"8/8/8/8/8/8/8/K6k w - -", WHITE, 0, NO_SQUARE},
                                         ReadCase{"8/8/8/8/8/8/8/K6k", -1, 0, NO_SQUARE},
                                         ReadCase{"8/8/8/8/8/8/8/K6k wb - -", BLACK, 0, NO_SQUARE},
                                         ReadCase{"4k3/8/8/8/8/8/8/4K3 w KQkq -", WHITE, 15, NO_SQUARE},
                                         ReadCase{"4k3/8/8/8/8/8/8/4K3 w qkQK -", WHITE, 15, NO_SQUARE},
                                         ReadCase{"4k3/8/8/8/8/8/8/4K3 w KKQ -", WHITE, 3, NO_SQUARE},
                                         ReadCase{"4k3/8/8/8/8/8/8/4K3 w K-Q -", WHITE, 3, NO_SQUARE},
                                         ReadCase{"4k3/8/8/8/8/8/8/4K3 w k -", WHITE, CASTLE_BLACK_KING, NO_SQUARE},
                                         ReadCase{"4k3/8/8/8/8/8/8/4K3 x KQ a", -1, 0, NO_SQUARE},
                                         // The reader takes any square; set_position judges it.
                                         ReadCase{"4k3/8/8/8/8/8/8/4K3 w - e3", WHITE, 0, 44},
                                         ReadCase{"4k3/8/8/8/8/8/8/4K3 w - a6", WHITE, 0, 16},
                                         // Two rank digits add up: e3 then 3 more is past the board.
                                         ReadCase{"4k3/8/8/8/8/8/8/4K3 w - e33", WHITE, 0, NO_SQUARE}));

TEST(FenRead, BoardLettersLandOnTheirSquares)
{
    parse_fen(pos, "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6");
    EXPECT_EQ(pos.square_color[square_of("a8")], BLACK);
    EXPECT_EQ(pos.square_piece[square_of("a8")], ROOK);
    EXPECT_EQ(pos.square_piece[square_of("e8")], KING);
    EXPECT_EQ(pos.square_color[square_of("d5")], BLACK);
    EXPECT_EQ(pos.square_piece[square_of("d5")], PAWN);
    EXPECT_EQ(pos.square_color[square_of("e5")], WHITE);
    EXPECT_EQ(pos.square_piece[square_of("e5")], PAWN);
    EXPECT_EQ(pos.square_color[square_of("h1")], WHITE);
    EXPECT_EQ(pos.square_piece[square_of("h1")], ROOK);
    EXPECT_EQ(pos.square_color[square_of("b1")], EMPTY);
    EXPECT_EQ(pos.square_piece[square_of("b1")], EMPTY);
    EXPECT_EQ(pos.ep_square, square_of("d6"));
}

TEST(FenRead, LeadingSpaceGivesAnEmptyBoard)
{
    load_position(" rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_TRUE(board_is_empty());
    EXPECT_EQ(pos.side_to_move, -1);
    EXPECT_EQ(pos.castle_rights, 0);
    EXPECT_EQ(pos.ep_square, NO_SQUARE);
    EXPECT_EQ(pos.ply_first_move[1], pos.ply_first_move[0]) << "no side, no moves";
}

TEST(FenRead, SquaresPastH1AreIgnored)
{
    // Nine ranks: the ninth must not be written anywhere.
    load_position("8/8/8/8/8/8/8/8/KKKKKKKK w - -");
    EXPECT_TRUE(board_is_empty());
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.castle_rights, 0);
    EXPECT_EQ(pos.ep_square, NO_SQUARE);
    const char *why = nullptr;
    EXPECT_TRUE(position_is_consistent(pos, &why)) << why;

    load_position("4k3/8/8/8/8/8/8/4K3/QQQQQQQQ/RRRRRRRR b - -");
    EXPECT_EQ(written_fen(), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");

    // Digits that run past the end are clamped too.
    load_position("4k3/8/8/8/8/8/8/4K38888Q w - -");
    EXPECT_EQ(written_fen(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
}

TEST(FenRead, PawnsOnTheirLastRankAreDropped)
{
    // White pawn on the eighth and black pawn on the first go; the squares
    // after them are still counted.  The other way round they stay.
    load_position("Pk6/8/8/8/8/8/8/6Kp w - -");
    EXPECT_EQ(written_fen(), "1k6/8/8/8/8/8/8/6K1 w - - 0 1");
    load_position("pk6/8/8/8/8/8/8/6KP w - -");
    EXPECT_EQ(written_fen(), "pk6/8/8/8/8/8/8/6KP w - - 0 1");
}

struct EpCase {
    const char *fen;
    int expected;
};

void PrintTo(const EpCase &c, std::ostream *os) { *os << c.fen; }

class FenEnPassant : public testing::TestWithParam<EpCase> {};

TEST_P(FenEnPassant, KeptOnlyWhenAPawnJustPassedOverIt)
{
    load_position(GetParam().fen);
    EXPECT_EQ(pos.ep_square, GetParam().expected) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(
    Squares, FenEnPassant,
    testing::Values(EpCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 44},
                    EpCase{"rnbqkbnr/ppp1pppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq d6", 19},
                    EpCase{"4k3/8/8/pP6/8/8/8/4K3 w - a6", 16}, EpCase{"4k3/8/8/8/6Pp/8/8/4K3 b - g3", 46},
                    // Not on the rank the side to move can capture on.
                    EpCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e1", NO_SQUARE},
                    EpCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6", NO_SQUARE},
                    EpCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3", NO_SQUARE},
                    EpCase{"rnbqkbnr/ppp1pppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR b KQkq d6", NO_SQUARE},
                    // No pawn in front of it.
                    EpCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPP1PPP/RNBQKBNR b KQkq e3", NO_SQUARE},
                    // The piece in front is not a pawn, or not the mover's opponent's.
                    EpCase{"rnbqkbnr/pppppppp/8/8/4N3/8/PPPP1PPP/RNBQKB1R b KQkq e3", NO_SQUARE},
                    EpCase{"rnbqkbnr/pppp1ppp/8/8/4p3/8/PPPP1PPP/RNBQKBNR b KQkq e3", NO_SQUARE},
                    // The square itself, or the pawn's start square, is occupied.
                    EpCase{"rnbqkbnr/pppppppp/8/8/4P3/4N3/PPPP1PPP/RNBQKB1R b KQkq e3", NO_SQUARE},
                    EpCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPPPPPP/RNBQKBNR b KQkq e3", NO_SQUARE},
                    // The same with White to move.
                    EpCase{"rnbqkbnr/ppp1pppp/3n4/3p4/8/8/PPPPPPPP/RNBQKB1R w KQkq d6", NO_SQUARE},
                    EpCase{"rnbqkbnr/pppppppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq d6", NO_SQUARE},
                    EpCase{"rnbqkbnr/ppp1pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq d6", NO_SQUARE},
                    EpCase{"rnbqkbnr/ppp1pppp/8/3P4/8/8/PPP1PPPP/RNBQKBNR w KQkq d6", NO_SQUARE},
                    EpCase{"rnbqkbnr/ppp1pppp/8/3b4/8/8/PPPPPPPP/RN1QKBNR w KQkq d6", NO_SQUARE},
                    // No side to move.
                    EpCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", NO_SQUARE},
                    // Out of range: "e33" reads as 84.
                    EpCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e33", NO_SQUARE}));

struct RightsCase {
    const char *fen;
    int expected;
};

void PrintTo(const RightsCase &c, std::ostream *os) { *os << c.fen; }

class FenCastlingRights : public testing::TestWithParam<RightsCase> {};

TEST_P(FenCastlingRights, DroppedWithoutKingAndRookAtHome)
{
    load_position(GetParam().fen);
    EXPECT_EQ(pos.castle_rights, GetParam().expected) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(Rights, FenCastlingRights,
                         testing::Values(RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 15},
                                         RightsCase{"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", 12},
                                         RightsCase{"r3k2r/8/8/8/8/8/8/R3K3 w KQkq -", 14},
                                         RightsCase{"r3k2r/8/8/8/8/8/8/4K2R w KQkq -", 13},
                                         RightsCase{"r4k1r/8/8/8/8/8/8/R3K2R w KQkq -", 3},
                                         RightsCase{"r3k3/8/8/8/8/8/8/R3K2R w KQkq -", 11},
                                         RightsCase{"4k2r/8/8/8/8/8/8/R3K2R w KQkq -", 7},
                                         // A piece of the wrong colour or kind on the corner.
                                         RightsCase{"r3k2r/8/8/8/8/8/8/R3K2r w KQkq -", 14},
                                         RightsCase{"r3k2r/8/8/8/8/8/8/R3K2N w KQkq -", 14},
                                         RightsCase{"R3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 7},
                                         RightsCase{"r3K2r/8/8/8/8/8/8/R3k2R w KQkq -", 0},
                                         // The same letters the raw reader takes as 15.
                                         RightsCase{"4k3/8/8/8/8/8/8/4K3 w KQkq -", 0},
                                         // Only what the text grants survives.
                                         RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", 9}));
