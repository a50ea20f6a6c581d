// Move ordering and the principal variation: the triangular line table, the
// previous-line flag and bonus, the history table and the selection step.
#pragma once

#include "position/types.h"

// pv_line[p][c]: the best line found by the node at search ply p, its own
// move in column p, the reply in column p + 1, ... up to pv_line_end[p] - 1.
// Row 0 is the line from the root; pv_line[0][0] is the engine's move.
extern Move pv_line[PLY_LIMIT][PLY_LIMIT];
// pv_line_end[p]: the column after the last move of row p (p when empty).
extern int pv_line_end[PLY_LIMIT];
// True while the search still walks the line of the previous iteration.
extern bool follow_previous_line;
// history_score[from][to]: credit of the move from..to in the current search.
extern int history_score[64][64];

// Added to the ordering score of the previous line's move at its ply.
constexpr int PV_MOVE_BONUS = 10000000;
// History credits stop growing here, so that a credit plus PV_MOVE_BONUS
// always fits an int.  No search of this engine's length reaches it.
constexpr int HISTORY_SCORE_CAP = 2147483647 - PV_MOVE_BONUS;

// Empties row p of the line table (inline: every node calls it).
inline void reset_pv_line(int ply) { pv_line_end[ply] = ply; }
// Row p becomes the move followed by row p + 1.
void store_pv_line(int ply, Move move);
// Lifts the previous line's move for this ply to the front of the order, or
// clears follow_previous_line when the node does not have it.
void boost_pv_move(int ply);
// Brings the best-scored entry of slots i..end-1 into slot i; ties go to
// the entry nearest slot i.
void pick_next_move(int slot, int end);
// Credits a move that raised alpha at a full-width node.
void credit_history(int from, int to, int depth);
// Clears the line table and the history table before a search.
void clear_search_tables();
