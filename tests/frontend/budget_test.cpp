// The budgets the front ends give the search: the limits of a UCI "go",
// computed on a game of the test's own, and the limits the console's and
// the XBoard driver's setting commands leave after they ran.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frontend/budget.h"
#include "frontend/console.h"
#include "frontend/input.h"
#include "frontend/xboard.h"
#include "search/modern/modern.h"
#include "support.h"

namespace {

// The limits a search runs under, as a row of a table.
struct Limits {
    int depth;
    int time_ms;
    long long nodes;
    int soft_ms;
    int mate_moves;
};

Limits limits_of(const Engine &game)
{
    return {game.search.depth_limit, game.search.time_limit_ms, game.listener.node_limit, game.modern_soft_time_ms,
            game.modern_mate_moves};
}

void expect_limits(const Limits &got, const Limits &want, const char *why)
{
    EXPECT_EQ(got.depth, want.depth) << why;
    EXPECT_EQ(got.time_ms, want.time_ms) << why;
    EXPECT_EQ(got.nodes, want.nodes) << why;
    EXPECT_EQ(got.soft_ms, want.soft_ms) << why;
    EXPECT_EQ(got.mate_moves, want.mate_moves) << why;
}

Engine game;  // a game of the test's own: set_go_budgets takes the game it sets

// The figures as numbers, so that a changed constant shows: a timed search
// goes 32 plies deep (as deep as the line tables), a search without a depth
// 96, "st" takes at most 2147483 seconds.
constexpr int TIMED = 32;
constexpr int FULL = 96;
constexpr int NO_TIME = NO_TIME_LIMIT_MS;
constexpr long long NO_NODES = NO_NODE_LIMIT;

}  // namespace

// Each row: the words of a "go" as the driver reads them, the side to move
// and the search, and what they become.
TEST(GoBudgets, EveryBoundAndItsLimits)
{
    struct Case {
        const char *why;
        GoRequest go;
        int side;
        SearchKind kind;
        Limits limits;
        GoBounds bounds;  // bounded, mate search, infinite
    };
    const auto go_with = [](auto set) {
        GoRequest go;
        set(go);
        return go;
    };
    const ModernTime modern = modern_time_budget(60000, 0, 1000, DEFAULT_MOVE_OVERHEAD_MS);
    const ModernTime sudden_death = modern_time_budget(60000, 0, 0, DEFAULT_MOVE_OVERHEAD_MS);
    const Case cases[] = {
        {"depth below 1 counts as 1",
         go_with([](GoRequest &g) { g.depth = 0; }),
         WHITE,
         SEARCH_CLASSIC,
         {1, NO_TIME, NO_NODES, 0, 0},
         {true, false, false}},
        {"a negative depth counts as 1",
         go_with([](GoRequest &g) { g.depth = -5; }),
         WHITE,
         SEARCH_CLASSIC,
         {1, NO_TIME, NO_NODES, 0, 0},
         {true, false, false}},
        {"depth past the cap",
         go_with([](GoRequest &g) { g.depth = 200; }),
         WHITE,
         SEARCH_CLASSIC,
         {FULL, NO_TIME, NO_NODES, 0, 0},
         {true, false, false}},
        {"nodes alone: full depth",
         go_with([](GoRequest &g) { g.nodes = 5000; }),
         WHITE,
         SEARCH_CLASSIC,
         {FULL, NO_TIME, 5000, 0, 0},
         {true, false, false}},
        {"negative nodes count as none",
         go_with([](GoRequest &g) { g.nodes = -3; }),
         WHITE,
         SEARCH_CLASSIC,
         {FULL, NO_TIME, 0, 0, 0},
         {true, false, false}},
        {"nothing at all: until stop",
         GoRequest{},
         WHITE,
         SEARCH_CLASSIC,
         {FULL, NO_TIME, NO_NODES, 0, 0},
         {false, false, true}},
        {"infinite drops the other bounds",
         go_with([](GoRequest &g) {
             g.infinite = true;
             g.depth = 5;
             g.nodes = 10;
         }),
         WHITE,
         SEARCH_CLASSIC,
         {FULL, NO_TIME, NO_NODES, 0, 0},
         {true, false, true}},
        {"mate alone: no other bound",
         go_with([](GoRequest &g) { g.mate = 3; }),
         WHITE,
         SEARCH_CLASSIC,
         {FULL, NO_TIME, NO_NODES, 0, 3},
         {false, true, false}},
        {"a long mate is capped",
         go_with([](GoRequest &g) { g.mate = 500; }),
         WHITE,
         SEARCH_CLASSIC,
         {FULL, NO_TIME, NO_NODES, 0, FULL},
         {false, true, false}},
        {"mate 0 is no mate search",
         go_with([](GoRequest &g) { g.mate = 0; }),
         WHITE,
         SEARCH_CLASSIC,
         {FULL, NO_TIME, NO_NODES, 0, 0},
         {false, false, true}},
        {"a clock: timed depth",
         go_with([](GoRequest &g) { g.clock_ms[WHITE] = 60000; }),
         WHITE,
         SEARCH_CLASSIC,
         {TIMED, uci_time_budget_ms(60000, 0, 0), NO_NODES, 0, 0},
         {true, false, false}},
        {"movestogo past 1000 counts as 1000",
         go_with([](GoRequest &g) {
             g.clock_ms[WHITE] = 60000;
             g.moves_to_go = 5000;
         }),
         WHITE,
         SEARCH_CLASSIC,
         {TIMED, uci_time_budget_ms(60000, 0, 1000), NO_NODES, 0, 0},
         {true, false, false}},
        {"negative movestogo and increment count as none",
         go_with([](GoRequest &g) {
             g.clock_ms[WHITE] = 60000;
             g.increment_ms[WHITE] = -500;
             g.moves_to_go = -4;
         }),
         WHITE,
         SEARCH_CLASSIC,
         {TIMED, uci_time_budget_ms(60000, 0, 0), NO_NODES, 0, 0},
         {true, false, false}},
        {"black's clock and increment when black moves",
         go_with([](GoRequest &g) {
             g.clock_ms[WHITE] = 60000;
             g.clock_ms[BLACK] = 20000;
             g.increment_ms[WHITE] = 5000;
             g.increment_ms[BLACK] = 300;
         }),
         BLACK,
         SEARCH_CLASSIC,
         {TIMED, uci_time_budget_ms(20000, 300, 0), NO_NODES, 0, 0},
         {true, false, false}},
        {"a clock with a depth keeps the depth",
         go_with([](GoRequest &g) {
             g.clock_ms[WHITE] = 60000;
             g.depth = 3;
         }),
         WHITE,
         SEARCH_CLASSIC,
         {3, uci_time_budget_ms(60000, 0, 0), NO_NODES, 0, 0},
         {true, false, false}},
        {"move time with nodes; no aim before the move time",
         go_with([](GoRequest &g) {
             g.move_time = 1000;
             g.nodes = 10;
         }),
         WHITE,
         SEARCH_CLASSIC,
         {TIMED, 980, 10, 0, 0},
         {true, false, false}},
        {"modern: its own clock rule, movestogo capped",
         go_with([](GoRequest &g) {
             g.clock_ms[WHITE] = 60000;
             g.increment_ms[WHITE] = -100;
             g.moves_to_go = 2000;
         }),
         WHITE,
         SEARCH_MODERN,
         {TIMED, modern.hard_ms, NO_NODES, modern.soft_ms, 0},
         {true, false, false}},
        {"modern, infinite: no aim",
         go_with([](GoRequest &g) {
             g.clock_ms[WHITE] = 60000;
             g.infinite = true;
         }),
         WHITE,
         SEARCH_MODERN,
         {FULL, NO_TIME, NO_NODES, 0, 0},
         {true, false, true}},
        {"modern, a move time below the aim: searched to its end, at least half of it",
         go_with([](GoRequest &g) {
             g.clock_ms[WHITE] = 60000;
             g.move_time = 30;
         }),
         WHITE,
         SEARCH_MODERN,
         {TIMED, 15, NO_NODES, 0, 0},
         {true, false, false}},
        {"modern, a move time: less the move overhead",
         go_with([](GoRequest &g) { g.move_time = 1000; }),
         WHITE,
         SEARCH_MODERN,
         {TIMED, 1000 - DEFAULT_MOVE_OVERHEAD_MS, NO_NODES, 0, 0},
         {true, false, false}},
    };
    ASSERT_GT(sudden_death.soft_ms, 15);
    for (const Case &c : cases) {
        game.search_kind = c.kind;
        game.pos.side_to_move = c.side;
        game.search.depth_limit = -7;
        game.search.time_limit_ms = -7;
        game.listener.node_limit = -7;
        game.modern_soft_time_ms = -7;
        game.modern_mate_moves = -7;
        const GoBounds bounds = set_go_budgets(game, c.go);
        expect_limits(limits_of(game), c.limits, c.why);
        EXPECT_EQ(bounds.bounded, c.bounds.bounded) << c.why;
        EXPECT_EQ(bounds.mate_search, c.bounds.mate_search) << c.why;
        EXPECT_EQ(bounds.infinite, c.bounds.infinite) << c.why;
    }
}

// A ponder search runs without bounds; the bounds of its "go" wait in the
// listener for the ponderhit.
TEST(GoBudgets, PonderKeepsTheBoundsForThePonderhit)
{
    game.search_kind = SEARCH_CLASSIC;
    game.pos.side_to_move = WHITE;
    GoRequest go;
    go.clock_ms[WHITE] = 60000;
    go.depth = 7;
    go.nodes = 100;
    go.ponder = true;
    keep_budgets_for_ponderhit(game, set_go_budgets(game, go));
    EXPECT_EQ(game.listener.ponderhit_time_limit_ms, uci_time_budget_ms(60000, 0, 0));
    EXPECT_EQ(game.listener.ponderhit_depth_limit, 7);
    EXPECT_EQ(game.listener.ponderhit_node_limit, 100);
    EXPECT_FALSE(game.listener.ponderhit_answer_on_stop_only);
    expect_limits(limits_of(game), {FULL, NO_TIME, NO_NODES, 0, 0}, "while pondering");

    go = GoRequest{};
    go.infinite = true;
    go.ponder = true;
    keep_budgets_for_ponderhit(game, set_go_budgets(game, go));
    EXPECT_TRUE(game.listener.ponderhit_answer_on_stop_only);
    EXPECT_EQ(game.listener.ponderhit_time_limit_ms, NO_TIME);
}

namespace {

// Runs one front end's loop over the lines (each given its line end) with
// the output dropped.  The XBoard driver first reads the rest of the line
// that held "xboard": an empty one here.
void run_commands(void (*loop)(), const char *lines)
{
    std::string text = loop == run_xboard_mode ? "\n" : "";
    text += lines;
    text += '\n';
    FILE *input = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(input, nullptr);
    set_command_input(input);
    printed_by(loop);
    set_command_input(stdin);
    fclose(input);
}

}  // namespace

// "st" and "sd" mean the same at the console and in XBoard; "time" gives
// the XBoard clock's budget with the increment of the last "level".
TEST(SettingBudgets, ConsoleAndXBoardCommands)
{
    struct Case {
        const char *commands;
        int time_ms;
        int depth;
    };
    const Case both[] = {
        {"st 5", 5000, TIMED},       {"st 0", 0, TIMED},
        {"st -3", 0, TIMED},         {"st 99999999", 2147483000, TIMED},
        {"sd 7", NO_TIME, 7},        {"sd 200", NO_TIME, FULL},
        {"sd -200", NO_TIME, -FULL}, {"st 5\nsd 3", NO_TIME, 3},
        {"sd 3\nst 5", 5000, TIMED},
    };
    for (const Case &c : both) {
        engine.search.time_limit_ms = 1;
        engine.search.depth_limit = 1;
        run_commands(run_console_loop, c.commands);
        EXPECT_EQ(engine.search.time_limit_ms, c.time_ms) << "console: " << c.commands;
        EXPECT_EQ(engine.search.depth_limit, c.depth) << "console: " << c.commands;

        engine.search.time_limit_ms = 1;
        engine.search.depth_limit = 1;
        run_commands(run_xboard_mode, c.commands);
        EXPECT_EQ(engine.search.time_limit_ms, c.time_ms) << "xboard: " << c.commands;
        EXPECT_EQ(engine.search.depth_limit, c.depth) << "xboard: " << c.commands;
    }
    const Case xboard_only[] = {
        {"time 1000", 500, TIMED},       {"level 0 5 2\ntime 1000", 2500, TIMED},
        {"sd 3\ntime 1000", 500, TIMED}, {"time 1000\nsd 3", NO_TIME, 3},
        {"time -5", 0, TIMED},           {"otim 1000", 1, 1},
    };
    for (const Case &c : xboard_only) {
        engine.search.time_limit_ms = 1;
        engine.search.depth_limit = 1;
        run_commands(run_xboard_mode, c.commands);
        EXPECT_EQ(engine.search.time_limit_ms, c.time_ms) << c.commands;
        EXPECT_EQ(engine.search.depth_limit, c.depth) << c.commands;
    }
}

// With the modern search XBoard's commands are read together: the clock of
// "time" gives its aim and its limit (the moves to go from "level"'s
// control and the game's ply), both leaving the move overhead; "st" is its
// time less the overhead, within the clock; "sd" is its depth beside
// either.  (The classic search keeps the last command's budget, above.)
TEST(SettingBudgets, XBoardCommandsTogetherForTheModernSearch)
{
    ASSERT_TRUE(start_modern_search(ModernSettings{}));
    const int overhead = DEFAULT_MOVE_OVERHEAD_MS;
    const ModernTime clock = modern_time_budget(120000, 1000, 0, overhead);
    const ModernTime short_clock = modern_time_budget(1000, 0, 0, overhead);
    const ModernTime control = modern_time_budget(300000, 0, 40, overhead);
    const ModernTime last_of_control = modern_time_budget(60000, 0, 1, overhead);
    struct Case {
        const char *commands;
        Limits limits;  // the node limit and the mate length are not XBoard's
    } cases[] = {
        {"level 0 2 1\ntime 12000", {TIMED, clock.hard_ms, 0, clock.soft_ms, 0}},
        {"level 0 2 1\nsd 5\ntime 12000", {5, clock.hard_ms, 0, clock.soft_ms, 0}},
        {"level 0 2 1\ntime 12000\nsd 5", {5, clock.hard_ms, 0, clock.soft_ms, 0}},
        {"st 2\ntime 12000", {TIMED, 2000 - overhead, 0, 0, 0}},
        {"st 2\nsd 7\ntime 12000", {7, 2000 - overhead, 0, 0, 0}},
        {"st 2\ntime 100", {TIMED, short_clock.hard_ms, 0, 0, 0}},
        {"st 3\nlevel 0 2 1\ntime 12000", {TIMED, clock.hard_ms, 0, clock.soft_ms, 0}},
        {"sd 6", {6, NO_TIME, 0, 0, 0}},
        {"level 40 5 0\ntime 30000", {TIMED, control.hard_ms, 0, control.soft_ms, 0}},
        {"level 3 1 0\nforce\ne2e4\ne7e5\ng1f3\nb8c6\ntime 6000",
         {TIMED, last_of_control.hard_ms, 0, last_of_control.soft_ms, 0}},
    };
    ASSERT_LT(short_clock.hard_ms, 2000 - overhead);
    ASSERT_NE(last_of_control.hard_ms, modern_time_budget(60000, 0, 3, overhead).hard_ms);
    engine.search_named = true;
    engine.named_search = SEARCH_MODERN;
    for (const Case &c : cases) {
        engine.search.time_limit_ms = NO_TIME;
        engine.search.depth_limit = 1;
        engine.modern_soft_time_ms = -1;
        run_commands(run_xboard_mode, c.commands);
        EXPECT_EQ(engine.search_kind, SEARCH_MODERN);
        EXPECT_EQ(engine.search.time_limit_ms, c.limits.time_ms) << c.commands;
        EXPECT_EQ(engine.search.depth_limit, c.limits.depth) << c.commands;
        EXPECT_EQ(engine.modern_soft_time_ms, c.limits.soft_ms) << c.commands;
    }
    engine.search_named = false;
    engine.search_kind = SEARCH_CLASSIC;
}

// An annotation searches each move to its depth when one is given (the
// clock then plays no part), else for its time within the timed searches'
// depth.
TEST(SettingBudgets, AnnotationByDepthOrByTime)
{
    struct Row {
        int depth, time_ms;
        int want_depth, want_time_ms;
    };
    const Row rows[] = {
        {6, 2000, 6, NO_TIME_LIMIT_MS},
        {1, 0, 1, NO_TIME_LIMIT_MS},
        {0, 1500, 32, 1500},
        {-1, 250, 32, 250},
    };
    for (const Row &r : rows) {
        SearchContext search;
        set_annotation_budget(search, r.depth, r.time_ms);
        EXPECT_EQ(search.depth_limit, r.want_depth) << r.depth << " " << r.time_ms;
        EXPECT_EQ(search.time_limit_ms, r.want_time_ms) << r.depth << " " << r.time_ms;
    }
}
