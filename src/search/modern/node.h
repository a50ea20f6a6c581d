// The two node functions of the modern search, the main search
// (alphabeta.cpp) and the quiescence search (quiesce.cpp), and what both
// use at every node: the draw tests, making a move with its key, and the
// table of best lines.
#pragma once

#include <cassert>

#include "eval/modern/evaluate.h"
#include "eval/network/network.h"
#include "position/board.h"
#include "position/gameend.h"
#include "position/key64.h"
#include "position/makemove.h"
#include "search/modern/thread.h"

// The main search of one node: a principal-variation search with the
// table, pruning and reductions; `cut_node` when a fail high is expected.
// At ply 0 it searches the thread's root moves from its pv_index on.
int principal_search(SearchThread &t, int alpha, int beta, int depth, int ply, bool cut_node);
// Captures (all moves in check) until the position is quiet.
int quiescence(SearchThread &t, int alpha, int beta, int ply);
// The score of a position the fifty-move count has reached.
int fifty_move_score(SearchThread &t, int ply);

// colour * 6 + piece of the piece that makes `m`.
inline int moved_index(const Position &pos, Move m) { return pos.side_to_move * 6 + pos.square_piece[move_from(m)]; }

// Makes `m` at `ply` with the key of the next ply and the stack entry of
// this one; false (nothing made) when the move leaves its king in check.
inline bool make_searched_move(SearchThread &t, int ply, Move m)
{
    Position &pos = t.pos;
    const uint64_t next = modern_key_after(pos, t.key[ply], m);
    const int moved = moved_index(pos, m);
    if (t.evaluation_network)
        network_mark_move(t.network[ply + 1], pos, m);
    if (!make_move(pos, m))
        return false;
    t.key[ply + 1] = next;
    assert(next == modern_key(pos));
    t.stack[ply].move = m;
    t.stack[ply].moved = (move_flags(m) & MOVE_PROMOTION) ? (moved / 6) * 6 + move_promotion(m) : moved;
    return true;
}

// The static evaluation of the position at `ply`: the network's or the
// hand-written one's, both within MODERN_EVAL_LIMIT.
inline int static_evaluation(SearchThread &t, int ply)
{
    if (t.evaluation_network)
        return network_evaluate_ply(*t.evaluation_network, t.network, ply, t.pos, MODERN_EVAL_LIMIT);
    return modern_evaluate(t.pos);
}

// The best line from `ply`: `m`, then the best line found from the next ply.
inline void update_line(SearchThread &t, int ply, Move m)
{
    t.line[ply][0] = m;
    const int child = t.line_length[ply + 1];
    for (int k = 0; k < child; k++)
        t.line[ply][k + 1] = t.line[ply + 1][k];
    t.line_length[ply] = child + 1;
}
