// The tables and set helpers of squareset.h against the mailbox geometry
// they stand for.
#include <gtest/gtest.h>

#include "position/board.h"
#include "position/squareset.h"

namespace {

// The squares reached from sq along one frame offset, walking the mailbox.
SquareSet walk(int sq, int offset, bool slides)
{
    SquareSet set = 0;
    for (int to = step_square(sq, offset); to >= 0; to = slides ? step_square(to, offset) : -1)
        set |= square_bit(to);
    return set;
}

}  // namespace

TEST(SquareSets, TablesMatchTheMailboxSteps)
{
    for (int sq = 0; sq < 64; sq++) {
        SquareSet knight = 0, king = 0;
        for (int k = 0; k < 8; k++) {
            knight |= walk(sq, piece_offsets[KNIGHT][k], false);
            king |= walk(sq, piece_offsets[KING][k], false);
            EXPECT_EQ(ray[k][sq], walk(sq, piece_offsets[QUEEN][k], true)) << sq << " direction " << k;
        }
        EXPECT_EQ(knight_steps[sq], knight) << sq;
        EXPECT_EQ(king_steps[sq], king) << sq;
        for (int piece = BISHOP; piece <= QUEEN; piece++)
            for (int k = 0; k < piece_offset_count[piece]; k++)
                EXPECT_EQ(piece_offsets[QUEEN][piece_directions[piece][k]], piece_offsets[piece][k]);
    }
}

// A pawn of `side` on p takes on t exactly when a pawn of that side on p
// attacks t, and pawns_taking gives the same squares for any set of targets.
TEST(SquareSets, PawnTablesAndPawnsTakingAgree)
{
    for (int side = WHITE; side <= BLACK; side++) {
        for (int t = 0; t < 64; t++) {
            SquareSet from_table = 0;
            for (int p = 0; p < 64; p++)
                if (contains(pawn_captures[side][p], t))
                    from_table |= square_bit(p);
            EXPECT_EQ(pawn_attackers[side][t], from_table) << side << " " << t;
            EXPECT_EQ(pawns_taking(square_bit(t), side), from_table) << side << " " << t;
        }
        // Sets of several targets: the union of their single answers.
        uint64_t seed = 12345;
        for (int trial = 0; trial < 1000; trial++) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const SquareSet targets = seed;
            SquareSet expected = 0;
            for (SquareSet rest = targets; rest;)
                expected |= pawn_attackers[side][pop_lowest_square(rest)];
            EXPECT_EQ(pawns_taking(targets, side), expected);
        }
    }
}
