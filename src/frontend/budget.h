// The search's budgets: every conversion of a clock, a move time, a depth
// or a node count into the limits a search runs under, for both searches
// and all three front ends.  UCI's "go", XBoard's "level", "st", "sd" and
// "time" and the console's "st" and "sd" each read their numbers and hand
// them here.  The modern search's own clock rule (modern_time_budget,
// search/modern) is called from here too.
#pragma once

#include <climits>

#include "frontend/game.h"

// "st" takes at most this many seconds (their milliseconds fit an int).
constexpr int MAX_SEARCH_SECONDS = 2147483;

// How deep the searches go, from the floor up:
//   PLY_LIMIT (position/types.h, 32): the plies of the position's move
//     list; the classic search stops at ply PLY_LIMIT - 1 and keeps lines
//     of at most PLY_LIMIT moves, and a search's result holds as many.
//   MODERN_MAX_PLY (search/modern/modern.h, 96): the plies a modern search
//     may go from the root, quiescence included.
//   MODERN_MAX_DEPTH (search/modern/modern.h, 90): the modern search's
//     deepest iteration.
//   MAX_SEARCH_DEPTH = MODERN_MAX_PLY: the deepest search a user may ask for
//     ("sd", "go depth", annotation depths) and the depth budget of a search
//     without one (analysis, "go infinite", pondering); the modern search
//     still stops at MODERN_MAX_DEPTH.
//   TIMED_SEARCH_DEPTH = PLY_LIMIT: the depth budget of a search the clock
//     ends ("st", "time", "go wtime"), as deep as the classic search's lines.
constexpr int MAX_SEARCH_DEPTH = MODERN_MAX_PLY;
constexpr int TIMED_SEARCH_DEPTH = PLY_LIMIT;

// "st SECONDS" (console and XBoard): that long a move, no deeper than
// TIMED_SEARCH_DEPTH.
void set_move_time_budget(SearchContext &search, int seconds);
// "sd DEPTH" (console and XBoard): that many plies, no time limit.
void set_depth_budget(SearchContext &search, int depth);

// XBoard.

// The increment of a "level" command in milliseconds, from what follows
// the word (MOVES BASE INCREMENT, the base in minutes or minutes:seconds,
// the increment in seconds with an optional fraction); -1 when they cannot
// be read, and the increment before stays.
int xboard_level_increment_ms(const char *args);
// The same, with MOVES (the moves of a control, 0 for the whole game, a
// negative count as 0); false when the words cannot be read.
bool read_xboard_level(const char *args, int &moves, int &increment_ms);
// The budget of the "time" command: a twentieth of the clock plus the
// increment, but never more than the clock holds less a safety margin.
// clock_cs is the engine's clock in centiseconds, increment_ms the
// increment of the last "level" in milliseconds.
int xboard_time_budget_ms(int clock_cs, int increment_ms);
// "time CENTISECONDS": the budget above, no deeper than TIMED_SEARCH_DEPTH.
void set_clock_budget(SearchContext &search, int clock_cs, int increment_ms);
// "analyze": as good as no limit.
void set_analysis_budget(SearchContext &search);

// What XBoard has said of the time and the depth, which the modern search
// reads together: "st" and "sd" stand beside a clock.
struct XBoardTimeControl {
    int moves_per_control = 0;  // "level"'s MOVES; 0: the whole game
    int increment_ms = 0;       // "level"'s increment
    int move_time_s = 0;        // "st" SECONDS; 0: none ("level" clears it)
    bool depth_set = false;     // "sd" was given
    int depth = 0;              // its DEPTH
};
// The modern search's budgets under XBoard, after "st", "sd" or "time":
// from the last clock (clock_cs; below 0 when none was given) the aim and
// the limit of modern_time_budget, the moves to go counted from the
// game's ply when a control has a number of moves, less the move
// overhead; with "st" its seconds less the overhead, the search's aim and
// limit alike, within the clock; with "sd" that depth, else
// TIMED_SEARCH_DEPTH.
void set_xboard_modern_budgets(Engine &game, const XBoardTimeControl &control, int clock_cs);
// The moves left of the control that the move at `game_ply` is in (0: the
// control is the whole game).
int xboard_moves_to_go(const XBoardTimeControl &control, int game_ply);

// Annotation ("annotate" and --annotate): each move searched to `depth`
// plies when it is above 0, else for `time_ms`, no deeper than
// TIMED_SEARCH_DEPTH.
void set_annotation_budget(SearchContext &search, int depth, int time_ms);

// UCI.

// The budget of "go movetime T" for the modern search: T less the move
// overhead, but at least T / 2 (0 for T at or below 0).
long long modern_move_time_ms(long long move_time_ms, int overhead_ms);

// The budget of a "go" with clock times, in milliseconds: time_left_ms and
// increment_ms are the engine's own, moves_to_go 0 when not given.
//   moves  = moves_to_go, or 30 when not given
//   keep   = min(time_left * 3 / 4, 20 ms * moves)  (held back for replies in transit)
//   budget = (time_left - keep) / (moves_to_go ? moves_to_go + 1 : 30) + increment * 3 / 4
//   then at most time_left - 50 ms, and at least 1 ms.
int uci_time_budget_ms(long long time_left_ms, long long increment_ms, int moves_to_go);

constexpr long long NOT_GIVEN = LLONG_MIN;

// What a "go" asks for: NOT_GIVEN where it gives no number.
struct GoRequest {
    long long clock_ms[2] = {NOT_GIVEN, NOT_GIVEN};
    long long increment_ms[2] = {0, 0};
    long long moves_to_go = 0;
    long long move_time = NOT_GIVEN;
    long long depth = NOT_GIVEN;
    long long nodes = NOT_GIVEN;
    long long mate = NOT_GIVEN;
    bool infinite = false;
    bool ponder = false;
};

// What the budgets make of a "go".
struct GoBounds {
    bool bounded;      // by a clock, a move time, a depth or a node count
    bool mate_search;  // "mate N" with N >= 1
    bool infinite;     // runs until "stop": asked for, or neither of the above
};

// Sets the game's budgets for a "go": the search's time and depth limits,
// the listener's node limit, the modern search's aim and mate length.
// The clock is the side to move's (the other one when only that is given);
// the move time, the depth and the node count each count when given.  The
// modern search's times leave game.move_overhead_ms for the way to the
// GUI; a move time shorter than its clock budget is searched to its end
// (no aim before it).
// Without any of them the search runs until "stop", or with "mate" until
// it finds the mate asked for.
GoBounds set_go_budgets(Engine &game, const GoRequest &go);
// A ponder search has no budget until "ponderhit" gives it the ones
// set_go_budgets set, from that moment: they move into the listener.
void keep_budgets_for_ponderhit(Engine &game, const GoBounds &bounds);
