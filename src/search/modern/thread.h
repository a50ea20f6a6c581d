// The state of a modern search: what each thread keeps for itself
// (SearchThread: its position, its stack of plies, its moves, lines and
// history), what all threads of a search share (ModernShared: the table,
// the stop flag, the request), and the ModernSearch that holds both
// between searches.  Also the node count and the clock checks every node
// makes, and the entry points the rooms call across: iterate.cpp runs one
// thread's iterations, threads.cpp runs all threads of a search.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "eval/network/network.h"
#include "position/board.h"
#include "search/clock.h"
#include "search/modern/history.h"
#include "search/modern/modern.h"
#include "search/modern/params.h"
#include "search/modern/ttable.h"
#include "search/search.h"

// A move and its ordering score.
struct ScoredEntry {
    Move move;
    int score;
};

struct StackEntry {
    Move move;  // the move that led from this ply to the next (0: a pass)
    int moved;  // colour * 6 + piece of that move, on its destination
    int static_eval;
    bool in_check;
};

// A move of the root with its score and line from its last search.
struct RootMove {
    Move move;
    int score;
    int previous_score;
    int line_length;
    Move line[MODERN_MAX_PLY];
};

struct ModernShared;

// One thread's search: its own copy of the position and everything it
// learns on the way.
struct SearchThread {
    int index = 0;
    ModernShared *shared = nullptr;
    Position pos;
    // key[ply]: the 64-bit key of the position at this ply.
    uint64_t key[MODERN_MAX_PLY + 2];
    StackEntry stack[MODERN_MAX_PLY + 4];
    // network[ply]: the network's accumulator of the position at this ply,
    // made when it is needed, while evaluation_network is set (at the
    // root, from the search's network and settings).
    NetworkPly network[MODERN_MAX_PLY + 2];
    const Network *evaluation_network = nullptr;
    // moves[ply]: the moves of the node at this ply with their scores.
    ScoredEntry moves[MODERN_MAX_PLY][MAX_MOVES];
    MoveHistory history;
    // line[ply]: the best line found from this ply, line_length[ply] long.
    Move line[MODERN_MAX_PLY + 1][MODERN_MAX_PLY + 1];
    int line_length[MODERN_MAX_PLY + 1];
    RootMove root_moves[MAX_MOVES];
    int root_count = 0;
    int pv_index = 0;  // the MultiPV line being searched (0: the best)
    int root_depth = 0;
    int seldepth = 0;
    int completed_depth = 0;
    // The main thread of a weakened search: the lines of its last completed
    // iteration, best first, to choose from.
    RootMove completed_lines[MODERN_MAX_MULTIPV];
    int completed_line_count = 0;
    std::atomic<long long> nodes{0};
    int clock_countdown = CLOCK_CHECK_INTERVAL;
};

// What all threads of a search share.
struct ModernShared {
    TranspositionTable table;
    std::atomic<bool> stop{false};
    SearchContext *context = nullptr;  // the main thread's budgets and hooks
    const ModernRequest *request = nullptr;
    int multipv = 1;
    unsigned off = 0;        // ModernPart bits switched off
    long long node_cap = 0;  // a weakened search's node budget (0: none)
    // When the soft time is measured from: the start of the search, or the
    // moment the main thread saw the clock restarted (the last of
    // clock_restarts_seen restarts).
    int64_t timing_start = 0;
    int clock_restarts_seen = 0;
    // The main thread's iteration when the clock was last restarted (0:
    // never): one begun before "ponderhit" ends by the soft limit, wherever
    // it stands, since the time it has had was thinking on the GUI's time.
    int restart_iteration = 0;
    ModernSearch *owner = nullptr;
    // reductions[depth][move number]: the late-move reduction in plies
    // (params.h), both indices capped at 63.
    int8_t reductions[64][64];
};

struct ModernSearch {
    // The settings asked for; once built, as they were had.
    ModernSettings settings;
    // The table and the threads are made by the first search or the first
    // change of Hash or Threads, not before.
    bool built = false;
    ModernShared shared;
    SearchThread *threads[MODERN_MAX_THREADS] = {};
    int thread_count = 0;
    // The helper threads wait here between searches.
    std::thread workers[MODERN_MAX_THREADS];
    std::mutex lock;
    std::condition_variable wake, done;
    int search_generation = 0;
    int running = 0;
    bool quitting = false;
    uint32_t random_state = 1;         // the weakened search's draws (never 0)
    const Network *network = nullptr;  // set_modern_network's
};

inline bool stopped(const SearchThread &t) { return t.shared->stop.load(std::memory_order_relaxed); }
inline bool part_on(const SearchThread &t, unsigned part) { return !(t.shared->off & part); }

inline long long total_nodes(const ModernSearch &ms)
{
    long long n = 0;
    for (int i = 0; i < ms.thread_count; i++)
        n += ms.threads[i]->nodes.load(std::memory_order_relaxed);
    return n;
}

inline ModernSearch *owner_of(SearchThread &t) { return t.shared->owner; }

// Counts a node; the main thread looks at the clock and asks the stop hook
// every CLOCK_CHECK_INTERVAL of its own nodes.
inline void count_search_node(SearchThread &t)
{
    const long long nodes = t.nodes.fetch_add(1, std::memory_order_relaxed) + 1;
    if (t.index != 0)
        return;
    if (t.shared->node_cap > 0 && nodes >= t.shared->node_cap)
        t.shared->stop.store(true, std::memory_order_relaxed);
    if (--t.clock_countdown > 0)
        return;
    t.clock_countdown = CLOCK_CHECK_INTERVAL;
    ModernShared &shared = *t.shared;
    SearchContext &search = *shared.context;
    search.node_count = total_nodes(*owner_of(t));
    check_search_clock(search);
    if (search.clock_restarts != shared.clock_restarts_seen) {
        // "ponderhit": the clock runs from now.
        shared.clock_restarts_seen = search.clock_restarts;
        shared.timing_start = get_ms();
        shared.restart_iteration = search.iteration_depth;
    }
    const int soft = shared.request->soft_time_ms;
    if (shared.restart_iteration == search.iteration_depth && soft > 0 && !(shared.off & PART_SOFT_TIME) &&
        get_ms() - shared.timing_start >= soft)
        search.time_expired = true;
    if (search.time_expired)
        shared.stop.store(true, std::memory_order_relaxed);
}

// One thread's iterative deepening (iterate.cpp).
void iterate(SearchThread &t);
// Runs a search on every thread of `ms`, the main one on the calling
// thread, and returns when all of them have stopped (threads.cpp).
void run_search_threads(ModernSearch &ms);
