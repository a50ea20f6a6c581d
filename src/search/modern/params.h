// The modern search's figures in one place: its capacities, and every
// margin, depth and factor its pruning, reductions, windows and clock use.
// Each is used exactly as written here (a factor that is a double stays a
// double computation), so that a figure changed here is the whole of the
// change.
#pragma once

#include "search/modern/modern.h"
#include "search/search.h"

// Capacities ------------------------------------------------------------

// The plies a search may go from the root (MODERN_MAX_PLY) and its deepest
// iteration (MODERN_MAX_DEPTH) are in modern.h, where the front ends read
// them.

// Moves of one position the search keeps (no legal position has more).
constexpr int MAX_MOVES = 256;
// Larger than any score: the full window is (-MODERN_INFINITE_SCORE,
// MODERN_INFINITE_SCORE).
constexpr int MODERN_INFINITE_SCORE = 32000;
constexpr int INFINITE_SCORE = MODERN_INFINITE_SCORE;
// Quiet moves of a node remembered for the history's penalty.
constexpr int MAX_QUIETS_TRIED = 64;

// Aspiration windows (aspiration.h) -------------------------------------

// A window's half width at first, and the width past which the search
// gives up narrowing and takes the full window.
constexpr int ASPIRATION_FIRST_DELTA = 25;
constexpr int ASPIRATION_FULL_DELTA = 800;
// The first iteration searched on a window around the last score.
constexpr int ASPIRATION_MIN_DEPTH = 4;

// Pruning before the moves ----------------------------------------------

// Reverse futility: at most this depth, the static score this much per
// ply (one ply less while improving) above beta.
constexpr int REVERSE_FUTILITY_DEPTH = 6;
constexpr int REVERSE_FUTILITY_MARGIN = 90;
// Null move: from this depth on; the reduction is the base plus a ply per
// NULL_MOVE_DEPTH_DIVISOR of depth plus a ply per NULL_MOVE_EVAL_DIVISOR
// centipawns of the static score above beta, the last at most
// NULL_MOVE_EVAL_PLIES.
constexpr int NULL_MOVE_MIN_DEPTH = 3;
constexpr int NULL_MOVE_BASE_REDUCTION = 3;
constexpr int NULL_MOVE_DEPTH_DIVISOR = 4;
constexpr int NULL_MOVE_EVAL_DIVISOR = 200;
constexpr int NULL_MOVE_EVAL_PLIES = 3;
// Without a move from the table, a PV or cut node from this depth on is
// searched a ply less.
constexpr int NO_TABLE_MOVE_DEPTH = 6;

// Pruning in the move loop ----------------------------------------------

// Move-count pruning: at most this depth, the quiet moves after the first
// (MOVE_COUNT_BASE + depth * depth) legal ones, half as many when not
// improving.
constexpr int MOVE_COUNT_DEPTH = 8;
constexpr int MOVE_COUNT_BASE = 3;
// Futility: at most this depth, a quiet move whose static score plus
// FUTILITY_BASE + FUTILITY_PER_DEPTH * depth stays at or below alpha.
constexpr int FUTILITY_DEPTH = 8;
constexpr int FUTILITY_BASE = 100;
constexpr int FUTILITY_PER_DEPTH = 110;
// Exchange pruning: at most this depth, a move that loses more than this
// many centipawns per ply in the exchange on its square.
constexpr int SEE_PRUNE_DEPTH = 6;
constexpr int SEE_QUIET_MARGIN = -60;
constexpr int SEE_CAPTURE_MARGIN = -100;

// Late-move reductions --------------------------------------------------

// reductions[depth][move number] = REDUCTION_BASE + log(depth) *
// log(move number) / REDUCTION_DIVISOR, in doubles, cut to an integer.
constexpr double REDUCTION_BASE = 0.75;
constexpr double REDUCTION_DIVISOR = 2.25;
// Reductions from this depth on.
constexpr int REDUCTION_MIN_DEPTH = 3;
// A quiet move's reduction shrinks by a ply per this much history credit
// (and grows by a ply per this much discredit).
constexpr int REDUCTION_HISTORY_DIVISOR = 12000;

// History ---------------------------------------------------------------

// The credits of the butterfly table stay within plus or minus this.
constexpr int HISTORY_LIMIT = 16384;
// A cutoff's credit: HISTORY_BONUS_FACTOR * depth * depth, at most
// HISTORY_BONUS_MAX.
constexpr int HISTORY_BONUS_FACTOR = 16;
constexpr int HISTORY_BONUS_MAX = 1600;

// Quiescence ------------------------------------------------------------

// Delta pruning: a capture whose victim, with this margin, cannot lift the
// stand-pat score to alpha.
constexpr int DELTA_MARGIN = 200;

// The clock -------------------------------------------------------------

// The soft stop: no new iteration once the time passes the soft limit
// times a factor that falls as the best move stands.  The factor is
// SOFT_STOP_NEW_BEST just after a change of best move, 1.0 when it stood
// once, SOFT_STOP_STABLE from SOFT_STOP_STABLE_COUNT iterations unchanged
// on, and SOFT_STOP_SETTLED from SOFT_STOP_SETTLED_COUNT on.
constexpr double SOFT_STOP_NEW_BEST = 1.3;
constexpr double SOFT_STOP_STABLE = 0.8;
constexpr int SOFT_STOP_STABLE_COUNT = 2;
constexpr double SOFT_STOP_SETTLED = 0.55;
constexpr int SOFT_STOP_SETTLED_COUNT = 4;
// With one legal move a timed search stops after this depth.
constexpr int SINGLE_MOVE_DEPTH = 8;
// The current-move hook is called from this many milliseconds into a
// search, and a failed aspiration search's bound is reported from this
// many on.
constexpr int CURRENT_MOVE_REPORT_MS = 1000;
constexpr int BOUND_REPORT_MS = 2000;

// The clock budget (time.cpp) -------------------------------------------

// The moves a budget spreads the time over when the control does not say,
// and at most, whatever it says.
constexpr int TIME_MOVES_UNKNOWN = 25;
constexpr int TIME_MOVES_MAX = 40;
// Held back from the time left: this fraction of it (1/N), at most
// TIME_RESERVE_MAX_MS.
constexpr long long TIME_RESERVE_DIVISOR = 10;
constexpr long long TIME_RESERVE_MAX_MS = 1000;
// The hard limit is at most this many times the aim.
constexpr long long TIME_HARD_FACTOR = 4;
// The hard limit stays this far inside the clock.
constexpr long long TIME_CLOCK_MARGIN_MS = 30;

// Weakened play (strength.cpp) ------------------------------------------

// The node budget by Elo: STRENGTH_PIVOT_NODES at STRENGTH_PIVOT_ELO,
// doubling every STRENGTH_ELO_PER_DOUBLING_BELOW points below it and every
// STRENGTH_ELO_PER_DOUBLING_ABOVE above, never below STRENGTH_MIN_NODES.
constexpr int STRENGTH_PIVOT_ELO = 2000;
constexpr int STRENGTH_PIVOT_NODES = 19000;
constexpr double STRENGTH_ELO_PER_DOUBLING_BELOW = 150.0;
constexpr double STRENGTH_ELO_PER_DOUBLING_ABOVE = 300.0;
constexpr long long STRENGTH_MIN_NODES = 40;
// The spread of the choice among the lines, in centipawns: a point per
// STRENGTH_NOISE_DIVISOR Elo below STRENGTH_NOISE_ELO, at least
// STRENGTH_MIN_NOISE.
constexpr int STRENGTH_NOISE_ELO = 1800;
constexpr int STRENGTH_NOISE_DIVISOR = 7;
constexpr int STRENGTH_MIN_NOISE = 5;
