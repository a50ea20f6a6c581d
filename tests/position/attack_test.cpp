// Attack and check tests, against hand-worked squares and against the
// plain scan that walks out from every piece.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "position/attack.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/verify.h"
#include "support.h"

namespace {

// Joins the squares in ascending index order, as std::set iterates, so equal sets give equal texts
// and a failed EXPECT_EQ prints square names instead of bare numbers.
std::string names(const std::set<int> &squares)
{
    std::string text;
    for (int sq : squares)
        text += std::string(square_names[sq]) + " ";
    return text;
}

}  // namespace

struct AttackCase {
    const char *fen;
    int side;
    std::vector<const char *> attacked;  // every square `side` attacks
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of AttackCase.
void PrintTo(const AttackCase &c, std::ostream *os) { *os << c.fen << (c.side == WHITE ? " / white" : " / black"); }

class AttackSquares : public testing::TestWithParam<AttackCase> {};

// The full set of attacked squares, by both tests; then the same answers
// with a piece of either colour put on each empty target, or the target
// emptied: what stands on the target never matters.
TEST_P(AttackSquares, ExactlyTheseSquares)
{
    const AttackCase &c = GetParam();
    // The attacker is c.side, not the side to move in the text: a lone black pawn with "b" to move
    // is also asked about for WHITE and must give an empty set.
    parse_fen(pos, c.fen);
    std::set<int> expected;
    for (const char *name : c.attacked)
        expected.insert(square_of(name));
    std::set<int> fast, scan;
    for (int sq = 0; sq < 64; sq++) {
        if (is_attacked(pos, sq, c.side))
            fast.insert(sq);
        if (is_attacked_by_scan(pos, sq, c.side))
            scan.insert(sq);
    }
    EXPECT_EQ(names(fast), names(expected)) << c.fen;
    EXPECT_EQ(names(scan), names(expected)) << c.fen;

    // Second pass: alters one square at a time and asks about that same square. A piece on the
    // target stands at the end of a ray and blocks nothing before it, and no piece attacks its own
    // square, so neither adding nor removing it may change the answer.
    for (int sq = 0; sq < 64; sq++) {
        const int colour = pos.square_color[sq], piece = pos.square_piece[sq];
        const bool answer = is_attacked(pos, sq, c.side);
        if (colour == EMPTY) {
            for (int occupant = WHITE; occupant <= BLACK; occupant++) {
                pos.square_color[sq] = occupant;
                pos.square_piece[sq] = KNIGHT;
                // The two arrays are written directly, so each change is followed by
                // sync_board_state before the next question.
                sync_board_state(pos);
                EXPECT_EQ(is_attacked(pos, sq, c.side), answer) << c.fen << " occupied " << square_names[sq];
            }
        } else {
            pos.square_color[sq] = EMPTY;
            pos.square_piece[sq] = EMPTY;
            sync_board_state(pos);
            EXPECT_EQ(is_attacked(pos, sq, c.side), answer) << c.fen << " emptied " << square_names[sq];
        }
        // Restored before the loop moves on: a black pawn left off a7 (index 8) would make b6
        // (index 17) unattacked when its turn comes.
        pos.square_color[sq] = colour;
        pos.square_piece[sq] = piece;
        sync_board_state(pos);
    }
}

// Squares may be listed in any order. With black rooks on a1 and h1, both rays along the rank end
// on the g1 knight, so neither rook guards the other and a1 and h1 are not listed. With a white
// pawn on a4, a4 still counts, as a guarded piece of one's own is attacked too, and b5 comes from
// the pawn.
INSTANTIATE_TEST_SUITE_P(
    Pieces, AttackSquares,
    testing::Values(
        // Pawns attack diagonally forward only, and not round the board edge.
        AttackCase{"8/8/8/8/8/8/P7/8 w - -", WHITE, {"b3"}}, AttackCase{"8/8/8/8/8/8/7P/8 w - -", WHITE, {"g3"}},
        AttackCase{"8/8/8/8/4P3/8/8/8 w - -", WHITE, {"d5", "f5"}}, AttackCase{"8/p7/8/8/8/8/8/8 b - -", BLACK, {"b6"}},
        AttackCase{"8/7p/8/8/8/8/8/8 b - -", BLACK, {"g6"}}, AttackCase{"8/8/8/4p3/8/8/8/8 b - -", BLACK, {"d4", "f4"}},
        // A pawn of the other side is no attacker for this one.
        AttackCase{"8/8/8/4p3/8/8/8/8 b - -", WHITE, {}}, AttackCase{"8/8/8/8/4P3/8/8/8 w - -", BLACK, {}},
        AttackCase{"8/8/8/8/8/8/8/6N1 w - -", WHITE, {"e2", "f3", "h3"}},
        AttackCase{"8/8/8/8/8/8/8/N7 w - -", WHITE, {"b3", "c2"}},
        AttackCase{"8/8/8/8/8/8/8/7K w - -", WHITE, {"g1", "g2", "h2"}},
        // The rook's ray stops at the first piece, whoever it belongs to.
        AttackCase{"8/8/8/8/p7/8/8/R7 w - -", WHITE, {"a2", "a3", "a4", "b1", "c1", "d1", "e1", "f1", "g1", "h1"}},
        AttackCase{
            "8/8/8/8/P7/8/8/R7 w - -", WHITE, {"a2", "a3", "a4", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "b5"}},
        AttackCase{"8/8/8/8/8/8/8/r5Nr b - -", BLACK, {"a2", "a3", "a4", "a5", "a6", "a7", "a8", "b1", "c1", "d1",
                                                       "e1", "f1", "g1", "h2", "h3", "h4", "h5", "h6", "h7", "h8"}},
        AttackCase{"8/8/8/8/8/2n5/8/B7 w - -", WHITE, {"b2", "c3"}},
        AttackCase{"8/8/8/8/8/8/1q6/8 b - -", BLACK, {"a1", "b1", "c1", "a2", "c2", "d2", "e2", "f2",
                                                      "g2", "h2", "a3", "b3", "c3", "b4", "d4", "b5",
                                                      "e5", "b6", "f6", "b7", "g7", "b8", "h8"}}));

TEST(Check, NoKingCountsAsCheck)
{
    // Only Black has a king here. A side without one must answer true, while the other side is
    // judged as usual.
    parse_fen(pos, "4k3/8/8/8/8/8/8/8 w - -");
    EXPECT_TRUE(side_in_check(pos, WHITE));
    EXPECT_FALSE(side_in_check(pos, BLACK));
}

TEST(Check, KingsSideBySideAreBothInCheck)
{
    parse_fen(pos, "8/8/8/8/8/8/8/3Kk3 w - -");
    EXPECT_TRUE(side_in_check(pos, WHITE));
    EXPECT_TRUE(side_in_check(pos, BLACK));
    // With one file between the kings neither reaches the other, so the answers above come from
    // the kings being adjacent.
    parse_fen(pos, "8/8/8/8/8/8/8/3K1k2 w - -");
    EXPECT_FALSE(side_in_check(pos, WHITE));
    EXPECT_FALSE(side_in_check(pos, BLACK));
}

struct CheckCase {
    const char *fen;
    bool white_in_check;
    bool black_in_check;
};

void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.fen; }

class CheckCases : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckCases, KingAttacked)
{
    parse_fen(pos, GetParam().fen);
    EXPECT_EQ(side_in_check(pos, WHITE), GetParam().white_in_check) << GetParam().fen;
    EXPECT_EQ(side_in_check(pos, BLACK), GetParam().black_in_check) << GetParam().fen;
}

// The black pawn on d2 checks the king on e1 diagonally, while the one on e2 stands straight in
// front of it and does not. The knight on c1 cuts off the a1 rook, and a king's own rook or pawn
// gives no check.
INSTANTIATE_TEST_SUITE_P(
    Positions, CheckCases,
    testing::Values(
        CheckCase{"4k3/8/8/8/8/8/8/4K3 w - -", false, false}, CheckCase{"4k3/8/8/8/8/8/3p4/4K3 w - -", true, false},
        CheckCase{"4k3/8/8/8/8/8/4p3/4K3 w - -", false, false}, CheckCase{"4k3/8/8/8/8/8/4P3/4K3 w - -", false, false},
        CheckCase{"4k3/3P4/8/8/8/8/8/4K3 w - -", false, true}, CheckCase{"4k3/8/8/8/8/8/8/r3K3 w - -", true, false},
        CheckCase{"4k3/8/8/8/8/8/8/r1N1K3 w - -", false, false}, CheckCase{"4k3/8/8/8/8/8/8/R3K3 b - -", false, false},
        CheckCase{"4k3/8/8/b7/8/8/8/4K3 w - -", true, false}, CheckCase{"4k3/8/8/8/8/5n2/8/4K3 w - -", true, false},
        CheckCase{"4k3/8/5N2/8/8/8/8/4K3 w - -", false, true}, CheckCase{"4k3/4R3/8/8/8/8/8/4K3 w - -", false, true}));

// The fast test and the plain scan agree on every square for both sides, in
// every suite position and every position one legal move from it.
TEST(Attack, AgreesWithThePlainScanOverTheSuite)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    int positions = 0;
    // A failing ASSERT inside the lambda returns from the lambda alone: that position is not
    // counted, and the loops below go on to the next one.
    auto compare_all = [&](const std::string &where) {
        for (int sq = 0; sq < 64; sq++)
            for (int side = WHITE; side <= BLACK; side++)
                ASSERT_EQ(is_attacked(pos, sq, side), is_attacked_by_scan(pos, sq, side))
                    << where << " square " << square_names[sq] << " side " << side;
        positions++;
    };
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        compare_all(fen);
        for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
            // A refused move is skipped without take_back; an accepted one is taken back below, so
            // that the next entry of the list is again played from the suite position.
            if (!make_move(pos, pos.move_list[i].move))
                continue;
            compare_all(fen + " after move " + std::to_string(i));
            take_back(pos);
        }
    }
    // Guards against loops that ran but compared next to nothing. Each suite position counts once
    // for itself and once for each legal move, so one with 20 legal moves adds 21.
    EXPECT_GT(positions, 128 * 10);
}
