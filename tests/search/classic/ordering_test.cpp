#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "search/classic/ordering.h"
#include "search/search.h"
#include "support.h"

namespace {

ClassicSearch tables;

// Distinct stand-in moves for slots of the move list.
Move token(int i) { return make_move_value(i, i + 1, 0, 0); }

}  // namespace

// pick_next_move brings the best score of slots slot..end-1 into slot; on
// equal scores the entry nearest the slot wins, and the entry that was in
// the slot takes the chosen one's place.
TEST(Ordering, PickNextMoveTakesTheBestAndTheNearestOfEqualBest)
{
    struct PickCase {
        std::vector<int> scores;
        int slot;
        int chosen;  // index whose entry must end up in the slot
        const char *why;
    };
    const PickCase cases[] = {
        {{5, 9, 3, 9, 1}, 0, 1, "two equal top scores: the nearer"},
        {{4, 4, 4}, 0, 0, "all equal: the slot keeps its entry"},
        {{0, 7, 7, 2}, 1, 1, "tie at the slot itself"},
        {{1, 2, 8, 8}, 1, 2, "tie after the slot"},
        {{50, 1, 2, 3}, 1, 3, "entries before the slot are not considered"},
        {{0, 0, 0}, 0, 0, "zero scores"},
        {{INT_MAX, INT_MAX}, 0, 0, "the highest score there is"},
        {{3, 1000040, 1000040, 10000003}, 0, 3, "previous line's move above promotions"},
    };
    for (const PickCase &c : cases) {
        const int end = static_cast<int>(c.scores.size());
        for (int i = 0; i < end; i++)
            pos.move_list[i] = {token(i), c.scores[i]};
        pick_next_move(pos, c.slot, end);
        EXPECT_EQ(pos.move_list[c.slot].move, token(c.chosen)) << c.why;
        EXPECT_EQ(pos.move_list[c.slot].order_score, c.scores[c.chosen]) << c.why;
        if (c.chosen != c.slot) {
            EXPECT_EQ(pos.move_list[c.chosen].move, token(c.slot)) << c.why;
            EXPECT_EQ(pos.move_list[c.chosen].order_score, c.scores[c.slot]) << c.why;
        }
        for (int i = 0; i < end; i++) {
            if (i != c.slot && i != c.chosen) {
                EXPECT_EQ(pos.move_list[i].move, token(i)) << c.why << ": slot " << i << " moved";
            }
        }
    }
}

// Picking slot after slot sorts the segment, equal scores in list order.
TEST(Ordering, RepeatedPicksGiveAStableOrderForEqualScores)
{
    const int scores[] = {2, 7, 2, 7, 5, 2};
    for (int i = 0; i < 6; i++)
        pos.move_list[i] = {token(i), scores[i]};
    for (int i = 0; i < 6; i++)
        pick_next_move(pos, i, 6);
    const int expected[] = {1, 3, 4, 0, 2, 5};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(pos.move_list[i].move, token(expected[i])) << "slot " << i;
}

// A capped credit with the previous line's bonus on top must still fit.
static_assert(HISTORY_SCORE_CAP == INT_MAX - PV_MOVE_BONUS);

TEST(Ordering, HistoryCreditSaturatesAtTheCap)
{
    struct CreditCase {
        int start;
        int depth;
        int expected;
    };
    const CreditCase cases[] = {
        {0, 3, 3},
        {100, 7, 107},
        {HISTORY_SCORE_CAP - 10, 3, HISTORY_SCORE_CAP - 7},
        {HISTORY_SCORE_CAP - 5, 5, HISTORY_SCORE_CAP},
        {HISTORY_SCORE_CAP - 3, 5, HISTORY_SCORE_CAP},
        {HISTORY_SCORE_CAP - 1, 96, HISTORY_SCORE_CAP},
        {HISTORY_SCORE_CAP, 1, HISTORY_SCORE_CAP},
        {HISTORY_SCORE_CAP, INT_MAX, HISTORY_SCORE_CAP},
    };
    for (const CreditCase &c : cases) {
        tables.history_score[12][28] = c.start;
        credit_history(tables, 12, 28, c.depth);
        EXPECT_EQ(tables.history_score[12][28], c.expected) << "credit " << c.start << " + depth " << c.depth;
    }
    // Other entries are left alone.
    tables.history_score[12][29] = 0;
    credit_history(tables, 12, 28, 1);
    EXPECT_EQ(tables.history_score[12][29], 0);
    clear_search_tables(tables);
    EXPECT_EQ(tables.history_score[12][28], 0);
}

// A quiet move's ordering score is its history credit; with the credit at
// the cap and the previous line's bonus on top, the sum is exactly INT_MAX.
TEST(Ordering, CappedCreditPlusPreviousLineBonusFitsAnInt)
{
    clear_search_tables(tables);
    tables.history_score[52][36] = HISTORY_SCORE_CAP;  // e2e4
    load_position(START_FEN);
    generate_scored_moves(pos, tables);
    const Move e2e4 = make_move_value(52, 36, 0, MOVE_PAWN | MOVE_PAWN_DOUBLE);
    int at = -1;
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++)
        if (pos.move_list[i].move == e2e4)
            at = i;
    ASSERT_GE(at, 0);
    EXPECT_EQ(pos.move_list[at].order_score, HISTORY_SCORE_CAP);

    tables.pv_line[0][0] = e2e4;
    tables.follow_previous_line = true;
    boost_pv_move(pos, tables, 0);
    EXPECT_TRUE(tables.follow_previous_line);
    EXPECT_EQ(pos.move_list[at].order_score, INT_MAX);
    pick_next_move(pos, pos.ply_first_move[0], pos.ply_first_move[1]);
    EXPECT_EQ(pos.move_list[pos.ply_first_move[0]].move, e2e4);

    // A previous-line move the node does not have ends the following.
    tables.pv_line[0][0] = make_move_value(52, 28, 0, MOVE_PAWN);  // e2e5: not a move here
    boost_pv_move(pos, tables, 0);
    EXPECT_FALSE(tables.follow_previous_line);
    clear_search_tables(tables);
}
