// The order in which the modern search tries the moves of a node: the
// moves generated into the thread's own array, scored once (the table
// move, winning captures by victim and attacker, killers, the counter
// move, quiet moves by their history credit, losing captures last), then
// taken best first one at a time, so that a node that cuts off early never
// sorts the rest.  A staged picker (table move, captures, killers, quiet
// moves generated only when reached) would keep the MovePicker interface.
#pragma once

#include <utility>

#include "position/board.h"
#include "position/see.h"
#include "search/modern/thread.h"

// Ordering scores.  A good capture scores SCORE_GOOD_CAPTURE plus its
// capture_order, a losing one SCORE_BAD_CAPTURE plus it; an
// underpromotion comes after every capture.
constexpr int SCORE_TABLE_MOVE = 1 << 30;
constexpr int SCORE_GOOD_CAPTURE = 1 << 28;
constexpr int SCORE_KILLER = 1 << 27;
constexpr int SCORE_COUNTER = (1 << 27) - 2;
constexpr int SCORE_BAD_CAPTURE = -(1 << 28);

// The generators' output into a thread's own move array.
struct ArrayOutput {
    ScoredEntry *moves;
    int count = 0;
    void push(Move m)
    {
        if (count < MAX_MOVES)
            moves[count++] = {m, 0};
    }
    void quiet(int from, int to, int flags) { push(make_move_value(from, to, 0, flags)); }
    void capture(int from, int to, int flags) { push(make_move_value(from, to, 0, flags)); }
    void promotions(int from, int to, int flags)
    {
        // The queen first: the others are rarely better.
        for (int piece = QUEEN; piece >= KNIGHT; piece--)
            push(make_move_value(from, to, piece, flags | MOVE_PROMOTION));
    }
};

inline bool is_quiet(Move m) { return !(move_flags(m) & (MOVE_CAPTURE | MOVE_PROMOTION)); }

// A capture's or promotion's rank among the others: the most valuable
// victim (and piece promoted to) first, the least valuable attacker first
// among equal victims.
inline int capture_order(const Position &pos, Move m)
{
    const int victim = (move_flags(m) & MOVE_EN_PASSANT) ? PAWN : pos.square_piece[move_to(m)];
    const int promoted = (move_flags(m) & MOVE_PROMOTION) ? move_promotion(m) : 0;
    return (victim == EMPTY ? 0 : see_value[victim] * 8) + see_value[promoted] * 8 -
           see_value[pos.square_piece[move_from(m)]] / 16;
}

// Scores the `count` moves at `moves` of the node at `ply`.  In the
// quiescence search (captures_only) every capture counts as a good one.
void score_moves(SearchThread &t, int ply, ScoredEntry *moves, int count, Move table_move, bool captures_only);
// The root's own order, in place of the scores: the lines already chosen
// in this iteration first, then the rest as they stand (sorted by their
// scores in the last iteration), the line being searched first of those.
void score_root_moves(const SearchThread &t, ScoredEntry *moves, int count);

// The moves of a node, tried best first.
struct MovePicker {
    ScoredEntry *moves;
    int count;
    int taken = 0;  // moves handed out so far
};

// The next move to try, the best-scored of those left brought forward, or
// nullptr when all have been tried.  The entry stays valid while the node
// runs.
inline const ScoredEntry *next_move(MovePicker &picker)
{
    const int i = picker.taken;
    if (i >= picker.count)
        return nullptr;
    ScoredEntry *moves = picker.moves;
    int best = i;
    for (int k = i + 1; k < picker.count; k++)
        if (moves[k].score > moves[best].score)
            best = k;
    if (best != i)
        std::swap(moves[i], moves[best]);
    picker.taken++;
    return &moves[i];
}
