// The modern search's driver: the root moves, iterative deepening with
// aspiration windows and MultiPV lines, the soft stop, and the entry point
// that sets a search up, runs its threads and hands back the move.
#include <algorithm>

#include "position/attack.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/modern/aspiration.h"
#include "search/modern/node.h"
#include "search/modern/ordering.h"
#include "search/modern/strength.h"

namespace {

// The legal moves of the root that the search may play, captures and
// promotions first in exchange order, for the first iteration.
void collect_root_moves(SearchThread &t, const SearchContext &search)
{
    Position &pos = t.pos;
    ArrayOutput out{t.moves[0]};
    list_moves(pos, out);
    t.root_count = 0;
    if (pos.game_ply >= UNDO_STACK_SIZE)
        return;
    for (int i = 0; i < out.count; i++) {
        const Move m = out.moves[i].move;
        if (!may_play_at_root(search, m) || !make_move(pos, m))
            continue;
        take_back(pos);
        RootMove &rm = t.root_moves[t.root_count++];
        rm = {};
        rm.move = m;
        rm.score = rm.previous_score = -INFINITE_SCORE;
    }
    std::stable_sort(t.root_moves, t.root_moves + t.root_count, [&pos](const RootMove &a, const RootMove &b) {
        const int sa = is_quiet(a.move) ? -1 : capture_order(pos, a.move);
        const int sb = is_quiet(b.move) ? -1 : capture_order(pos, b.move);
        return sa > sb;
    });
}

// The root moves from `from` on, best score first (stable: equal scores
// keep their order).
void sort_root_moves(SearchThread &t, int from)
{
    std::stable_sort(t.root_moves + from, t.root_moves + t.root_count,
                     [](const RootMove &a, const RootMove &b) { return a.score > b.score; });
}

// Line k of the root (0: the best) to the report hook.
void report_line(SearchThread &t, int k, int depth, int score, int bound)
{
    ModernShared &shared = *t.shared;
    SearchContext &search = *shared.context;
    if (!search.hooks.report)
        return;
    const RootMove &rm = t.root_moves[k];
    const int64_t elapsed = get_ms() - search.search_start_ms;
    ModernSearch *ms = owner_of(t);
    const SearchReport report{depth,   t.seldepth,       k + 1,   score,
                              bound,   total_nodes(*ms), elapsed, table_fill(shared.table),
                              rm.line, rm.line_length};
    search.hooks.report(search, report, search.hooks.user);
}

// Searches line pv_index of the root at depth d on aspiration windows,
// widening them until the score falls inside (or the search stops).
void search_root_line(SearchThread &t, int d)
{
    SearchContext &search = *t.shared->context;
    t.seldepth = 0;
    AspirationWindow window =
        first_aspiration_window(t.root_moves[t.pv_index].previous_score, d, part_on(t, PART_ASPIRATION));
    for (;;) {
        const int score = principal_search(t, window.alpha, window.beta, d, 0, false);
        sort_root_moves(t, t.pv_index);
        if (stopped(t))
            break;
        const int bound = aspiration_bound(window, score);
        if (bound == BOUND_EXACT)
            break;
        if (t.index == 0 && get_ms() - search.search_start_ms > BOUND_REPORT_MS)
            report_line(t, t.pv_index, d, score, bound);
        widen_aspiration_window(window, score);
    }
}

// Whether the main thread begins no new iteration after one that left the
// best move unchanged `best_unchanged` times running: by the soft limit
// (while the hard one is a real one), or after depth SINGLE_MOVE_DEPTH with
// one legal move.
bool soft_stop(const SearchThread &t, int d, int best_unchanged)
{
    const ModernShared &shared = *t.shared;
    const SearchContext &search = *shared.context;
    const int soft = shared.request->soft_time_ms;
    const int64_t far = static_cast<int64_t>(NO_TIME_LIMIT_MS) / 2;
    if (soft > 0 && part_on(t, PART_SOFT_TIME) && search.search_deadline_ms - shared.timing_start < far) {
        const double factor = best_unchanged >= SOFT_STOP_SETTLED_COUNT  ? SOFT_STOP_SETTLED
                              : best_unchanged >= SOFT_STOP_STABLE_COUNT ? SOFT_STOP_STABLE
                              : best_unchanged == 0                      ? SOFT_STOP_NEW_BEST
                                                                         : 1.0;
        if (get_ms() - shared.timing_start >= static_cast<int64_t>(soft * factor))
            return true;
    }
    return t.root_count == 1 && soft > 0 && d >= SINGLE_MOVE_DEPTH;
}

}  // namespace

// Helper threads search the same iterations, some a ply deeper, and share
// what they find through the table.
void iterate(SearchThread &t)
{
    ModernShared &shared = *t.shared;
    SearchContext &search = *shared.context;
    const int lines = std::min(shared.multipv, t.root_count);
    int best_unchanged = 0;
    Move last_best = 0;
    for (int depth = 1; depth <= MODERN_MAX_DEPTH; depth++) {
        // 1. The depth: the main thread's within its budgets, an odd helper's
        // a ply deeper.
        if (t.index == 0) {
            const int limit = std::min({search.depth_limit, search.search_depth_ceiling, MODERN_MAX_DEPTH});
            if (depth > limit)
                break;
            search.iteration_depth = depth;
        }
        int d = depth + (t.index > 0 && (t.index & 1) && depth > 1 ? 1 : 0);
        t.root_depth = d;

        // 2. The lines, each on its own windows around its last score, and
        // sorted among themselves as they come.
        for (int k = 0; k < t.root_count; k++)
            t.root_moves[k].previous_score = t.root_moves[k].score;
        for (t.pv_index = 0; t.pv_index < lines; t.pv_index++) {
            search_root_line(t, d);
            if (stopped(t))
                break;
            std::stable_sort(t.root_moves, t.root_moves + t.pv_index + 1,
                             [](const RootMove &a, const RootMove &b) { return a.score > b.score; });
        }
        if (stopped(t))
            break;
        t.completed_depth = d;
        if (t.index != 0)
            continue;

        // 3. The main thread: report, keep the result (a weakened search
        // all its lines).
        search.result.completed_depth = d;
        search.result.completed_score = t.root_moves[0].score;
        keep_completed_line(search, t.root_moves[0].line, t.root_moves[0].line_length);
        if (shared.node_cap > 0) {
            std::copy(t.root_moves, t.root_moves + lines, t.completed_lines);
            t.completed_line_count = lines;
        }
        search.node_count = total_nodes(*owner_of(t));
        for (int k = 0; k < lines; k++)
            report_line(t, k, d, t.root_moves[k].score, BOUND_EXACT);

        // 4. Whether to go on: a mate search ends at its first mate, for
        // either side and of any length (a shorter one would have been seen
        // by an earlier iteration); then the soft stop.
        const int score = t.root_moves[0].score;
        if (shared.request->mate_moves > 0 && (score > MATE_BOUND || score < -MATE_BOUND))
            break;
        const Move best = t.root_moves[0].move;
        best_unchanged = best == last_best ? best_unchanged + 1 : 0;
        last_best = best;
        if (soft_stop(t, d, best_unchanged))
            break;
    }
}

namespace {

// 1. The clock started, the result cleared, the shared state of this
// search set; returns the limits of a weakened search.
StrengthLimits start_search(SearchContext &search, ModernSearch &ms, const ModernRequest &request)
{
    ModernShared &shared = ms.shared;
    const int time_limit = std::min(search.time_limit_ms, search.search_time_ceiling_ms);
    start_search_clock(search, time_limit);
    search.result.completed_depth = 0;
    search.result.completed_score = 0;
    search.result.completed_line_length = 0;
    search.iteration_depth = 0;
    search.node_count = 0;
    search.result.move = 0;
    search.result.line_length = 0;

    shared.context = &search;
    shared.request = &request;
    shared.stop.store(false, std::memory_order_relaxed);
    shared.timing_start = search.search_start_ms;
    shared.clock_restarts_seen = search.clock_restarts;
    shared.restart_iteration = 0;
    shared.table.generation = static_cast<uint8_t>((shared.table.generation + 1) & 63);
    shared.multipv = ms.settings.multipv;
    shared.off = ms.settings.disabled_parts;
    shared.node_cap = 0;
    StrengthLimits strength{};
    if (ms.settings.limit_strength) {
        strength = strength_limits(ms.settings.elo);
        shared.node_cap = strength.nodes;
        shared.multipv = std::max(shared.multipv, 3);
    }
    return strength;
}

// 2. The position and the root moves to every thread.
void set_up_threads(const Position &pos, const SearchContext &search, ModernSearch &ms)
{
    SearchThread &main = *ms.threads[0];
    main.pos = pos;
    collect_root_moves(main, search);
    for (int i = 1; i < ms.thread_count; i++) {
        SearchThread &t = *ms.threads[i];
        t.pos = pos;
        t.root_count = main.root_count;
        std::copy(main.root_moves, main.root_moves + main.root_count, t.root_moves);
    }
}

// 4. Mate or stalemate at the root: one line without moves says which, with
// the nodes of this search (none).
void report_no_move(const Position &pos, SearchContext &search, const ModernSearch &ms)
{
    search.result.completed_depth = 1;
    search.result.completed_score = side_in_check(pos, pos.side_to_move) ? -MATE_SCORE : 0;
    search.node_count = 0;
    if (search.hooks.report) {
        const SearchReport report{1,
                                  0,
                                  1,
                                  search.result.completed_score,
                                  BOUND_EXACT,
                                  search.node_count,
                                  get_ms() - search.search_start_ms,
                                  table_fill(ms.shared.table),
                                  nullptr,
                                  0};
        search.hooks.report(search, report, search.hooks.user);
    }
}

// 5. After a search that ended inside an iteration, and after every
// weakened search, the line of the move played is the last one the front
// end hears (as line 1), so that what a GUI shows last is what is played
// and the reply it expects.  Its depth: the iteration cut short when the
// move's line is from it (a new best, or the best line of a MultiPV
// iteration already done), else the last completed one.
void report_move_played(SearchContext &search, ModernSearch &ms, const RootMove &rm)
{
    const SearchThread &main = *ms.threads[0];
    const bool cut_short = search.iteration_depth != main.completed_depth;
    if (!search.hooks.report || rm.line_length == 0 || (!cut_short && !ms.settings.limit_strength))
        return;
    const bool from_cut_iteration = cut_short && (main.pv_index > 0 || rm.move != search.result.completed_line[0] ||
                                                  rm.score != rm.previous_score || main.completed_depth == 0);
    const int depth = from_cut_iteration ? search.iteration_depth : main.completed_depth;
    const SearchReport report{depth,
                              main.seldepth,
                              1,
                              rm.score,
                              BOUND_EXACT,
                              search.node_count,
                              get_ms() - search.search_start_ms,
                              table_fill(ms.shared.table),
                              rm.line,
                              rm.line_length};
    search.hooks.report(search, report, search.hooks.user);
}

// 6. The move: the best line of the last completed iteration (an
// interrupted one may already have put a better move first).  A weakened
// search chooses among the lines within reach of the best, at random,
// likelier the better it is: the lines of the last completed iteration,
// since the one the node budget cut short has left the moves after its
// best unscored.  When that one had already found a better move, the move
// is that one.
void hand_back_move(SearchContext &search, ModernSearch &ms, const StrengthLimits &strength)
{
    const SearchThread &main = *ms.threads[0];
    int choice = 0;
    if (ms.settings.limit_strength && main.completed_line_count > 0 &&
        main.root_moves[0].move == main.completed_lines[0].move) {
        int scores[MODERN_MAX_MULTIPV];
        for (int k = 0; k < main.completed_line_count; k++)
            scores[k] = main.completed_lines[k].score;
        choice = weakened_choice(scores, main.completed_line_count, strength.noise, ms.random_state);
    }
    const RootMove &rm = choice == 0 ? main.root_moves[0] : main.completed_lines[choice];
    SearchResult &result = search.result;
    result.move = rm.move;
    result.line[0] = rm.move;
    result.line_length = 1;
    for (int k = 1; k < rm.line_length && k < PLY_LIMIT; k++)
        result.line[result.line_length++] = rm.line[k];
    if (choice != 0) {
        search.result.completed_score = rm.score;
        keep_completed_line(search, rm.line, rm.line_length);
    }
    report_move_played(search, ms, rm);
}

}  // namespace

void modern_search_position(Position &pos, SearchContext &search, ModernSearch &ms, const ModernRequest &request)
{
    // 1.-2. The search set up, the threads given the root.
    if (!build_modern_search(ms))
        return;
    const StrengthLimits strength = start_search(search, ms, request);
    set_up_threads(pos, search, ms);
    const int root_count = ms.threads[0]->root_count;

    // 3. All threads search until the main one is done.
    if (root_count > 0)
        run_search_threads(ms);
    search.node_count = total_nodes(ms);

    // 4.-6. No move, or the move.
    if (root_count == 0 && search.search_root_move_count == 0 && pos.game_ply < UNDO_STACK_SIZE &&
        search.depth_limit >= 1)
        report_no_move(pos, search, ms);
    if (root_count > 0)
        hand_back_move(search, ms, strength);
    pos.search_ply = 0;
}
