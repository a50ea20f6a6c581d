// evaluate() gathers its inputs from the piece counts, the square sets and
// the pawn table; evaluate_from_scratch() from the board arrays alone.  They
// must agree in every position, whichever side is to move.
#include <random>

#include "eval/classic/evaluate.h"
#include "kept_state.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "support.h"

namespace {

// The evaluation's pawn table (too big for the stack).
PawnTable pawn_table;

struct Disagreement {
    int count = 0;
    std::string first;
};

void compare_here(Disagreement &log)
{
    const int fast = evaluate(pos, pawn_table), plain = evaluate_from_scratch(pos);
    if (fast != plain && log.count++ == 0)
        log.first = "evaluate " + std::to_string(fast) + ", from scratch " + std::to_string(plain);
}

// Both evaluations in every position to the given depth.
void walk(int depth, Disagreement &log)
{
    compare_here(log);
    if (depth == 0)
        return;
    generate_moves(pos);
    for (int i = pos.ply_first_move[pos.search_ply]; i < pos.ply_first_move[pos.search_ply + 1]; i++) {
        if (!make_move(pos, pos.move_list[i].move))
            continue;
        walk(depth - 1, log);
        take_back(pos);
    }
}

}  // namespace

TEST(Evaluate, AgreesWithFromScratchOverThePerftSuite)
{
    Disagreement log;
    for (const SuiteEntry &entry : read_perft_suite()) {
        load_position(entry.fen.c_str());
        walk(3, log);
        EXPECT_EQ(log.count, 0) << entry.fen << ": " << log.first;
    }
    for (const char *fen : odd_positions) {
        load_position(fen);
        walk(3, log);
        EXPECT_EQ(log.count, 0) << fen << ": " << log.first;
    }
}

// Random games pass through many pawn structures, so the pawn table keeps
// overwriting entries; each position is also looked at with the other side
// to move, as the null move does.
TEST(Evaluate, AgreesWithFromScratchInRandomGames)
{
    Disagreement log;
    int positions = 0;
    for (int seed = 1; seed <= 40; seed++) {
        std::mt19937 random(seed);
        load_position(START_FEN);
        while (pos.game_ply < 300) {
            compare_here(log);
            pos.side_to_move ^= 1;
            pos.side_waiting ^= 1;
            compare_here(log);
            pos.side_to_move ^= 1;
            pos.side_waiting ^= 1;
            positions++;
            pos.search_ply = 0;
            generate_moves(pos);
            std::vector<Move> moves;
            for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++)
                if (make_move(pos, pos.move_list[i].move)) {
                    take_back(pos);
                    moves.push_back(pos.move_list[i].move);
                }
            if (moves.empty())
                break;
            make_move(pos, moves[random() % moves.size()]);
        }
    }
    EXPECT_GT(positions, 5000);
    EXPECT_EQ(log.count, 0) << log.first;
}
