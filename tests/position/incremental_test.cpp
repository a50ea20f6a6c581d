// The values the position keeps move by move (square sets, piece counts,
// board_key, the king found through the king set) must equal a fresh
// computation after every make and take back, and take back must restore
// the position exactly.
#include <random>

#include "kept_state.h"
#include "position/hash.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/verify.h"
#include "support.h"

namespace {

// Every move to the given depth; returns the number of leaves.
unsigned long long walk(int depth, FaultLog &log)
{
    if (depth == 0)
        return 1;
    generate_moves(pos);
    unsigned long long leaves = 0;
    for (int i = pos.ply_first_move[pos.search_ply]; i < pos.ply_first_move[pos.search_ply + 1]; i++) {
        const PositionSnapshot before = PositionSnapshot::take();
        if (!make_move(pos, pos.move_list[i].move)) {
            if (!(PositionSnapshot::take() == before))
                log.note("a refused move changed the position");
            continue;
        }
        log.check_position("after make_move");
        leaves += walk(depth - 1, log);
        // Equal to a position that was checked, so consistent as well.
        take_back(pos);
        if (!(PositionSnapshot::take() == before))
            log.note("take_back did not restore the position");
    }
    return leaves;
}

}  // namespace

TEST(Incremental, WalkOverThePerftSuiteKeepsEveryValue)
{
    const std::vector<SuiteEntry> suite = read_perft_suite();
    ASSERT_EQ(suite.size(), 128u);
    FaultLog log;
    for (const SuiteEntry &entry : suite) {
        // Depth 3 unless that is known to be large.
        const int depth = entry.count_at(3) > 10000 ? 2 : 3;
        load_position(entry.fen.c_str());
        log.check_position("after set_position");
        const unsigned long long leaves = walk(depth, log);
        if (entry.count_at(depth)) {
            EXPECT_EQ(leaves, entry.count_at(depth)) << entry.fen;
        }
    }
    EXPECT_EQ(log.faults, 0) << log.first;
}

TEST(Incremental, OddBoardsKeepEveryValue)
{
    FaultLog log;
    for (const char *fen : odd_positions) {
        load_position(fen);
        log.check_position(fen);
        walk(3, log);
        EXPECT_EQ(log.faults, 0) << fen << ": " << log.first;
    }
}

// The null move passes the turn outside make_move: board_key must follow
// the board, position_hash must keep the key of the position before the
// pass, the moves below the pass must get exact keys, and restoring must
// give back the position exactly.
TEST(Incremental, PassingTheTurnKeepsTheKeysExact)
{
    FaultLog log;
    for (const SuiteEntry &entry : read_perft_suite()) {
        load_position(entry.fen.c_str());
        const PositionSnapshot before = PositionSnapshot::take();
        TurnPassRecord pass;
        pass_turn(pos, pass);
        EXPECT_EQ(pos.board_key, hash_of_position(pos)) << entry.fen;
        EXPECT_EQ(pos.position_hash, before.board.hash) << entry.fen;
        EXPECT_EQ(pos.side_to_move, before.board.waiting) << entry.fen;
        EXPECT_EQ(pos.ep_square, NO_SQUARE) << entry.fen;
        EXPECT_EQ(pos.halfmove_clock, 0) << entry.fen;
        walk(2, log);
        restore_turn(pos, pass);
        EXPECT_TRUE(PositionSnapshot::take() == before) << entry.fen;
    }
    EXPECT_EQ(log.faults, 0) << log.first;
}

// XBoard's "white" and "black" set the side to move (and drop the
// en-passant square) between a move and its undo; take_back then puts the
// pieces back in the colours of the side it finds to move.  Whatever board
// that gives, the sets, counts and board_key must describe it.  Only
// position_hash keeps the saved key of the position before the move.
TEST(Incremental, TakingBackAfterTheSideWasSetKeepsEveryValue)
{
    const char *const positions[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
        "rnbqkbnr/ppppp1pp/7n/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    };
    FaultLog log;
    int tried = 0;
    for (const char *fen : positions)
        for (int side = WHITE; side <= BLACK; side++) {
            load_position(fen);
            const int count = pos.ply_first_move[1] - pos.ply_first_move[0];
            for (int i = 0; i < count; i++) {
                load_position(fen);
                if (!make_move(pos, pos.move_list[pos.ply_first_move[0] + i].move))
                    continue;
                pos.side_to_move = side;
                pos.side_waiting = side ^ 1;
                pos.ep_square = NO_SQUARE;
                compute_hash(pos);
                take_back(pos);
                pos.position_hash = hash_of_position(pos);
                log.check_position(fen);
                tried++;
            }
        }
    EXPECT_GT(tried, 100);
    EXPECT_EQ(log.faults, 0) << log.first;
}

// Long random games, every move checked on the way out and on the way back
// (tests/search/position_search_test.cpp plays them with a search now and
// then).
TEST(Incremental, RandomGamesKeepEveryValue)
{
    const char *const starts[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "rnbqkbnr/ppppp1pp/7n/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
    };
    FaultLog log;
    int moves_played = 0;
    for (int seed = 1; seed <= 8; seed++) {
        for (const char *fen : starts) {
            std::mt19937 random(seed);
            load_position(fen);
            std::vector<PositionSnapshot> path;
            for (int ply = 0; ply < 250 && pos.game_ply < UNDO_STACK_SIZE - PLY_LIMIT; ply++) {
                // The front ends count search plies from each game position.
                pos.search_ply = 0;
                const std::vector<Move> moves = legal_moves();
                if (moves.empty())
                    break;
                path.push_back(PositionSnapshot::take());
                make_move(pos, moves[random() % moves.size()]);
                moves_played++;
                log.check_position("after a game move");
            }
            while (!path.empty()) {
                pos.search_ply = 1;  // each game move was made from search ply 0
                take_back(pos);
                if (!(PositionSnapshot::take() == path.back()))
                    log.note("taking back the game did not retrace it");
                path.pop_back();
            }
        }
    }
    EXPECT_GT(moves_played, 5000);
    EXPECT_EQ(log.faults, 0) << log.first;
}
