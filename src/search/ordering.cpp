/*
 * Keeps the best line in a triangular table and orders moves by score. Row 0 of that table tells
 * boost_pv_move which move to lift at a ply; pick_next_move then brings the highest score forward,
 * one slot per call.
 */
#include "search/ordering.h"

#include "position/board.h"

Move pv_line[PLY_LIMIT][PLY_LIMIT];
int pv_line_end[PLY_LIMIT];
bool follow_previous_line;
int history_score[64][64];

void store_pv_line(int ply, Move move)
{
    pv_line[ply][ply] = move;
    // The row below must be complete by now: at ply 2 with pv_line_end[3] at 5, columns 3 and 4
    // are copied.
    for (int j = ply + 1; j < pv_line_end[ply + 1]; j++)
        pv_line[ply][j] = pv_line[ply + 1][j];
    pv_line_end[ply] = pv_line_end[ply + 1];
}

void boost_pv_move(int ply)
{
    follow_previous_line = false;
    for (int i = ply_first_move[ply]; i < ply_first_move[ply + 1]; i++) {
        if (move_list[i].move == pv_line[0][ply]) {
            move_list[i].order_score += PV_MOVE_BONUS;
            follow_previous_line = true;
            return;
        }
    }
}

void pick_next_move(int slot, int end)
{
    int best_score = -1;
    int best = slot;
    for (int j = slot; j < end; j++) {
        if (move_list[j].order_score > best_score) {
            best_score = move_list[j].order_score;
            best = j;
        }
    }
    ScoredMove chosen = move_list[best];
    move_list[best] = move_list[slot];
    move_list[slot] = chosen;
}

void credit_history(int from, int to, int depth)
{
    int &credit = history_score[from][to];
    // Compares depth with the room left before adding, so the sum cannot overflow an int.
    credit = depth > HISTORY_SCORE_CAP - credit ? HISTORY_SCORE_CAP : credit + depth;
}

void clear_search_tables()
{
    for (auto &row : pv_line)
        for (Move &cell : row)
            cell = 0;
    for (auto &row : history_score)
        for (int &credit : row)
            credit = 0;
}
