// The consistency checker that the move-making, search and fuzz tests rely
// on: every field the position keeps, corrupted on its own, must be caught,
// with the reason that names it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "position/makemove.h"
#include "position/movegen.h"
#include "position/verify.h"
#include "support.h"

namespace {

struct Corruption {
    const char *name;
    std::function<void()> corrupt;
    const char *reason;
};

void PrintTo(const Corruption &c, std::ostream *os) { *os << c.name; }

constexpr SquareSet bit(int sq) { return SquareSet{1} << sq; }

// After 1. e4 c5 2. Nf3 d6 3. Bb5+: pieces of every kind on the board, a
// fifty-move count of 1, five plies of history and Black in check.
void set_up()
{
    load_position(START_FEN);
    for (const char *m : {"e2e4", "c7c5", "g1f3", "d7d6", "f1b5"})
        ASSERT_TRUE(play(m)) << m;
}

const Corruption corruptions[] = {
    {"square_color_without_its_piece", [] { pos.square_color[square_of("e4")] = EMPTY; }, "board arrays disagree"},
    {"square_piece_out_of_range", [] { pos.square_piece[square_of("e4")] = 7; }, "board arrays disagree"},
    {"square_piece_of_another_kind", [] { pos.square_piece[square_of("f3")] = BISHOP; },
     "square sets or piece counts differ from the board"},
    {"colour_squares", [] { pos.colour_squares[WHITE] ^= bit(square_of("e5")); },
     "square sets or piece counts differ from the board"},
    {"piece_squares", [] { pos.piece_squares[BLACK][KNIGHT] ^= bit(square_of("b8")); },
     "square sets or piece counts differ from the board"},
    {"piece_count", [] { pos.piece_count[WHITE][PAWN]++; }, "square sets or piece counts differ from the board"},
    {"piece_square_sum", [] { pos.piece_square_sum[BLACK] += 1; },
     "piece-square or material sums differ from a fresh computation"},
    {"piece_material_sum", [] { pos.piece_material_sum[WHITE] -= 1; },
     "piece-square or material sums differ from a fresh computation"},
    {"board_key", [] { pos.board_key ^= 1; }, "board key differs from a fresh computation"},
    {"position_hash", [] { pos.position_hash ^= 1 << 20; }, "hash differs from a fresh computation"},
    {"side_to_move", [] { pos.side_to_move ^= 1; }, "side to move and side waiting disagree"},
    {"side_waiting", [] { pos.side_waiting ^= 1; }, "side to move and side waiting disagree"},
    {"both_sides_swapped", [] { pos.side_to_move ^= 1, pos.side_waiting ^= 1; },
     "board key differs from a fresh computation"},
    {"en_passant_square_set", [] { pos.ep_square = square_of("e3"); }, "board key differs from a fresh computation"},
    {"en_passant_square_out_of_range", [] { pos.ep_square = 64; }, "en-passant square out of range"},
    {"en_passant_square_below_none", [] { pos.ep_square = -2; }, "en-passant square out of range"},
    {"castle_rights_out_of_range", [] { pos.castle_rights = 16; }, "castling rights out of range"},
    {"castle_rights_negative", [] { pos.castle_rights = -1; }, "castling rights out of range"},
    {"halfmove_clock_beyond_history", [] { pos.halfmove_clock = pos.game_ply + 1; },
     "fifty-move count exceeds the history"},
    {"halfmove_clock_negative", [] { pos.halfmove_clock = -1; }, "fifty-move count exceeds the history"},
    {"game_ply_past_the_stack", [] { pos.game_ply = UNDO_STACK_SIZE + 2; }, "ply counters out of range"},
    {"search_ply_past_game_ply", [] { pos.search_ply = pos.game_ply + 1; }, "ply counters out of range"},
    {"search_ply_negative", [] { pos.search_ply = -1; }, "ply counters out of range"},
};

}  // namespace

class CorruptPosition : public testing::TestWithParam<Corruption> {};

TEST_P(CorruptPosition, IsCaughtWithItsReason)
{
    set_up();
    const char *why = "not written";
    ASSERT_TRUE(position_is_consistent(pos, &why)) << why;
    EXPECT_EQ(why, nullptr);

    GetParam().corrupt();
    why = nullptr;
    EXPECT_FALSE(position_is_consistent(pos, &why));
    ASSERT_NE(why, nullptr);
    EXPECT_STREQ(why, GetParam().reason);
    // The board's own check (take_back's assertion) catches the same with
    // the same reason, all but position_hash, which a search that has
    // passed its turn leaves behind the board on purpose.
    const char *board_why = nullptr;
    const bool hash_only = GetParam().reason == std::string("hash differs from a fresh computation");
    EXPECT_EQ(board_is_consistent(pos, &board_why), hash_only);
    if (!hash_only) {
        EXPECT_STREQ(board_why, GetParam().reason);
    }
    // The position must not be used again as it is.
    set_up();
}

// Inside a null move's subtree, after the reply is taken back, the board is
// sound but position_hash still holds the key from before the pass: the
// board check passes, the whole check does not, and restoring the turn
// makes the position whole again.
TEST(PassedTurn, LeavesOnlyTheHashBehindTheBoard)
{
    set_up();
    TurnPassRecord pass;
    pass_turn(pos, pass);
    pos.search_ply = 1;
    generate_moves(pos);
    bool played = false;
    for (int i = pos.ply_first_move[1]; i < pos.ply_first_move[2] && !played; i++)
        played = make_move(pos, pos.move_list[i].move);
    ASSERT_TRUE(played);
    EXPECT_TRUE(position_is_consistent(pos));
    take_back(pos);
    const char *why = nullptr;
    EXPECT_TRUE(board_is_consistent(pos, &why)) << why;
    EXPECT_FALSE(position_is_consistent(pos, &why));
    EXPECT_STREQ(why, "hash differs from a fresh computation");
    restore_turn(pos, pass);
    EXPECT_TRUE(position_is_consistent(pos));
    pos.search_ply = 0;
}

INSTANTIATE_TEST_SUITE_P(Fields, CorruptPosition, testing::ValuesIn(corruptions),
                         [](const testing::TestParamInfo<Corruption> &p) { return std::string(p.param.name); });
