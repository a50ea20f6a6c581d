// move_is_legal answers without playing the move; make_move plays it.  For
// every generated move of many positions the two answers must agree, and
// asking must leave the position as it was.
#include <random>

#include "position/legality.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "speed_support.h"
#include "support.h"

namespace {

struct Tally {
    int moves = 0, disagreements = 0;
    std::string first;
};

// Compares both answers for every move of the current position, then goes
// on below the legal moves.
void compare_moves(int depth, Tally &tally)
{
    generate_moves();
    LegalityCheck check;
    prepare_legality_check(check);
    for (int i = ply_first_move[search_ply]; i < ply_first_move[search_ply + 1]; i++) {
        const Move m = move_list[i].move;
        const PositionSnapshot before = PositionSnapshot::take();
        const bool answer = move_is_legal(m, check);
        const bool played = make_move(m);
        tally.moves++;
        if (answer != played || !(before == PositionSnapshot::take() || played)) {
            if (tally.disagreements++ == 0)
                tally.first = "move " + std::to_string(i - ply_first_move[search_ply]) + (answer ? " said legal" : " said illegal");
        }
        if (!played)
            continue;
        if (depth > 1)
            compare_moves(depth - 1, tally);
        take_back();
        if (!(before == PositionSnapshot::take()) && tally.disagreements++ == 0)
            tally.first = "asking changed the position";
    }
}

}  // namespace

TEST(Legality, AgreesWithMakeMoveOverThePerftSuite)
{
    Tally tally;
    for (const SuiteEntry &entry : read_perft_suite()) {
        load_position(entry.fen.c_str());
        // As deep as stays small: every move of the last level is asked too.
        const unsigned long long at4 = entry.count_at(4);
        compare_moves(at4 && at4 <= 200000 ? 4 : entry.count_at(3) > 100000 ? 2 : 3, tally);
        EXPECT_EQ(tally.disagreements, 0) << entry.fen << ": " << tally.first;
    }
    for (const char *fen : odd_positions) {
        load_position(fen);
        compare_moves(3, tally);
        EXPECT_EQ(tally.disagreements, 0) << fen << ": " << tally.first;
    }
    EXPECT_GT(tally.moves, 1000000);  // not a walk that stopped early
}

// Random games reach checks, pins and king walks of every kind.
TEST(Legality, AgreesWithMakeMoveInRandomGames)
{
    Tally tally;
    for (int seed = 1; seed <= 30; seed++) {
        std::mt19937 random(seed);
        load_position(seed % 2 ? START_FEN : "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
        while (game_ply < 300) {
            search_ply = 0;
            compare_moves(2, tally);
            std::vector<Move> moves;
            for (int i = ply_first_move[0]; i < ply_first_move[1]; i++)
                if (make_move(move_list[i].move)) {
                    take_back();
                    moves.push_back(move_list[i].move);
                }
            if (moves.empty())
                break;
            make_move(moves[random() % moves.size()]);
        }
    }
    EXPECT_GT(tally.moves, 100000);
    EXPECT_EQ(tally.disagreements, 0) << tally.first;
}
