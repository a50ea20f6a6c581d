// The modern search's transposition table through its own functions: what
// goes in comes out, only for its own key, whole or not at all; mate scores
// keep their distance across plies; the replacement rule and the fill count
// follow the search's generation.
#include "search/modern/ttable.h"
#include "support.h"

namespace {

struct Table {
    TranspositionTable t;
    Table() { EXPECT_TRUE(allocate_table(t, 1)); }
    ~Table() { free_table(t); }
    // A key of the given slot, told apart from the others of that slot by `tag`.
    uint64_t key(uint64_t slot, uint64_t tag) const { return (tag << 40) ^ (tag << 20) ^ slot; }
};

const Move some_move = make_move_value(12, 28, 0, MOVE_PAWN | MOVE_PAWN_DOUBLE);
const Move other_move = make_move_value(62, 45, 0, 0);

TEST(ModernTable, GivesBackWhatWasStored)
{
    Table table;
    EXPECT_EQ(table.t.mask + 1, 65536u);
    struct Case {
        Move move;
        int score, depth, bound;
    } cases[] = {
        {some_move, 35, 7, BOUND_EXACT},
        {other_move, -35, 1, BOUND_UPPER},
        {some_move, 32000, 0, BOUND_LOWER},
        {0, -32000, -1, BOUND_UPPER},
        {make_move_value(8, 0, QUEEN, MOVE_PAWN | MOVE_PROMOTION | MOVE_CAPTURE), MATE_SCORE - 3, 90, BOUND_EXACT},
        {other_move, -MATE_SCORE + 4, 127, BOUND_LOWER},
    };
    // The generation shares the word: every value of it leaves the rest be.
    uint64_t slot = 5;
    for (uint8_t generation : {0, 1, 42, 63}) {
        table.t.generation = generation;
        for (const Case &c : cases) {
            const uint64_t key = table.key(slot++, 77);
            store_table(table.t, key, c.move, c.score, c.depth, c.bound);
            TableEntry e{};
            ASSERT_TRUE(probe_table(table.t, key, e)) << c.score;
            EXPECT_EQ(e.move, c.move);
            EXPECT_EQ(e.score, c.score);
            EXPECT_EQ(e.depth, c.depth);
            EXPECT_EQ(e.bound, c.bound) << "generation " << int(generation);
        }
    }
}

TEST(ModernTable, DepthsOutsideTheFieldAreClamped)
{
    Table table;
    const int depths[][2] = {{-5, -1}, {-1, -1}, {0, 0}, {126, 126}, {127, 127}, {128, 127}, {200, 127}};
    for (const auto &d : depths) {
        const uint64_t key = table.key(9, 3);
        store_table(table.t, key, some_move, 10, d[0], BOUND_EXACT);
        TableEntry e{};
        ASSERT_TRUE(probe_table(table.t, key, e));
        EXPECT_EQ(e.depth, d[1]) << "stored at " << d[0];
        EXPECT_EQ(e.score, 10);
        EXPECT_EQ(e.bound, BOUND_EXACT);
    }
}

TEST(ModernTable, AnswersOnlyItsOwnKeyAndOnlyWholeEntries)
{
    Table table;
    // An empty table answers nothing, key 0 included.
    for (const uint64_t key : {uint64_t{0}, uint64_t{1}, table.key(1, 1)}) {
        TableEntry e{};
        EXPECT_FALSE(probe_table(table.t, key, e)) << key;
    }
    const uint64_t a = table.key(100, 1), b = table.key(100, 2);
    ASSERT_EQ(a & table.t.mask, b & table.t.mask);
    store_table(table.t, a, some_move, 50, 4, BOUND_LOWER);
    TableEntry e{};
    EXPECT_TRUE(probe_table(table.t, a, e));
    EXPECT_FALSE(probe_table(table.t, b, e)) << "another key of the same slot";
    // An entry of b, equally deep, takes the slot.
    store_table(table.t, b, other_move, -20, 4, BOUND_UPPER);
    EXPECT_FALSE(probe_table(table.t, a, e));
    ASSERT_TRUE(probe_table(table.t, b, e));
    EXPECT_EQ(e.move, other_move);
    EXPECT_EQ(e.score, -20);

    // A slot whose two words come from two writers is passed over, for
    // either key.
    const uint64_t c = table.key(101, 1), d = table.key(101, 2);
    store_table(table.t, c, some_move, 70, 6, BOUND_EXACT);
    const uint64_t c_check = table.t.slots[101].check.load();
    store_table(table.t, d, other_move, -70, 6, BOUND_EXACT);
    table.t.slots[101].check.store(c_check);
    EXPECT_FALSE(probe_table(table.t, c, e));
    EXPECT_FALSE(probe_table(table.t, d, e));
}

TEST(ModernTable, KeepsTheMoveWhenAnEntryWithoutOneReplacesItsOwnPosition)
{
    Table table;
    const uint64_t a = table.key(7, 1), b = table.key(7, 2);
    store_table(table.t, a, some_move, 10, 3, BOUND_LOWER);
    store_table(table.t, a, 0, -10, 5, BOUND_UPPER);
    TableEntry e{};
    ASSERT_TRUE(probe_table(table.t, a, e));
    EXPECT_EQ(e.move, some_move);
    EXPECT_EQ(e.score, -10);
    EXPECT_EQ(e.depth, 5);
    EXPECT_EQ(e.bound, BOUND_UPPER);
    // Another position in the slot does not inherit it.
    store_table(table.t, b, 0, 0, 6, BOUND_UPPER);
    ASSERT_TRUE(probe_table(table.t, b, e));
    EXPECT_EQ(e.move, 0);
}

TEST(ModernTable, ADeeperEntryOfThisSearchSurvivesAnOlderOneDoesNot)
{
    Table table;
    table.t.generation = 5;
    const uint64_t deep = table.key(300, 1), other = table.key(300, 2);
    TableEntry e{};
    store_table(table.t, deep, some_move, 40, 10, BOUND_LOWER);
    // Shallower by more than two plies, with a bound: the deep one stays.
    store_table(table.t, other, other_move, 1, 7, BOUND_LOWER);
    EXPECT_TRUE(probe_table(table.t, deep, e));
    EXPECT_FALSE(probe_table(table.t, other, e));
    store_table(table.t, other, other_move, 1, 1, BOUND_UPPER);
    EXPECT_TRUE(probe_table(table.t, deep, e));
    // Within two plies, or exact, the newcomer takes the slot.
    store_table(table.t, other, other_move, 1, 8, BOUND_LOWER);
    EXPECT_TRUE(probe_table(table.t, other, e));
    EXPECT_FALSE(probe_table(table.t, deep, e));
    store_table(table.t, deep, some_move, 40, 20, BOUND_LOWER);
    store_table(table.t, other, other_move, 1, 2, BOUND_EXACT);
    EXPECT_TRUE(probe_table(table.t, other, e));
    // The same position always takes its own slot, however shallow.
    store_table(table.t, other, other_move, 2, 30, BOUND_LOWER);
    store_table(table.t, other, other_move, 3, 1, BOUND_UPPER);
    ASSERT_TRUE(probe_table(table.t, other, e));
    EXPECT_EQ(e.depth, 1);
    EXPECT_EQ(e.score, 3);
    // The next search replaces the last one's entries, deep or not.
    store_table(table.t, deep, some_move, 40, 30, BOUND_LOWER);
    table.t.generation = 6;
    store_table(table.t, other, other_move, 1, 1, BOUND_UPPER);
    EXPECT_TRUE(probe_table(table.t, other, e));
    EXPECT_FALSE(probe_table(table.t, deep, e));
}

TEST(ModernTable, FillCountsTheEntriesOfTheCurrentGeneration)
{
    Table table;
    EXPECT_EQ(table_fill(table.t), 0);
    table.t.generation = 1;
    for (uint64_t slot = 0; slot < 500; slot++)
        store_table(table.t, table.key(slot, 1), some_move, 0, 1, BOUND_EXACT);
    // The sample is the first thousand slots.
    for (uint64_t slot = 2000; slot < 2500; slot++)
        store_table(table.t, table.key(slot, 1), some_move, 0, 1, BOUND_EXACT);
    EXPECT_EQ(table_fill(table.t), 500);
    table.t.generation = 2;
    EXPECT_EQ(table_fill(table.t), 0);
    for (uint64_t slot = 900; slot < 1000; slot++)
        store_table(table.t, table.key(slot, 2), some_move, 0, 1, BOUND_EXACT);
    EXPECT_EQ(table_fill(table.t), 100);
    clear_table(table.t);
    EXPECT_EQ(table.t.generation, 0);
    EXPECT_EQ(table_fill(table.t), 0);
    TableEntry e{};
    EXPECT_FALSE(probe_table(table.t, table.key(950, 2), e));
}

// A mate score is kept as the distance from the node, so that read at
// another ply it is the distance from that ply's root.
TEST(ModernTable, MateScoresKeepTheirDistanceFromTheNode)
{
    struct Case {
        int score, ply, stored;
    } cases[] = {
        {MATE_SCORE - 5, 3, MATE_SCORE - 2},    // mate in 5 plies from the root, 2 from the node
        {-MATE_SCORE + 6, 4, -MATE_SCORE + 2},  // mated 6 plies from the root, 2 from the node
        {MATE_SCORE - 1, 0, MATE_SCORE - 1},    // at the root the two agree
        {MATE_BOUND + 10, 7, MATE_BOUND + 17},  // a long mate, near the bound
        {MATE_BOUND, 7, MATE_BOUND},            // plain scores stay as they are
        {-MATE_BOUND, 7, -MATE_BOUND},         {-MATE_BOUND - 3, 2, -MATE_BOUND - 5}, {123, 9, 123}, {-123, 9, -123},
    };
    Table table;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(score_to_table(c.score, c.ply), c.stored);
        EXPECT_EQ(score_from_table(c.stored, c.ply), c.score);
        // Through the table, read two plies nearer the root: a mate two
        // plies nearer.
        const uint64_t key = table.key(static_cast<uint64_t>(c.ply) * 31 + 1, 5);
        store_table(table.t, key, some_move, score_to_table(c.score, c.ply), 4, BOUND_EXACT);
        TableEntry e{};
        ASSERT_TRUE(probe_table(table.t, key, e));
        if (c.ply >= 2) {
            const int expected = c.score > MATE_BOUND ? c.score + 2 : c.score < -MATE_BOUND ? c.score - 2 : c.score;
            EXPECT_EQ(score_from_table(e.score, c.ply - 2), expected);
        }
    }
}

}  // namespace
