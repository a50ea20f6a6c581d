#include "frontend/perft.h"

#include <cstdio>

#include "frontend/game.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "position/perft.h"
#include "search/clock.h"

// Deepest perft whose generation plies fit ply_first_move.
constexpr int PERFT_DEPTH_LIMIT = PLY_LIMIT - 2;

// The ceiling is a setting of the process (a harness's), not of a game.
static int perft_depth_ceiling = PERFT_DEPTH_LIMIT;

void set_perft_depth_ceiling(int depth) { perft_depth_ceiling = depth; }

namespace {

// Whether the tables hold a perft of this depth from the game's position.
bool perft_fits(int depth)
{
    return depth <= PERFT_DEPTH_LIMIT && depth <= perft_depth_ceiling && engine.pos.game_ply + depth <= UNDO_STACK_SIZE;
}

// The count below each legal root move, printed as "MOVE: COUNT" (castling
// as the game writes it when chess960 is set); the total.
unsigned long long count_by_root_move(int depth, bool chess960)
{
    if (depth <= 0)
        return 1;
    unsigned long long total = 0;
    engine.pos.search_ply = 0;
    generate_moves(engine.pos);
    for (int i = engine.pos.ply_first_move[0]; i < engine.pos.ply_first_move[1]; i++) {
        const Move m = engine.pos.move_list[i].move;
        if (!make_move(engine.pos, m))
            continue;
        const unsigned long long nodes = perft(engine.pos, depth - 1);
        take_back(engine.pos);
        printf("%s: %llu\n", (chess960 ? format_move(m, true) : format_move(m)).text, nodes);
        total += nodes;
    }
    return total;
}

}  // namespace

void run_perft(int depth)
{
    if (!perft_fits(depth)) {
        printf("Error (perft depth too large): %d\n", depth);
        return;
    }
    const long long start = get_ms();
    const unsigned long long total = count_by_root_move(depth, false);
    printf("\nNodes: %llu\n", total);
    printf("Time: %d ms\n", static_cast<int>(get_ms() - start));
}

void run_uci_perft(int depth)
{
    if (!perft_fits(depth)) {
        printf("info string perft depth %d too large\n", depth);
        return;
    }
    const unsigned long long total = count_by_root_move(depth, engine.pos.chess960);
    printf("\nNodes searched: %llu\n", total);
}
