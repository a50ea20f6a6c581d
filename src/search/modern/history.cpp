// The modern search's killers, counter moves and butterfly credits: how a
// cutoff updates them and how they are emptied.
#include "search/modern/history.h"

#include <algorithm>

void credit_cutoff(MoveHistory &history, int side, int ply, int depth, Move best_move, const Move *quiets_tried,
                   int quiet_count, Move previous, int previous_moved)
{
    // Grows with the square of the depth, since a cutoff there spares a larger tree, and is capped
    // so that one deep cutoff cannot swamp the credits.
    const int bonus = std::min(depth * depth * HISTORY_BONUS_FACTOR, HISTORY_BONUS_MAX);
    auto credit = [&](Move m, int amount) {
        update_history(history.butterfly[side][move_from(m)][move_to(m)], amount);
    };
    credit(best_move, bonus);
    // The list must hold only moves tried before best_move: were best_move in it too, this loop
    // would take back the credit just given.
    for (int k = 0; k < quiet_count; k++)
        credit(quiets_tried[k], -bonus);
    record_killer(history, ply, best_move);
    if (previous)
        history.counter_moves[previous_moved][move_to(previous)] = best_move;
}

void clear_killers(MoveHistory &history)
{
    for (auto &k : history.killers)
        k[0] = k[1] = 0;
}

void clear_history(MoveHistory &history)
{
    for (auto &side : history.butterfly)
        for (auto &from : side)
            for (int &h : from)
                h = 0;
    for (auto &piece : history.counter_moves)
        for (Move &m : piece)
            m = 0;
}
