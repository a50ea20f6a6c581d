// The search: the driver's iterative deepening, the alpha-beta search and
// the quiescence search.
#pragma once

#include "position/types.h"

constexpr int MATE_SCORE = 10000;
constexpr int MATE_BOUND = 9000;
constexpr int NULL_MOVE_MATERIAL = 1500;
constexpr int FIFTY_MOVE_LIMIT = 100;
constexpr int NO_TIME_LIMIT_MS = 33554432;

// What find_best_move prints for each completed iteration.
enum OutputMode { OUTPUT_SILENT = 0, OUTPUT_CONSOLE = 1, OUTPUT_POST = 2, OUTPUT_UCI = 3 };

// Budgets of one search, set by the front ends.
extern int time_limit_ms;  // milliseconds from the start of the search
extern int depth_limit;    // last iteration depth; 0 or less: none

// The root moves a search may choose among ("go searchmoves"): when
// search_root_move_count is above 0, the root searches only the moves of
// search_root_moves and the others not at all.  0: every move.
constexpr int MAX_SEARCH_ROOT_MOVES = 256;
extern Move search_root_moves[MAX_SEARCH_ROOT_MOVES];
extern int search_root_move_count;

// The last search's last completed iteration: its depth (0 when none was
// completed, or the book answered), its score and its line (the line an
// unfinished iteration leaves in pv_line may be shorter or another).
extern int completed_depth;
extern int completed_score;
extern Move completed_line[PLY_LIMIT];
extern int completed_line_length;

// Hard ceilings on both budgets, for harnesses that must keep every search
// short (fuzzing).  The engine itself leaves them wide open.
extern int search_depth_ceiling;
extern int search_time_ceiling_ms;

// The depth of the iteration in progress (or last run).
extern int iteration_depth;

// Chooses the engine's move: from the book, or by iterative deepening.
// Leaves it in pv_line[0][0] and the line it begins in
// pv_line[0][0 .. pv_line_end[0]-1] (a book move is a line of one).  The
// move is 0 only when the search may play no legal move: a search stopped
// before it had one leaves the first legal move it may play, as a line of
// one.  The position is as before the call.
void find_best_move(int output_mode);
int alpha_beta_search(int alpha, int beta, int depth, bool null_move_allowed);
int quiescence_search(int alpha, int beta);
