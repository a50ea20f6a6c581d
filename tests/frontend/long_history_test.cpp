// A game longer than the history holds: both searches play on, the classic
// one shortening the history only once it is full.
#include <string>
#include <vector>

#include "frontend/game.h"
#include "frontend/thinking.h"
#include "position/gameend.h"
#include "support.h"

namespace {

// Pawn moves of both sides with 40 plies of knight moves between them:
// 16 x 42 = 672 plies, of which never more than 42 since the last pawn move.
std::vector<std::string> long_game()
{
    const char *pawns[] = {"a2a3", "a7a6", "a3a4", "a6a5", "b2b3", "b7b6", "b3b4", "b6b5", "c2c3", "c7c6", "c3c4",
                           "c6c5", "d2d3", "d7d6", "d3d4", "d6d5", "e2e3", "e7e6", "e3e4", "e6e5", "h2h3", "h7h6",
                           "h3h4", "h6h5", "g2g3", "g7g6", "g3g4", "g6g5", "a1a2", "a8a7", "a2a1", "a7a8"};
    const char *knights[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<std::string> moves;
    for (int k = 0; k + 1 < 32; k += 2) {
        moves.push_back(pawns[k]);
        moves.push_back(pawns[k + 1]);
        for (int j = 0; j < 40; j++)
            moves.push_back(knights[j % 4]);
    }
    return moves;
}

TEST(LongHistory, TheModernSearchDropsWhatCanNoLongerMatter)
{
    ASSERT_TRUE(start_modern_search(ModernSettings{}));
    engine.search_kind = SEARCH_MODERN;
    load_position(START_FEN);
    const std::vector<std::string> moves = long_game();
    ASSERT_GT(moves.size(), static_cast<size_t>(UNDO_STACK_SIZE) + 200);
    for (const std::string &m : moves) {
        ASSERT_FALSE(game_history_full()) << m;
        ASSERT_EQ(play_typed_move(m.c_str(), PROTOCOL_RULES), MOVE_PLAYED) << m;
    }
    EXPECT_LE(engine.pos.game_ply, UNDO_STACK_SIZE);
    // The same position as the whole game reaches: the last knight moves
    // have brought the knights home, and the pawns stand where they went.
    char fen[FEN_TEXT_SIZE];
    write_fen(engine.pos, fen);
    const std::string board = "rnbqkbnr/5p2/8/ppppp1pp/PPPPP1PP/8/5P2/RNBQKBNR w ";
    EXPECT_EQ(std::string(fen).substr(0, board.size()), board);
    // Four times the same position in the knights' last round: still seen.
    EXPECT_GE(count_repetitions(engine.pos), 2);
    engine.search.depth_limit = 4;
    engine.search.time_limit_ms = NO_TIME_LIMIT_MS;
    find_best_move(engine, OUTPUT_SILENT, false);
    EXPECT_TRUE(is_legal_root_move(engine.search.result.move));
    engine.search_kind = SEARCH_CLASSIC;
}

// The classic search keeps every move while the history has room, so
// that the first 400 plies play as they always have; then it too keeps
// only what can still matter, and plays on.
TEST(LongHistory, TheClassicSearchKeepsEveryMoveUntilTheHistoryIsFull)
{
    engine.search_kind = SEARCH_CLASSIC;
    load_position(START_FEN);
    const std::vector<std::string> moves = long_game();
    for (size_t played = 0; played < moves.size(); played++) {
        if (played <= static_cast<size_t>(UNDO_STACK_SIZE))
            ASSERT_EQ(engine.pos.game_ply, static_cast<int>(played));
        else
            ASSERT_LT(engine.pos.game_ply, UNDO_STACK_SIZE);
        ASSERT_FALSE(game_history_full()) << moves[played];
        ASSERT_EQ(play_typed_move(moves[played].c_str(), PROTOCOL_RULES), MOVE_PLAYED) << moves[played];
    }
    char fen[FEN_TEXT_SIZE];
    write_fen(engine.pos, fen);
    const std::string board = "rnbqkbnr/5p2/8/ppppp1pp/PPPPP1PP/8/5P2/RNBQKBNR w ";
    EXPECT_EQ(std::string(fen).substr(0, board.size()), board);
    EXPECT_GE(count_repetitions(engine.pos), 2);
    engine.search.depth_limit = 4;
    engine.search.time_limit_ms = NO_TIME_LIMIT_MS;
    find_best_move(engine, OUTPUT_SILENT, false);
    EXPECT_TRUE(is_legal_root_move(engine.search.result.move));
}

}  // namespace
