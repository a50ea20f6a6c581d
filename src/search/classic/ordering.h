// Move ordering and the principal variation: the ordering scores, the
// triangular line table, the previous-line bonus, the history table and
// the selection step.
#pragma once

#include "position/board.h"
#include "position/movegen.h"
#include "search/classic/classic.h"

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

// The search's output for the generators (position/movegen.h): each move
// goes into the move list with its ordering score.
struct ScoringOutput {
    MoveListWriter list;
    const ClassicSearch &search;

    void quiet(int from, int to, int flags)
    {
        list.push(make_move_value(from, to, 0, flags), search.history_score[from][to]);
    }
    void capture(int from, int to, int flags)
    {
        const Position &pos = list.pos;
        list.push(make_move_value(from, to, 0, flags),
                  CAPTURE_SCORE_BASE + 10 * pos.square_piece[to] - pos.square_piece[from]);
    }
    void promotions(int from, int to, int flags)
    {
        for (int piece = KNIGHT; piece <= QUEEN; piece++)
            list.push(make_move_value(from, to, piece, flags | MOVE_PROMOTION), CAPTURE_SCORE_BASE + 10 * piece);
    }
};

// generate_moves and generate_captures with each move's ordering score:
// the same moves in the same order.
void generate_scored_moves(Position &pos, const ClassicSearch &search);
void generate_scored_captures(Position &pos, const ClassicSearch &search);

// Empties row p of the line table (inline: every node calls it).
inline void reset_pv_line(ClassicSearch &search, int ply) { search.pv_line_end[ply] = ply; }
// Row p becomes the move followed by row p + 1.
void store_pv_line(ClassicSearch &search, int ply, Move move);
// Lifts the previous line's move for this ply to the front of the order, or
// clears follow_previous_line when the node does not have it.
void boost_pv_move(Position &pos, ClassicSearch &search, int ply);
// Brings the best-scored entry of slots i..end-1 into slot i; ties go to
// the entry nearest slot i.
void pick_next_move(Position &pos, int slot, int end);
// Credits a move that raised alpha at a full-width node.
void credit_history(ClassicSearch &search, int from, int to, int depth);
// Clears the line table and the history table before a search.
void clear_search_tables(ClassicSearch &search);
