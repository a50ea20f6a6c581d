// What both searches share: the budgets a front end sets, the hooks it
// hands a search, the clock and node count of the search that runs, and
// the result it leaves.  Each search keeps its own tables apart
// (search/classic/classic.h, search/modern/modern.h); neither prints or
// reads anything: the front end hears of each line through the report hook
// and is asked at every clock check whether to stop.
#pragma once

#include <climits>
#include <cstdint>

#include "position/board.h"
#include "search/score.h"

// Plies without a capture or pawn move after which a game is drawn.
constexpr int FIFTY_MOVE_LIMIT = 100;
// The time budget of a search without a time limit (some nine hours).
constexpr int NO_TIME_LIMIT_MS = 33554432;
// Nodes between two looks at the clock (and calls of the stop hook).
constexpr int CLOCK_CHECK_INTERVAL = 1024;

// At most this many root moves may be named for a search to choose among.
constexpr int MAX_SEARCH_ROOT_MOVES = 256;

struct SearchContext;

// What a report leaves empty when its search does not keep the figure.
constexpr int REPORT_EMPTY = -1;

// One line of an iteration, as the report hook hears of it: the classic
// search reports each completed iteration once; the modern search each
// line of each completed iteration (best first), and a bound at once when
// an aspiration window fails (bound other than BOUND_EXACT).
struct SearchReport {
    int depth;
    int seldepth;        // the deepest ply reached; REPORT_EMPTY in the classic search
    int multipv;         // 1 for the best line, 2 for the next, ...; REPORT_EMPTY in the classic search
    int score;           // from the side to move at the root, in the search's own units (a pawn is
                         // 90 in the classic search, 100 in the modern one)
    int bound;           // ScoreBound; BOUND_NONE in the classic search, whose scores are all exact
    long long nodes;     // since the start of the search (all threads)
    int64_t elapsed_ms;  // since the start of the search
    int hashfull;        // per mille of the table in use; REPORT_EMPTY in the classic search
    const Move *line;    // the line, its first move the root's
    int line_length;
};

// The front end's hooks into a search.  Each hears the search's context
// and `user`, the pointer the front end put beside them (what it needs to
// know to answer, so that it keeps no globals for that).
//   report: after each line of an iteration; formats the front end's line.
//   current_move: the modern search's main thread, as it starts on a root
//     move (from the first second of a search on): the iteration, the move
//     and its number (1 for the first).  The classic search never calls it.
//   stop: at every clock check (every CLOCK_CHECK_INTERVAL nodes), after
//     the deadline has been looked at; true ends the search as a time-out
//     would.  It may change the budgets and restart the clock (a ponder
//     search becoming a timed one, search/clock.h).
using ReportHook = void (*)(const SearchContext &search, const SearchReport &report, void *user);
using CurrentMoveHook = void (*)(const SearchContext &search, int depth, Move move, int number, void *user);
using StopHook = bool (*)(SearchContext &search, void *user);
struct SearchHooks {
    ReportHook report = nullptr;             // none: the search is silent
    CurrentMoveHook current_move = nullptr;  // none: nobody hears of root moves
    StopHook stop = nullptr;                 // none: only the clock ends it
    void *user = nullptr;
};

// What a search leaves for the front end.
struct SearchResult {
    // The move to play, and line[0 .. line_length-1] the line it begins
    // (line[0] is the move).  The move is 0 only when the search may play
    // no legal move.
    Move move = 0;
    Move line[PLY_LIMIT];
    int line_length = 0;
    // The last completed iteration: its depth (0 when none was completed),
    // its score and its line.  A search cut short in a later iteration may
    // have found a better move since, which is then the move to play.
    int completed_depth = 0;
    int completed_score = 0;
    Move completed_line[PLY_LIMIT];
    int completed_line_length = 0;
};

// What every search shares: its budgets and hooks, set by the front end;
// its clock and node count; and its result.
struct SearchContext {
    // Budgets.  time_limit_ms: milliseconds from the start of the search;
    // depth_limit: the last iteration's depth (read before every
    // iteration; 0 or less: no iteration at all).  The ceilings cap both for harnesses
    // that must keep every search short (fuzzing); the engine leaves them
    // wide open.
    int time_limit_ms = NO_TIME_LIMIT_MS;
    int depth_limit = 4;
    int search_depth_ceiling = INT_MAX;
    int search_time_ceiling_ms = INT_MAX;
    // When search_root_move_count is above 0, the root searches only the
    // moves of search_root_moves and the others not at all ("go
    // searchmoves"); 0: every move.
    Move search_root_moves[MAX_SEARCH_ROOT_MOVES];
    int search_root_move_count = 0;

    SearchHooks hooks;

    // The clock: when the search started and when its time is up, in
    // get_ms() milliseconds.  subsecond_clock_seen: some reading of the
    // clock had a non-zero millisecond part.  clock_restarts: how often the
    // running search's clock was restarted (restart_search_clock, on
    // "ponderhit"); a search that times itself from the moment its clock
    // runs starts over when this count moves.
    int64_t search_start_ms = 0;
    int64_t search_deadline_ms = 0;
    bool subsecond_clock_seen = false;
    int clock_restarts = 0;
    // Nodes entered since the start of the search, full-width and
    // quiescence alike.  64 bits wide, so that an analysis of hours
    // cannot wrap it.
    long long node_count = 0;
    bool time_expired = false;  // raised once the search must end
    int iteration_depth = 0;    // the iteration in progress (or last run)

    SearchResult result;
};

// Keeps a completed iteration's line as the search's result.  A line
// longer than completed_line holds is cut to its first PLY_LIMIT moves
// here, where a search's completed line is handed over.
inline void keep_completed_line(SearchContext &search, const Move *line, int length)
{
    SearchResult &result = search.result;
    result.completed_line_length = length < 0 ? 0 : length > PLY_LIMIT ? PLY_LIMIT : length;
    for (int k = 0; k < result.completed_line_length; k++)
        result.completed_line[k] = line[k];
}

// True when the search may play m at the root: search_root_moves names it,
// or names no move at all.
inline bool may_play_at_root(const SearchContext &search, Move m)
{
    for (int k = 0; k < search.search_root_move_count; k++)
        if (search.search_root_moves[k] == m)
            return true;
    return search.search_root_move_count == 0;
}
