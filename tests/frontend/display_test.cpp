// The board diagram, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "frontend/display.h"
#include "position/fen.h"
#include "support.h"

// Loads a position, captures what show_board prints and compares the whole text, so a changed
// blank or line end fails as surely as a wrong piece. Each DiagramCase pairs a FEN with its full
// diagram: an empty line, the ranks from 8 down to 1, an empty line, the file letters and a last
// empty line. GoogleTest hands the cases one by one to the single test body.
struct DiagramCase {
    const char *fen;
    const char *expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DiagramCase. Without it a case would be shown as raw bytes; the FEN alone is enough to name it.
void PrintTo(const DiagramCase &c, std::ostream *os) { *os << c.fen; }

class ShowBoard : public testing::TestWithParam<DiagramCase> {};

TEST_P(ShowBoard, ExactText)
{
    // show_board takes no argument and draws the shared position, so the load has to come first.
    load_position(GetParam().fen);
    // printed_by returns a std::string, so this compares characters and not pointers.
    EXPECT_EQ(printed_by(show_board), GetParam().expected) << GetParam().fen;
}

// The second case has four different letters in the corners (r, k, K, R), so a board turned round
// or mirrored would show at once. Its rank field 3p4 means three empty squares, a black pawn and
// four empty squares, which puts the p under d in the line of rank 4. Upper case stands for White,
// lower case for Black, as in the FEN.
INSTANTIATE_TEST_SUITE_P(Positions, ShowBoard,
                         testing::Values(DiagramCase{START_FEN, "\n"
                                                                "8  r n b q k b n r\n"
                                                                "7  p p p p p p p p\n"
                                                                "6  . . . . . . . .\n"
                                                                "5  . . . . . . . .\n"
                                                                "4  . . . . . . . .\n"
                                                                "3  . . . . . . . .\n"
                                                                "2  P P P P P P P P\n"
                                                                "1  R N B Q K B N R\n"
                                                                "\n"
                                                                "   a b c d e f g h\n"
                                                                "\n"},
                                         // Always from White's side, whoever is to move; corners
                                         // and single squares in their places.
                                         DiagramCase{"r6k/1P6/8/8/3p4/8/8/K6R b - -", "\n"
                                                                                      "8  r . . . . . . k\n"
                                                                                      "7  . P . . . . . .\n"
                                                                                      "6  . . . . . . . .\n"
                                                                                      "5  . . . . . . . .\n"
                                                                                      "4  . . . p . . . .\n"
                                                                                      "3  . . . . . . . .\n"
                                                                                      "2  . . . . . . . .\n"
                                                                                      "1  K . . . . . . R\n"
                                                                                      "\n"
                                                                                      "   a b c d e f g h\n"
                                                                                      "\n"},
                                         DiagramCase{"", "\n"
                                                         "8  . . . . . . . .\n"
                                                         "7  . . . . . . . .\n"
                                                         "6  . . . . . . . .\n"
                                                         "5  . . . . . . . .\n"
                                                         "4  . . . . . . . .\n"
                                                         "3  . . . . . . . .\n"
                                                         "2  . . . . . . . .\n"
                                                         "1  . . . . . . . .\n"
                                                         "\n"
                                                         "   a b c d e f g h\n"
                                                         "\n"}));
