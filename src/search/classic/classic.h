// The classic search: iterative deepening over an alpha-beta search with a
// null move and a quiescence search, on the classic evaluation.  It takes
// its budgets, hooks and clock from the SearchContext it is handed and
// leaves its result there; what it keeps of its own (the line table, the
// history table and the evaluation's pawn table) is in a ClassicSearch the
// front end owns.
#pragma once

#include "eval/classic/evaluate.h"
#include "position/board.h"
#include "search/search.h"

// Non-pawn material (by the piece counts) above which the null move is
// reduced by three plies rather than two.
constexpr int NULL_MOVE_MATERIAL = 1500;

// The classic search's own tables.
struct ClassicSearch {
    // The context of the search in progress (set by search_position).
    SearchContext *context = nullptr;
    // pv_line[p][c]: the best line found by the node at search ply p, its
    // own move in column p, the reply in column p + 1, ... up to
    // pv_line_end[p] - 1.  Row 0 is the line from the root; pv_line[0][0]
    // is the engine's move.
    Move pv_line[PLY_LIMIT][PLY_LIMIT];
    int pv_line_end[PLY_LIMIT];
    // True while the search still walks the line of the previous iteration.
    bool follow_previous_line = false;
    // history_score[from][to]: credit of the move from..to in this search.
    int history_score[64][64];
    // What the evaluation remembers of pawn structures; kept from search to
    // search (an entry answers only for exactly its pawns).
    PawnTable pawn_table;
};

// Chooses a move by iterative deepening within the context's budgets and
// leaves it in the context's result: the move, the line it begins, and
// the last completed iteration.  The move is 0 only when the search may
// play no legal move: a search stopped before it had one leaves the first
// legal move it may play, as a line of one.  The line table keeps the move
// in pv_line[0][0] and its line in pv_line[0][0 .. pv_line_end[0]-1] too.
// The position is as before the call.
void search_position(Position &pos, SearchContext &context, ClassicSearch &search);
int alpha_beta_search(Position &pos, ClassicSearch &search, int alpha, int beta, int depth, bool null_move_allowed);
int quiescence_search(Position &pos, ClassicSearch &search, int alpha, int beta);
