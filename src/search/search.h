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
extern int time_limit_ms;   // milliseconds from the start of the search
extern int depth_limit;     // last iteration depth; 0 or less: none

// Hard ceilings on both budgets, for harnesses that must keep every search
// short (fuzzing).  The engine itself leaves them wide open.
extern int search_depth_ceiling;
extern int search_time_ceiling_ms;

// The last completed iteration of the latest search: its depth (0 when
// none completed or the book chose the move), score and line.  For
// callers that need the judgement behind a move, not just the move.
struct IterationResult {
    int depth;
    int score;
    int line_length;
    Move line[PLY_LIMIT];
};
extern IterationResult last_iteration;

// Chooses the engine's move: from the book, or by iterative deepening.
// Leaves it in pv_line[0][0] (0 when there is none); the position is as
// before the call.
void find_best_move(int output_mode);
int alpha_beta_search(int alpha, int beta, int depth, bool null_move_allowed);
int quiescence_search(int alpha, int beta);
