#include "frontend/budget.h"

#include <cctype>

#include "frontend/numbers.h"
#include "search/modern/modern.h"

namespace {

// XBoard: the largest increment "level" takes, and the time kept back from
// the clock: it covers the deadline's 1024-node granularity, the reply and
// the GUI's own reaction.
constexpr int MAX_INCREMENT_MS = 100000000;
constexpr int XBOARD_CLOCK_MARGIN_MS = 150;
constexpr int ANALYSIS_TIME_MS = 10000000;
constexpr int ANALYSIS_DEPTH = MAX_SEARCH_DEPTH;  // analysis runs as deep as "sd" may ask

// UCI clock budgets: see uci_time_budget_ms.
constexpr int DEFAULT_MOVES_TO_GO = 30;
constexpr long long KEEP_PER_MOVE_MS = 20;
constexpr long long UCI_CLOCK_MARGIN_MS = 50;
constexpr long long MIN_BUDGET_MS = 1;
// The classic search's "go movetime T" searches T less this margin (but at
// least T / 2).
constexpr long long MOVETIME_MARGIN_MS = 20;

// The base time of "level": minutes, or minutes:seconds.  Read and
// dropped; advances the cursor.
bool scan_base_time(const char *&cursor)
{
    int minutes, seconds;
    const char *p = cursor;
    if (!scan_clamped_number(p, minutes, INT_MIN, INT_MAX))
        return false;
    if (*p == ':') {
        p++;
        if (!isdigit(static_cast<unsigned char>(*p)) || !scan_clamped_number(p, seconds, 0, INT_MAX))
            return false;
    }
    cursor = p;
    return true;
}

// Seconds with an optional decimal fraction ("12", "0.1", "2.25"), as
// milliseconds clamped to [0, MAX_INCREMENT_MS]; digits past the
// millisecond are dropped.  Advances the cursor.
bool scan_seconds_ms(const char *&cursor, int &ms)
{
    NumberScan seconds;
    const int length = scan_number_text(cursor, NUMBER_PREFIX, seconds);
    if (length == 0)
        return false;
    const char *p = cursor + length;
    long long value = seconds.magnitude * 1000;
    if (*p == '.') {
        p++;
        for (int scale = 100; isdigit(static_cast<unsigned char>(*p)); p++, scale /= 10)
            value += (*p - '0') * scale;
    }
    if (seconds.negative)
        value = 0;
    ms = static_cast<int>(value > MAX_INCREMENT_MS ? MAX_INCREMENT_MS : value);
    cursor = p;
    return true;
}

}  // namespace

void set_move_time_budget(SearchContext &search, int seconds)
{
    search.time_limit_ms = seconds * 1000;
    search.depth_limit = TIMED_SEARCH_DEPTH;
}

void set_depth_budget(SearchContext &search, int depth)
{
    search.depth_limit = depth;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
}

bool read_xboard_level(const char *args, int &moves, int &increment_ms)
{
    int m, increment;
    if (!scan_clamped_number(args, m, INT_MIN, INT_MAX) || !scan_base_time(args) || !scan_seconds_ms(args, increment))
        return false;
    moves = m < 0 ? 0 : m;
    increment_ms = increment;
    return true;
}

int xboard_level_increment_ms(const char *args)
{
    int moves, increment;
    return read_xboard_level(args, moves, increment) ? increment : -1;
}

int xboard_time_budget_ms(int clock_cs, int increment_ms)
{
    const long long clock_ms = static_cast<long long>(clock_cs) * 10;
    long long budget = static_cast<long long>(clock_cs / 20) * 10 + increment_ms;
    if (budget > clock_ms - XBOARD_CLOCK_MARGIN_MS)
        budget = clock_ms - XBOARD_CLOCK_MARGIN_MS;
    if (budget < 0)
        budget = 0;
    return budget > INT_MAX ? INT_MAX : static_cast<int>(budget);
}

void set_clock_budget(SearchContext &search, int clock_cs, int increment_ms)
{
    search.time_limit_ms = xboard_time_budget_ms(clock_cs, increment_ms);
    search.depth_limit = TIMED_SEARCH_DEPTH;
}

void set_analysis_budget(SearchContext &search)
{
    search.time_limit_ms = ANALYSIS_TIME_MS;
    search.depth_limit = ANALYSIS_DEPTH;
}

int xboard_moves_to_go(const XBoardTimeControl &control, int game_ply)
{
    const int per_control = control.moves_per_control;
    return per_control > 0 ? per_control - (game_ply / 2) % per_control : 0;
}

void set_xboard_modern_budgets(Engine &game, const XBoardTimeControl &control, int clock_cs)
{
    SearchContext &search = game.search;
    const int overhead = game.move_overhead_ms;
    // 1. The clock: the moves to go are those left of the control the
    // game's ply is in.
    long long limit = NOT_GIVEN, soft = 0;
    if (clock_cs >= 0) {
        const int to_go = xboard_moves_to_go(control, game.pos.game_ply);
        const ModernTime t =
            modern_time_budget(static_cast<long long>(clock_cs) * 10, control.increment_ms, to_go, overhead);
        limit = t.hard_ms;
        soft = t.soft_ms;
    }
    // 2. "st": its time exactly, less the overhead, within the clock's
    // limit when there is one.
    if (control.move_time_s > 0) {
        const long long fixed = modern_move_time_ms(control.move_time_s * 1000LL, overhead);
        if (limit == NOT_GIVEN || fixed < limit)
            limit = fixed;
        soft = 0;
    }
    if (limit != NOT_GIVEN) {
        search.time_limit_ms = static_cast<int>(limit < NO_TIME_LIMIT_MS ? limit : NO_TIME_LIMIT_MS);
        game.modern_soft_time_ms = static_cast<int>(soft);
    }
    // 3. "sd", or as deep as a timed search goes.
    search.depth_limit = control.depth_set    ? control.depth
                         : limit != NOT_GIVEN ? TIMED_SEARCH_DEPTH
                                              : search.depth_limit;
    if (control.depth_set && limit == NOT_GIVEN) {
        search.time_limit_ms = NO_TIME_LIMIT_MS;
        game.modern_soft_time_ms = 0;
    }
}

void set_annotation_budget(SearchContext &search, int depth, int time_ms)
{
    search.time_limit_ms = depth > 0 ? NO_TIME_LIMIT_MS : time_ms;
    search.depth_limit = depth > 0 ? depth : TIMED_SEARCH_DEPTH;
}

int uci_time_budget_ms(long long time_left_ms, long long increment_ms, int moves_to_go)
{
    const long long t = time_left_ms < 0 ? 0 : time_left_ms;
    const long long moves = moves_to_go > 0 ? moves_to_go : DEFAULT_MOVES_TO_GO;
    const long long keep = t * 3 / 4 < KEEP_PER_MOVE_MS * moves ? t * 3 / 4 : KEEP_PER_MOVE_MS * moves;
    long long budget = (t - keep) / (moves_to_go > 0 ? moves_to_go + 1 : DEFAULT_MOVES_TO_GO) + increment_ms * 3 / 4;
    if (budget > t - UCI_CLOCK_MARGIN_MS)
        budget = t - UCI_CLOCK_MARGIN_MS;
    if (budget < MIN_BUDGET_MS)
        budget = MIN_BUDGET_MS;
    return budget > INT_MAX ? INT_MAX : static_cast<int>(budget);
}

long long modern_move_time_ms(long long move_time_ms, int overhead_ms)
{
    if (move_time_ms <= 0)
        return 0;
    const long long t = move_time_ms - (overhead_ms > 0 ? overhead_ms : 0);
    return t > move_time_ms / 2 ? t : move_time_ms / 2;
}

GoBounds set_go_budgets(Engine &game, const GoRequest &go)
{
    // 1. The clock of the side to move, or of the other side when only
    // that one is given.
    int side = game.pos.side_to_move == BLACK ? BLACK : WHITE;
    if (go.clock_ms[side] == NOT_GIVEN)
        side ^= 1;
    // The modern search has its own clock budget: a time it aims at (soft)
    // below the one it never passes (the budget).  A move time is both.
    const bool modern = game.search_kind == SEARCH_MODERN;
    long long budget = NOT_GIVEN, soft = 0;
    if (go.clock_ms[side] != NOT_GIVEN) {
        const long long to_go = go.moves_to_go < 0 ? 0 : go.moves_to_go > 1000 ? 1000 : go.moves_to_go;
        const long long increment = go.increment_ms[side] < 0 ? 0 : go.increment_ms[side];
        if (modern) {
            const ModernTime t =
                modern_time_budget(go.clock_ms[side], increment, static_cast<int>(to_go), game.move_overhead_ms);
            budget = t.hard_ms;
            soft = t.soft_ms;
        } else {
            budget = uci_time_budget_ms(go.clock_ms[side], increment, static_cast<int>(to_go));
        }
    }
    // 2. The move time, when it is shorter: the modern search then runs
    // to its end.
    if (go.move_time != NOT_GIVEN) {
        const long long t = modern ? modern_move_time_ms(go.move_time, game.move_overhead_ms)
                            : go.move_time > 2 * MOVETIME_MARGIN_MS ? go.move_time - MOVETIME_MARGIN_MS
                            : go.move_time > 0                      ? go.move_time / 2
                                                                    : 0;
        if (budget == NOT_GIVEN || t < budget) {
            budget = t;
            soft = 0;
        }
    }
    // 3. The search's limits.
    const bool mate_search = go.mate != NOT_GIVEN && go.mate >= 1;
    const bool bounded = budget != NOT_GIVEN || go.depth != NOT_GIVEN || go.nodes != NOT_GIVEN;
    const bool infinite = go.infinite || (!bounded && !mate_search);
    if (infinite || !bounded) {
        game.search.depth_limit = MAX_SEARCH_DEPTH;
        game.search.time_limit_ms = NO_TIME_LIMIT_MS;
        game.listener.node_limit = NO_NODE_LIMIT;
    } else {
        if (go.depth != NOT_GIVEN)
            game.search.depth_limit = go.depth < 1                  ? 1
                                      : go.depth > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH
                                                                    : static_cast<int>(go.depth);
        else
            game.search.depth_limit = budget != NOT_GIVEN ? TIMED_SEARCH_DEPTH : MAX_SEARCH_DEPTH;
        game.search.time_limit_ms =
            budget != NOT_GIVEN && budget < NO_TIME_LIMIT_MS ? static_cast<int>(budget) : NO_TIME_LIMIT_MS;
        game.listener.node_limit = go.nodes == NOT_GIVEN ? NO_NODE_LIMIT : go.nodes < 0 ? 0 : go.nodes;
    }
    // 4. What the modern search aims at (0: its limit), and the mate it
    // looks for.
    game.modern_soft_time_ms =
        infinite || budget == NOT_GIVEN
            ? 0
            : static_cast<int>(soft < game.search.time_limit_ms ? soft : game.search.time_limit_ms);
    game.modern_mate_moves =
        mate_search ? static_cast<int>(go.mate < MAX_SEARCH_DEPTH ? go.mate : MAX_SEARCH_DEPTH) : 0;
    return {bounded, mate_search, infinite};
}

void keep_budgets_for_ponderhit(Engine &game, const GoBounds &bounds)
{
    game.listener.ponderhit_time_limit_ms = game.search.time_limit_ms;
    game.listener.ponderhit_depth_limit = game.search.depth_limit;
    game.listener.ponderhit_node_limit = game.listener.node_limit;
    game.listener.ponderhit_answer_on_stop_only = bounds.infinite;
    game.search.depth_limit = MAX_SEARCH_DEPTH;
    game.search.time_limit_ms = NO_TIME_LIMIT_MS;
    game.listener.node_limit = NO_NODE_LIMIT;
}
