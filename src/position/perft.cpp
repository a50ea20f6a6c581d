/*
 * Walks the legal move tree depth first, each ply using its own segment of the shared move list.
 * Deeper plies write from this segment's end onwards, so the moves still to be tried survive the
 * recursion.
 */
#include "position/perft.h"

#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"

unsigned long long perft(Position &pos, int depth)
{
    if (depth <= 0)
        return 1;
    generate_moves(pos);
    const int first = pos.ply_first_move[pos.search_ply], end = pos.ply_first_move[pos.search_ply + 1];
    unsigned long long nodes = 0;
    for (int i = first; i < end; i++) {
        if (!make_move(pos, pos.move_list[i].move))
            continue;
        nodes += depth == 1 ? 1 : perft(pos, depth - 1);
        take_back(pos);
    }
    return nodes;
}
