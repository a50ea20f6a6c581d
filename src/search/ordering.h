// Move ordering and the principal variation: the ordering scores, the
// triangular line table, the previous-line bonus, the history table and
// the selection step.
#pragma once

#include "position/board.h"
#include "search/search.h"

// Ordering scores: a promotion CAPTURE_SCORE_BASE + 10 * the piece it
// becomes (1000010..1000040, knight..queen); any other move to an occupied
// square CAPTURE_SCORE_BASE + 10 * victim - attacker; a move to an empty
// square its history credit.
constexpr int CAPTURE_SCORE_BASE = 1000000;
// Added to the ordering score of the previous line's move at its ply.
constexpr int PV_MOVE_BONUS = 10000000;
// History credits stop growing here, so that a credit plus PV_MOVE_BONUS
// always fits an int.  No search of this engine's length reaches it.
constexpr int HISTORY_SCORE_CAP = 2147483647 - PV_MOVE_BONUS;

// Gives the freshly generated moves of the position's search ply their
// ordering scores.  Inline: every node calls it once.  Every move's three
// candidate scores are computed and one is selected without a branch: the
// kinds of move come in no predictable order.
inline void score_moves(Position &pos, const SearchContext &search)
{
    const int ply = pos.search_ply;
    const int end = pos.ply_first_move[ply + 1];
    for (int i = pos.ply_first_move[ply]; i < end; i++) {
        ScoredMove &entry = pos.move_list[i];
        const Move m = entry.move;
        const int from = move_from(m), to = move_to(m);
        const int capture = CAPTURE_SCORE_BASE + 10 * pos.square_piece[to] - pos.square_piece[from];
        const int quiet = search.history_score[from][to];
        const int promotion = CAPTURE_SCORE_BASE + 10 * move_promotion(m);
        const int score = pos.square_color[to] != EMPTY ? capture : quiet;
        entry.order_score = (move_flags(m) & MOVE_PROMOTION) ? promotion : score;
    }
}

// Empties row p of the line table (inline: every node calls it).
inline void reset_pv_line(SearchContext &search, int ply) { search.pv_line_end[ply] = ply; }
// Row p becomes the move followed by row p + 1.
void store_pv_line(SearchContext &search, int ply, Move move);
// Lifts the previous line's move for this ply to the front of the order, or
// clears follow_previous_line when the node does not have it.
void boost_pv_move(Position &pos, SearchContext &search, int ply);
// Brings the best-scored entry of slots i..end-1 into slot i; ties go to
// the entry nearest slot i.
void pick_next_move(Position &pos, int slot, int end);
// Credits a move that raised alpha at a full-width node.
void credit_history(SearchContext &search, int from, int to, int depth);
// Clears the line table and the history table before a search.
void clear_search_tables(SearchContext &search);
