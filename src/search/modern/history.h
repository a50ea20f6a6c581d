// What the modern search learns about quiet moves as it goes, to try the
// good ones first next time: two killer moves a ply, a counter move to
// each move, and the butterfly table of credits by side, from and to.
// Each thread keeps its own tables (SearchThread::history).
#pragma once

#include "position/board.h"
#include "search/modern/params.h"

struct MoveHistory {
    // killers[ply]: the last two quiet moves that cut off at this ply, the
    // newest first; cleared for the next ply as each node begins.
    Move killers[MODERN_MAX_PLY][2];
    // counter_moves[moved][to]: the quiet move that last cut off in reply
    // to the move of `moved` (colour * 6 + piece, as it stands after the
    // move) to the square `to`.
    Move counter_moves[12][64];
    // butterfly[side][from][to]: the credit of the quiet move from..to of
    // `side`, raised when it cuts off and lowered when another one does
    // after it was tried; within plus or minus HISTORY_LIMIT.
    int butterfly[2][64][64];
};

// Moves a credit by `bonus`, the less the nearer it already is to the
// limit on that side, so that it never passes HISTORY_LIMIT.
inline void update_history(int &entry, int bonus)
{
    entry += bonus - entry * (bonus < 0 ? -bonus : bonus) / HISTORY_LIMIT;
}

// `m` becomes the first killer of its ply (the first one the second) unless
// it is the first already.
inline void record_killer(MoveHistory &history, int ply, Move m)
{
    if (history.killers[ply][0] != m) {
        history.killers[ply][1] = history.killers[ply][0];
        history.killers[ply][0] = m;
    }
}

// A quiet move that cut off at `depth`: its credit rises, the credits of
// the quiet moves tried before it fall as much, it becomes the first killer
// of its ply and, after a move (`previous`, not a pass), that move's
// counter move.  `previous_moved` is the piece of `previous` as for
// counter_moves.
void credit_cutoff(MoveHistory &history, int side, int ply, int depth, Move best_move, const Move *quiets_tried,
                   int quiet_count, Move previous, int previous_moved);

// Empties the killers (at the start of each search).
void clear_killers(MoveHistory &history);
// Empties the counter moves and the credits (a new game).
void clear_history(MoveHistory &history);
