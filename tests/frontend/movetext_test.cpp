// Coordinate move text: reading it against the moves of ply 0, and writing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "position/board.h"
#include "position/fen.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "support.h"

namespace {

// Two white pawns (one about to promote) and both castlings.
constexpr const char *PARSE_FEN = "k7/4P3/8/8/8/8/4P3/R3K2R w KQ -";

}  // namespace

// One text and what it should be read as. Rows with a nonzero code leave from and to null, so the
// test must return before it uses them; promotion is 0 for a move that does not promote.
struct ParseCase {
    const char *text;
    int code;  // NO_SUCH_MOVE, NOT_A_MOVE, or 0 for a move
    const char *from;
    const char *to;
    int promotion;
};

// The quotes show where the text begins and ends, which matters for rows with nothing or with odd
// characters in them.
void PrintTo(const ParseCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class ParseMove : public testing::TestWithParam<ParseCase> {};

// parse_coordinate_move returns either a refusal code or an index into pos.move_list, and the two
// are told apart here by the code expected.
TEST_P(ParseMove, NamesTheGeneratedMove)
{
    const ParseCase &c = GetParam();
    load_position(PARSE_FEN);
    const int result = parse_coordinate_move(pos, c.text);
    if (c.code != 0) {
        EXPECT_EQ(result, c.code) << c.text;
        return;
    }
    // The moves of ply 0 fill the half-open range from ply_first_move[0] to ply_first_move[1].
    // Both ends are asserted before the index is used.
    ASSERT_GE(result, pos.ply_first_move[0]) << c.text;
    ASSERT_LT(result, pos.ply_first_move[1]) << c.text;
    const Move m = pos.move_list[result].move;
    EXPECT_EQ(move_from(m), square_of(c.from)) << c.text;
    EXPECT_EQ(move_to(m), square_of(c.to)) << c.text;
    EXPECT_EQ(move_promotion(m), c.promotion) << c.text;
    // The flag and the piece are stored separately in the move, so they are checked to agree.
    EXPECT_EQ((move_flags(m) & MOVE_PROMOTION) != 0, c.promotion != 0) << c.text;
}

// A promotion without a letter, or with one that names no promotion piece (x, k), becomes a queen,
// and extra text after an ordinary move is ignored. The shape asks for a small letter from a to h
// and a digit, twice: a9a8 passes that and fails only as NO_SUCH_MOVE, while i2i4 and E2E4 are
// NOT_A_MOVE. Castling is written as the king's own move, e1g1 or e1c1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseMove,
    testing::Values(
        ParseCase{"e7e8", 0, "e7", "e8", QUEEN}, ParseCase{"e7e8q", 0, "e7", "e8", QUEEN},
        ParseCase{"e7e8Q", 0, "e7", "e8", QUEEN}, ParseCase{"e7e8n", 0, "e7", "e8", KNIGHT},
        ParseCase{"e7e8N", 0, "e7", "e8", KNIGHT}, ParseCase{"e7e8b", 0, "e7", "e8", BISHOP},
        ParseCase{"e7e8B", 0, "e7", "e8", BISHOP}, ParseCase{"e7e8r", 0, "e7", "e8", ROOK},
        ParseCase{"e7e8R", 0, "e7", "e8", ROOK}, ParseCase{"e7e8x", 0, "e7", "e8", QUEEN},
        ParseCase{"e7e8k", 0, "e7", "e8", QUEEN}, ParseCase{"e2e4", 0, "e2", "e4", 0},
        ParseCase{"e2e3", 0, "e2", "e3", 0}, ParseCase{"e2e4junk", 0, "e2", "e4", 0},
        ParseCase{"e2e4n", 0, "e2", "e4", 0}, ParseCase{"e1g1", 0, "e1", "g1", 0}, ParseCase{"e1c1", 0, "e1", "c1", 0},
        ParseCase{"a1d1", 0, "a1", "d1", 0},
        // Shaped like a move, but not one of the generated moves.
        ParseCase{"e2e5", NO_SUCH_MOVE, nullptr, nullptr, 0}, ParseCase{"e7e6", NO_SUCH_MOVE, nullptr, nullptr, 0},
        ParseCase{"a8a7", NO_SUCH_MOVE, nullptr, nullptr, 0}, ParseCase{"a9a8", NO_SUCH_MOVE, nullptr, nullptr, 0},
        ParseCase{"a0a1", NO_SUCH_MOVE, nullptr, nullptr, 0}, ParseCase{"e2e0", NO_SUCH_MOVE, nullptr, nullptr, 0},
        // Not shaped like a move.
        ParseCase{"E2E4", NOT_A_MOVE, nullptr, nullptr, 0}, ParseCase{"e2", NOT_A_MOVE, nullptr, nullptr, 0},
        ParseCase{"e2e", NOT_A_MOVE, nullptr, nullptr, 0}, ParseCase{"", NOT_A_MOVE, nullptr, nullptr, 0},
        ParseCase{"hello", NOT_A_MOVE, nullptr, nullptr, 0}, ParseCase{"1234", NOT_A_MOVE, nullptr, nullptr, 0},
        ParseCase{"i2i4", NOT_A_MOVE, nullptr, nullptr, 0}, ParseCase{"e2-e4", NOT_A_MOVE, nullptr, nullptr, 0}));

// The FEN ends after the board, so no side is to move and no moves are there to match. The
// well-formed e2e4 is then NO_SUCH_MOVE, not NOT_A_MOVE.
TEST(ParseMove, NoMovesWithoutASide)
{
    load_position("k7/4P3/8/8/8/8/4P3/R3K2R");
    EXPECT_EQ(parse_coordinate_move(pos, "e2e4"), NO_SUCH_MOVE);
}

TEST(ParseMove, BlackPromotion)
{
    // The pawn on g2 can promote by taking the rook on h1 or by stepping to g1, so the texts cover
    // both ways.
    load_position("4k3/8/8/8/8/8/6p1/4K2R b - -");
    for (const char *text : {"g2h1n", "g2h1b", "g2h1r", "g2h1q", "g2g1N", "g2g1"}) {
        const int i = parse_coordinate_move(pos, text);
        ASSERT_GE(i, 0) << text;
        // The first four characters must name the squares of the move found; the promotion letter
        // is left out here and checked below.
        EXPECT_EQ(std::string(square_names[move_from(pos.move_list[i].move)]) +
                      square_names[move_to(pos.move_list[i].move)],
                  std::string(text, 4));
        // For g2g1 the fifth character is the terminating zero, which falls through to QUEEN.
        const int expected = text[4] == 'n' || text[4] == 'N' ? KNIGHT
                             : text[4] == 'b'                 ? BISHOP
                             : text[4] == 'r'                 ? ROOK
                                                              : QUEEN;
        EXPECT_EQ(move_promotion(pos.move_list[i].move), expected) << text;
    }
}

// Squares are numbered row by row from a8 = 0 to h1 = 63. So 52 is 6 x 8 + 4, the fifth file of
// the seventh row from the top, which is e2, and 36 is e4.
struct FormatCase {
    int from, to, promotion, flags;
    const char *text;
};

void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.text; }

class FormatMove : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatMove, CoordinateText)
{
    const FormatCase &c = GetParam();
    // The move is packed from its parts and not generated, so no position has to be loaded.
    EXPECT_STREQ(format_move(make_move_value(c.from, c.to, c.promotion, c.flags)).text, c.text);
}

// The rows include both ends of the numbering, 0 and 63, in either direction. Flags leave no trace
// in the text: a capture has no x, and only a promotion adds a letter, small for both sides.
INSTANTIATE_TEST_SUITE_P(Moves, FormatMove,
                         testing::Values(FormatCase{52, 36, 0, MOVE_PAWN | MOVE_PAWN_DOUBLE, "e2e4"},
                                         FormatCase{0, 63, 0, MOVE_CAPTURE, "a8h1"}, FormatCase{63, 0, 0, 0, "h1a8"},
                                         FormatCase{60, 62, 0, MOVE_CASTLE, "e1g1"},
                                         FormatCase{12, 4, ROOK, MOVE_PAWN | MOVE_PROMOTION, "e7e8r"},
                                         FormatCase{12, 4, KNIGHT, MOVE_PAWN | MOVE_PROMOTION, "e7e8n"},
                                         FormatCase{12, 4, BISHOP, MOVE_PAWN | MOVE_PROMOTION, "e7e8b"},
                                         FormatCase{11, 4, QUEEN, MOVE_PAWN | MOVE_PROMOTION | MOVE_CAPTURE, "d7e8q"},
                                         FormatCase{54, 63, QUEEN, MOVE_PAWN | MOVE_PROMOTION | MOVE_CAPTURE,
                                                    "g2h1q"}));

// Each call's text is its own: two moves written in one expression both
// come out whole, the longer text first and last, so that neither a shared
// buffer nor a promotion letter left behind would go unseen.
TEST(FormatMove, TwoTextsInOneExpressionStayApart)
{
    const Move promotion = make_move_value(12, 4, ROOK, MOVE_PAWN | MOVE_PROMOTION);
    const Move push = make_move_value(52, 36, 0, MOVE_PAWN | MOVE_PAWN_DOUBLE);
    char line[16];
    // The order in which the arguments are evaluated is not fixed by the language, so the two
    // moves are also tried the other way round below.
    snprintf(line, sizeof line, "%s %s", format_move(promotion).text, format_move(push).text);
    EXPECT_STREQ(line, "e7e8r e2e4");
    snprintf(line, sizeof line, "%s %s", format_move(push).text, format_move(promotion).text);
    EXPECT_STREQ(line, "e2e4 e7e8r");
    // The leading std::string makes each + a concatenation. The push is formatted twice, around
    // the longer text.
    EXPECT_EQ(std::string(format_move(push).text) + "-" + format_move(promotion).text + "-" + format_move(push).text,
              "e2e4-e7e8r-e2e4");
}

// Every generated move of every suite position, written and read back,
// names itself.
TEST(MoveText, EveryGeneratedMoveRoundTrips)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    // Stops here if the suite is missing; otherwise the loop would have nothing to go through.
    ASSERT_TRUE(suite.good());
    int moves = 0;
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
            const std::string text = format_move(pos.move_list[i].move).text;
            // Comparing indices and not just squares means that no two moves of a position may
            // share a text: the four promotions on one square must be told apart by their letters.
            EXPECT_EQ(parse_coordinate_move(pos, text.c_str()), i) << fen << " " << text;
            moves++;
        }
    }
    // Guards against a suite that was read only in part: more than 1280 moves must have gone
    // through the loop.
    EXPECT_GT(moves, 128 * 10);
}
