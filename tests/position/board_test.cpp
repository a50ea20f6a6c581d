// The board model: the 10x12 frame, the mirror, the packed move and the
// state a move leaves behind (en-passant square, castling rights).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/verify.h"
#include "support.h"

namespace {

// The squares one step of `piece` away from `from` on the empty frame,
// sorted.
std::vector<int> steps_from(int from, int piece)
{
    // Border squares come back from step_square as negative values and are dropped. Sorting makes
    // the result independent of the order of the offsets table.
    std::vector<int> squares;
    for (int k = 0; k < piece_offset_count[piece]; k++) {
        const int to = step_square(from, piece_offsets[piece][k]);
        if (to >= 0)
            squares.push_back(to);
    }
    std::sort(squares.begin(), squares.end());
    return squares;
}

// Searches the moves generated for the current ply, from its ply_first_move entry up to but not
// including the next ply's, so the list must have been generated first. The promotion piece is
// compared too, since promotions share their two squares. The result 0 can mean "not found"
// because as a move it would go from a8 to a8.
Move find_move(int from, int to, int promotion)
{
    for (int i = pos.ply_first_move[pos.search_ply]; i < pos.ply_first_move[pos.search_ply + 1]; i++) {
        const Move m = pos.move_list[i].move;
        if (move_from(m) == from && move_to(m) == to && move_promotion(m) == promotion)
            return m;
    }
    return 0;
}

}  // namespace

// The frame tables are constants: every square maps into the frame and
// back, and everything else in the frame is border.
constexpr bool frame_tables_agree()
{
    int inside = 0;
    // a8 maps to 21, e4 (index 36, row 4, file 4) to 65 and h1 to 98. The first comparison has to
    // come first: it proves the frame index in range before the second uses it.
    for (int sq = 0; sq < 64; sq++)
        if (board64_to_120[sq] != 21 + 10 * row_of(sq) + file_of(sq) || board120_to_64[board64_to_120[sq]] != sq)
            return false;
    for (int i = 0; i < 120; i++) {
        // Two border rows above and below catch a knight's two-rank jump: the extreme steps, 21
        // back from a8 and 21 on from h1, land on 0 and 119, still inside the table. One column on
        // each side is enough, because a step two files past the edge wraps onto the border column
        // of the neighbouring row: from h8 (28), 12 on is 40.
        const bool border = i < 21 || i > 98 || i % 10 == 0 || i % 10 == 9;
        if ((board120_to_64[i] < 0) != border)
            return false;
        inside += board120_to_64[i] >= 0;
    }
    return inside == 64;
}
// Checked at compile time, so a wrong table entry stops the build.
static_assert(frame_tables_agree());

// The mirror keeps the file, reflects the rank, and undoes itself.
constexpr bool mirror_reflects_ranks()
{
    // For example e1 (60, row 7) must give e8 (4, row 0).
    for (int sq = 0; sq < 64; sq++) {
        const int m = mirror_square(sq);
        if (file_of(m) != file_of(sq) || row_of(m) != 7 - row_of(sq) || mirror_square(m) != sq)
            return false;
    }
    return true;
}
static_assert(mirror_reflects_ranks());

TEST(BoardFrame, SquareNamesFollowTheNumbering)
{
    for (int sq = 0; sq < 64; sq++) {
        const std::string name = square_names[sq];
        ASSERT_EQ(name.size(), 2u);
        EXPECT_EQ(square_of(name.c_str()), sq) << name;
    }
    // The loop would accept any numbering on which the names and square_of agree; these three pin
    // the orientation, with a8 first and h1 last.
    EXPECT_STREQ(square_names[0], "a8");
    EXPECT_STREQ(square_names[60], "e1");
    EXPECT_STREQ(square_names[63], "h1");
}

struct StepCase {
    const char *from;
    int piece;
    std::vector<const char *> expected;
};

void PrintTo(const StepCase &c, std::ostream *os) { *os << piece_letters[c.piece] << " on " << c.from; }

class BoardSteps : public testing::TestWithParam<StepCase> {};

TEST_P(BoardSteps, StepsStayOnTheBoard)
{
    const StepCase &c = GetParam();
    std::vector<int> expected;
    for (const char *name : c.expected)
        expected.push_back(square_of(name));
    std::sort(expected.begin(), expected.end());
    // Both sides are sorted vectors, not sets, so a step produced twice fails as well.
    EXPECT_EQ(steps_from(square_of(c.from), c.piece), expected) << c.from << " piece " << c.piece;
}

// Sliders show just their first step in each direction: the bishop on h4 gives g5 and g3, although
// its diagonals run on.
INSTANTIATE_TEST_SUITE_P(Corners, BoardSteps,
                         testing::Values(StepCase{"a1", KNIGHT, {"b3", "c2"}}, StepCase{"h1", KING, {"g1", "g2", "h2"}},
                                         StepCase{"h8", KNIGHT, {"f7", "g6"}}, StepCase{"a8", KING, {"b8", "a7", "b7"}},
                                         StepCase{"b2", KNIGHT, {"a4", "c4", "d3", "d1"}},
                                         StepCase{"e4", KNIGHT, {"d6", "f6", "c5", "g5", "c3", "g3", "d2", "f2"}},
                                         StepCase{"h4", BISHOP, {"g5", "g3"}},
                                         StepCase{"a5", ROOK, {"a6", "a4", "b5"}}));

struct PackingCase {
    const char *fen;
    const char *from;
    const char *to;
    int promotion;
    int from_index;
    int to_index;
    int flags;
};

void PrintTo(const PackingCase &c, std::ostream *os)
{
    *os << c.fen << " " << c.from << c.to << "=" << piece_letters[c.promotion];
}

class MovePacking : public testing::TestWithParam<PackingCase> {};

// The generator produces the expected packed value, and the value unpacks
// into the same four fields.
TEST_P(MovePacking, GeneratedMoveHasTheExpectedFields)
{
    const PackingCase &c = GetParam();
    // Leaves the generated moves that find_move searches below.
    load_position(c.fen);
    const Move expected = make_move_value(c.from_index, c.to_index, c.promotion, c.flags);
    EXPECT_EQ(move_from(expected), c.from_index);
    EXPECT_EQ(move_to(expected), c.to_index);
    EXPECT_EQ(move_promotion(expected), c.promotion);
    EXPECT_EQ(move_flags(expected), c.flags);
    // Spells out the layout: from in the lowest eight bits, then to, promotion and flags, each
    // eight bits higher. For g1f3 that is 62 + 45 * 256 = 11582, with no promotion and no flags.
    EXPECT_EQ(expected, c.from_index | c.to_index << 8 | c.promotion << 16 | c.flags << 24);
    EXPECT_EQ(find_move(square_of(c.from), square_of(c.to), c.promotion), expected);
}

// Castling is packed as the king's own step, e1 to g1. In an en-passant capture the target is the
// empty square passed over, e3 (44), not the captured pawn's square.
INSTANTIATE_TEST_SUITE_P(Moves, MovePacking,
                         testing::Values(PackingCase{"4r2k/3P4/8/8/8/8/8/K7 w - -", "d7", "e8", QUEEN, 11, 4, 49},
                                         PackingCase{"4r2k/3P4/8/8/8/8/8/K7 w - -", "d7", "d8", KNIGHT, 11, 3, 48},
                                         PackingCase{START_FEN, "e2", "e4", 0, 52, 36, MOVE_PAWN | MOVE_PAWN_DOUBLE},
                                         PackingCase{START_FEN, "g1", "f3", 0, 62, 45, 0},
                                         PackingCase{"4k3/8/8/8/8/8/8/4K2R w K -", "e1", "g1", 0, 60, 62, MOVE_CASTLE},
                                         PackingCase{"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "d4", "e3", 0, 35, 44,
                                                     MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN},
                                         PackingCase{"4k3/8/8/8/8/8/p7/1R2K3 b - -", "a2", "b1", ROOK, 48, 57, 49}));

TEST(MovePacking, ExtremeFieldValuesRoundTrip)
{
    const Move m = make_move_value(63, 63, QUEEN, 63);
    EXPECT_EQ(move_from(m), 63);
    EXPECT_EQ(move_to(m), 63);
    EXPECT_EQ(move_promotion(m), QUEEN);
    EXPECT_EQ(move_flags(m), 63);
    // Flags of 63 shifted by 24 reach bit 29, so the sign bit stays clear and a packed move cannot
    // turn negative.
    EXPECT_GT(m, 0);
}

struct DoublePushCase {
    const char *fen;
    const char *move;
    int ep;
};

void PrintTo(const DoublePushCase &c, std::ostream *os) { *os << c.fen << " " << c.move; }

class DoublePushSquare : public testing::TestWithParam<DoublePushCase> {};

TEST_P(DoublePushSquare, RecordsThePassedSquare)
{
    const DoublePushCase &c = GetParam();
    load_position(c.fen);
    // The text holds two square names in a row, so the second starts two characters in.
    const Move m = find_move(square_of(c.move), square_of(c.move + 2), 0);
    ASSERT_NE(m, 0) << c.move;
    ASSERT_TRUE(make_move(pos, m));
    EXPECT_EQ(pos.ep_square, c.ep) << c.move;
    const char *why = nullptr;
    EXPECT_TRUE(position_is_consistent(pos, &why)) << why;
}

// The recorded square lies midway between the two: e2e4 goes from 52 to 36 and gives 44, e7e5 from
// 12 to 28 gives 20. It is set even when no enemy pawn stands ready to capture, as after e2e4 from
// the start.
INSTANTIATE_TEST_SUITE_P(
    Pushes, DoublePushSquare,
    testing::Values(DoublePushCase{START_FEN, "e2e4", 44},
                    DoublePushCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "e7e5", 20},
                    DoublePushCase{START_FEN, "a2a4", 40}, DoublePushCase{START_FEN, "h2h4", 47},
                    DoublePushCase{START_FEN, "e2e3", NO_SQUARE}, DoublePushCase{START_FEN, "g1f3", NO_SQUARE}));

TEST(BoardRights, RookCapturingOnH8ClearsOnlyBlacksKingSide)
{
    load_position("r3k2r/8/8/7R/8/8/8/R3K2R w KQkq -");
    // All four rights must be present first, or the final comparison could not show that just one
    // was lost.
    ASSERT_EQ(pos.castle_rights, 15);
    const Move m = find_move(square_of("h5"), square_of("h8"), 0);
    ASSERT_NE(m, 0);
    ASSERT_TRUE(make_move(pos, m));
    // The right goes because of the square captured on; neither Black's king nor the rook itself
    // has moved. White's rights stay, since the capturing rook came from h5 and not from a home
    // corner.
    EXPECT_EQ(pos.castle_rights, CASTLE_WHITE_KING | CASTLE_WHITE_QUEEN | CASTLE_BLACK_QUEEN);
}
