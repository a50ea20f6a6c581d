// Dropping the part of a long game's history that can no longer matter.
#include "position/gameend.h"
#include "position/history.h"
#include "position/verify.h"
#include "support.h"

namespace {

void play_text(const char *moves)
{
    char word[8];
    for (const char *p = moves; *p;) {
        int n = 0;
        while (*p && *p != ' ' && n < 7)
            word[n++] = *p++;
        word[n] = '\0';
        while (*p == ' ')
            p++;
        pos.search_ply = 0;
        generate_moves(pos);
        const Move m = find_root_move(word);
        ASSERT_NE(m, 0) << word;
        ASSERT_TRUE(make_move(pos, m)) << word;
    }
    pos.search_ply = 0;
}

TEST(DropOldHistory, KeepsThePositionAndItsRepetitions)
{
    load_position(START_FEN);
    // A capture (e4xd5), then knights out and back: the position after
    // the capture has stood twice, with four reversible moves since.
    play_text("e2e4 d7d5 e4d5 g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1");
    const int hash = pos.position_hash;
    const int clock = pos.halfmove_clock;
    const int repetitions = count_repetitions(pos);
    const SquareSet white = pos.colour_squares[WHITE], black = pos.colour_squares[BLACK];
    ASSERT_EQ(clock, 8);
    ASSERT_TRUE(drop_old_history(pos));
    EXPECT_EQ(pos.game_ply, clock);
    EXPECT_EQ(pos.halfmove_clock, clock);
    EXPECT_EQ(pos.position_hash, hash);
    EXPECT_EQ(count_repetitions(pos), repetitions);
    EXPECT_EQ(pos.colour_squares[WHITE], white);
    EXPECT_EQ(pos.colour_squares[BLACK], black);
    EXPECT_EQ(pos.side_to_move, BLACK);
    EXPECT_EQ(pos.search_ply, 0);
    EXPECT_TRUE(position_is_consistent(pos));
    // Nothing more to drop now.
    EXPECT_FALSE(drop_old_history(pos));
}

TEST(DropOldHistory, KeepsCastlingRightsAndTheEnPassantSquare)
{
    load_position(START_FEN);
    play_text("g1f3 g8f6 f3g1 f6g8 e2e4 e7e5 d2d4 c7c5 d4d5");
    ASSERT_TRUE(drop_old_history(pos));
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(pos.castle_rights, CASTLE_ALL_RIGHTS);
    pos.search_ply = 0;
    generate_moves(pos);
    play_text("c5c4 b2b4");
    EXPECT_EQ(pos.ep_square, square_of("b3"));
    ASSERT_TRUE(drop_old_history(pos));
    pos.search_ply = 0;
    generate_moves(pos);
    EXPECT_EQ(pos.ep_square, square_of("b3"));
    EXPECT_NE(find_root_move("c4b3"), 0);  // en passant still there
}

}  // namespace
