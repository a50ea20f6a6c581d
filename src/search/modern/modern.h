// The modern search: iterative deepening with aspiration windows over a
// principal-variation search with a transposition table, null move, late
// move reductions, futility pruning and a quiescence search with delta
// pruning, on the modern evaluation (eval/modern/evaluate.h), run by one or
// more threads that share the table.
//
// It keeps its state in a ModernSearch the front end creates once (the
// table and the threads' own positions and tables are allocated by its
// first search or the first change of their sizes, never during the search
// proper).  A search takes its budgets, its hooks and its clock
// from the SearchContext it is handed, exactly as the classic search does,
// and leaves its result in the context's result as the classic search
// does.  Scores are in centipawns; mate scores are MATE_SCORE - plies to
// the mate (search/score.h).
#pragma once

#include <cstdint>

#include "position/board.h"
#include "search/search.h"

// A build may lower the ceilings of the table's size and the number of
// threads (the fuzz targets do, so that no input can ask for more memory
// than the fuzzer allows a process); every way of setting them, the command
// line, "setoption" and configure_modern_search, clamps or refuses there.
#ifdef VEXA_MAX_THREADS
constexpr int MODERN_MAX_THREADS = VEXA_MAX_THREADS;
#else
constexpr int MODERN_MAX_THREADS = 64;
#endif
constexpr int MODERN_MIN_HASH_MB = 1;
#ifdef VEXA_MAX_HASH_MB
constexpr int MODERN_MAX_HASH_MB = VEXA_MAX_HASH_MB;
#else
constexpr int MODERN_MAX_HASH_MB = 4096;
#endif
constexpr int MODERN_MAX_MULTIPV = 64;
// Plies a modern search may go from the root, quiescence included: the
// height of each thread's stacks and of its killer and line tables.
constexpr int MODERN_MAX_PLY = 96;
// The modern search's deepest iteration, whatever its depth budget; a
// side in check is no longer given a ply more from this depth on.
constexpr int MODERN_MAX_DEPTH = 90;
static_assert(MODERN_MAX_DEPTH < MODERN_MAX_PLY, "the deepest iteration lies within the plies a search may go");
constexpr int MODERN_MIN_ELO = 1000;
constexpr int MODERN_MAX_ELO = 2600;

// The parts of the search that can be switched off one by one, so that a
// match can measure what each of them is worth (the engine plays with all).
enum ModernPart : unsigned {
    PART_TABLE = 1u << 0,             // the transposition table
    PART_PVS = 1u << 1,               // null windows after the first move
    PART_ASPIRATION = 1u << 2,        // windows around the last score
    PART_KILLERS = 1u << 3,           // killer moves first among the quiet ones
    PART_COUNTERS = 1u << 4,          // the counter move next
    PART_EXCHANGE_ORDER = 1u << 5,    // losing captures after the quiet moves
    PART_REDUCTIONS = 1u << 6,        // late-move reductions
    PART_NULL_MOVE = 1u << 7,         // null-move pruning
    PART_FUTILITY = 1u << 8,          // futility and reverse futility pruning
    PART_MOVE_COUNT = 1u << 9,        // late quiet moves and losing exchanges passed over
    PART_DELTA = 1u << 10,            // delta pruning in the quiescence search
    PART_CHECK_EXTENSION = 1u << 11,  // a ply more for a side in check
    PART_SOFT_TIME = 1u << 12,        // stopping early by the soft limit
};
constexpr int MODERN_PART_COUNT = 13;
// The part's name ("table", "pvs", ...) or nullptr past the last one.
const char *modern_part_name(int index);

struct ModernSettings {
    int hash_mb = 16;  // size of the transposition table
    int threads = 1;   // threads searching the same position
    int multipv = 1;   // best lines searched and reported
    bool limit_strength = false;
    int elo = MODERN_MAX_ELO;     // the strength asked for, while limit_strength
    unsigned disabled_parts = 0;  // ModernPart bits switched off
    // The network (set_modern_network) instead of the hand-written
    // evaluation.
    bool use_network = false;
};

// What one search is asked beyond the SearchContext's budgets.
struct ModernRequest {
    // The time the search aims at, in milliseconds from the moment its
    // clock runs (the start of the search, or for a ponder search the
    // moment "ponderhit" restarts its clock): no new iteration is begun past
    // it, nor past a fraction of it while the best move stays the same.
    // The deadline of the SearchContext is the hard limit the search never
    // passes.  0: aim at the hard limit.
    int soft_time_ms = 0;
    // A mate search: the search ends after the first iteration that proves
    // a mate in this many moves or fewer for the side to move.  0: none.
    int mate_moves = 0;
};

struct ModernSearch;
// A network of eval/network/network.h.
struct Network;

// A modern search with these settings; nullptr when the memory could not
// be had.  Its table and threads are made later, by the first search (or
// build_modern_search) or the first change of Hash or Threads, so that a
// program that never searches with it never pays for them.
ModernSearch *create_modern_search(const ModernSettings &settings);
void destroy_modern_search(ModernSearch *modern);
// Makes the table and the threads unless they are made already; false when
// not even the smallest table could be had (the search cannot run).
bool build_modern_search(ModernSearch &modern);
// Whether the table and the threads are made.
bool modern_search_built(const ModernSearch &modern);
// Changes the settings; the table is reallocated (and so cleared) only
// when its size changes, the old one freed first.  When the size asked for
// cannot be had, the largest of its halves down to the smallest size that
// can be is kept, and the answer is false: modern_settings tells the size
// kept (when none, the search stays unbuilt and the size asked for stays).
bool configure_modern_search(ModernSearch &modern, const ModernSettings &settings);
const ModernSettings &modern_settings(const ModernSearch &modern);
// Empties the transposition table and the tables the threads learn from.
void clear_modern_search(ModernSearch &modern);
// Per mille of the table's entries written by recent searches.
int modern_hashfull(const ModernSearch &modern);
// The network the search evaluates with while its settings ask for one
// (use_network); it belongs to the caller and must outlive the searches.
// Without one the search keeps to the hand-written evaluation.
void set_modern_network(ModernSearch &modern, const Network *network);

// Searches the position within the budgets of `search`; see above.  The
// position is as before the call.  Builds the search first when it is not
// built (see build_modern_search); when that fails it returns at once and
// leaves the result as it was.
void modern_search_position(Position &pos, SearchContext &search, ModernSearch &modern, const ModernRequest &request);

// A clock budget for the modern search: the time it aims at and the time it
// may take at most, from the time left, the increment, the moves to the
// next time control (0: unknown) and the overhead of a move (the time the
// clock loses to the GUI and the pipes beyond what the engine thinks).
struct ModernTime {
    int soft_ms;
    int hard_ms;
};
ModernTime modern_time_budget(long long time_left_ms, long long increment_ms, int moves_to_go, int overhead_ms = 0);
