/*
 * Orders the moves of a node and keeps the best line found. A node generates its moves with
 * scores, may lift the previous iteration's move, then draws them one at a time; moves that raise
 * alpha feed the history scores, which order later quiet moves.
 */
#include "search/classic/ordering.h"

[[gnu::flatten]] void generate_scored_moves(Position &pos, const ClassicSearch &search)
{
    ScoringOutput out{MoveListWriter(pos), search};
    list_moves(pos, out);
    out.list.finish();
}

[[gnu::flatten]] void generate_scored_captures(Position &pos, const ClassicSearch &search)
{
    ScoringOutput out{MoveListWriter(pos), search};
    list_captures(pos, out);
    out.list.finish();
}

void store_pv_line(ClassicSearch &search, int ply, Move move)
{
    search.pv_line[ply][ply] = move;
    // With ply 2 and pv_line_end[3] = 5, columns 3 and 4 are copied and row 2 ends at 5; an empty
    // child row (end 3) leaves just the move.
    for (int j = ply + 1; j < search.pv_line_end[ply + 1]; j++)
        search.pv_line[ply][j] = search.pv_line[ply + 1][j];
    search.pv_line_end[ply] = search.pv_line_end[ply + 1];
}

void boost_pv_move(Position &pos, ClassicSearch &search, int ply)
{
    search.follow_previous_line = false;
    for (int i = pos.ply_first_move[ply]; i < pos.ply_first_move[ply + 1]; i++) {
        if (pos.move_list[i].move == search.pv_line[0][ply]) {
            pos.move_list[i].order_score += PV_MOVE_BONUS;
            search.follow_previous_line = true;
            return;
        }
    }
}

void pick_next_move(Position &pos, int slot, int end)
{
    ScoredMove *const list = pos.move_list;
    // Scores are never negative, so -1 lets the first entry win.
    int best_score = -1;
    int best = slot;
    for (int j = slot; j < end; j++) {
        if (list[j].order_score > best_score) {
            best_score = list[j].order_score;
            best = j;
        }
    }
    const ScoredMove chosen = list[best];
    list[best] = list[slot];
    list[slot] = chosen;
}

void credit_history(ClassicSearch &search, int from, int to, int depth)
{
    int &credit = search.history_score[from][to];
    // Comparing with the room left avoids overflowing the sum: credit 2137483640 leaves 7, so
    // depth 9 gives the cap.
    credit = depth > HISTORY_SCORE_CAP - credit ? HISTORY_SCORE_CAP : credit + depth;
}

void clear_search_tables(ClassicSearch &search)
{
    // search_position takes a zero in pv_line[0][0] to mean no move was found.
    for (auto &row : search.pv_line)
        for (Move &cell : row)
            cell = 0;
    for (auto &row : search.history_score)
        for (int &credit : row)
            credit = 0;
}
