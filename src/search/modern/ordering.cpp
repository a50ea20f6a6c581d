// The modern search's move scores: the table move, captures by the
// exchange test and their order, killers, the counter move, history.
#include "search/modern/ordering.h"

// Writes one integer per move and leaves the array's order alone; next_move later brings the
// highest forward. Inner nodes are scored by kind of move, the root purely by list position, so
// root entries must already be sorted.
void score_moves(SearchThread &t, int ply, ScoredEntry *moves, int count, Move table_move, bool captures_only)
{
    const Position &pos = t.pos;
    const Move previous = ply > 0 ? t.stack[ply - 1].move : 0;
    // After a pass the previous move is 0, so no counter is looked up.
    const Move counter =
        previous && part_on(t, PART_COUNTERS) ? t.history.counter_moves[t.stack[ply - 1].moved][move_to(previous)] : 0;
    const bool killers = part_on(t, PART_KILLERS);
    const bool exchange = part_on(t, PART_EXCHANGE_ORDER);
    for (int i = 0; i < count; i++) {
        const Move m = moves[i].move;
        int s;
        if (m == table_move) {
            s = SCORE_TABLE_MOVE;
        } else if (!is_quiet(m)) {
            const bool underpromotion = (move_flags(m) & MOVE_PROMOTION) && move_promotion(m) != QUEEN;
            s = capture_order(pos, m);
            // Captures_only skips the exchange test here, as quiescence runs its own before making
            // a move.
            if (underpromotion)
                s = SCORE_BAD_CAPTURE - 100000 + s;
            else if (captures_only || !exchange || see_at_least(pos, m, 0))
                s += SCORE_GOOD_CAPTURE;
            else
                s += SCORE_BAD_CAPTURE;
        } else if (killers && m == t.history.killers[ply][0]) {
            s = SCORE_KILLER;
        } else if (killers && m == t.history.killers[ply][1]) {
            s = SCORE_KILLER - 1;
        } else if (m == counter) {
            s = SCORE_COUNTER;
        } else {
            // Credits stay within 16384 either way, well below SCORE_COUNTER.
            s = t.history.butterfly[pos.side_to_move][move_from(m)][move_to(m)];
        }
        moves[i].score = s;
    }
}

void score_root_moves(const SearchThread &t, ScoredEntry *moves, int count)
{
    // With 30 moves and pv_index 1, the scores run 32000000, 2900001, 2800000; even 256 moves
    // reach only 25600001.
    for (int i = 0; i < count; i++)
        moves[i].score = i < t.pv_index ? INFINITE_SCORE * 1000 : (count - i) * 100000 + (i == t.pv_index);
}
