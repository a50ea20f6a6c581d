#include "frontend/thinking.h"

#include <cstdio>

#include "book/book.h"
#include "eval/network/wdl.h"
#include "frontend/game.h"
#include "frontend/interrupt.h"
#include "position/movetext.h"
#include "search/modern/modern.h"

namespace {

// XBoard's score of a mate in 0 moves; N moves more add N.
constexpr int XBOARD_MATE_SCORE = 100000;

void print_moves(const Move *line, int length)
{
    for (int k = 0; k < length; k++)
        printf(" %s", format_move(line[k], engine.pos.chess960).text);
    printf("\n");
    fflush(stdout);
}

// What the hooks of one search need to know beyond the report; the
// search hands it back to them as their user pointer.
struct ThinkingView {
    // The search's scores are in the classic search's pawn of 90: UCI
    // shows them in centipawns.
    bool classic_units;
    // UCI lines name their line's number only when more than one is
    // searched.
    bool show_multipv;
    // What the stop hook listens with.
    Listener *listener;
    // UCI_ShowWDL: the root position, whose material the model reads.
    const Position *root;
};

// UCI_ShowWDL.
bool show_wdl = false;

void print_wdl(const ThinkingView &view, int score)
{
    WinDrawLoss wdl;
    if (score > MATE_BOUND)
        wdl = {1000, 0, 0};
    else if (score < -MATE_BOUND)
        wdl = {0, 0, 1000};
    else
        wdl = wdl_of_score(view.classic_units ? score * 100 / 90 : score, wdl_material(*view.root));
    printf(" wdl %d %d %d", wdl.win, wdl.draw, wdl.loss);
}

// The console and XBoard show only the best line of each iteration, once
// its score is exact (a bound met on the way there is not shown): the
// classic search's reports always, the modern search's first line.
bool shown_in_table(const SearchReport &report)
{
    return (report.multipv == REPORT_EMPTY || report.multipv == 1) &&
           (report.bound == BOUND_NONE || report.bound == BOUND_EXACT);
}

// The console: depth, nodes, score and the line, in columns.
void report_console(const SearchContext &, const SearchReport &report, void *)
{
    if (!shown_in_table(report))
        return;
    printf("%3d  %9lld  %5d ", report.depth, report.nodes, report.score);
    print_moves(report.line, report.line_length);
}

// XBoard's thinking output: depth, score, time in centiseconds, nodes.
// The modern search writes a mate in N moves as 100000 + N and being mated
// in N as -100000 - N, the form XBoard shows as a mate; the classic search
// keeps its own figures.  A ponder search that the GUI's other reply ended
// says no more: its lines are about a position that did not come.
void report_post(const SearchContext &, const SearchReport &report, void *user)
{
    if (!shown_in_table(report))
        return;
    const ThinkingView &view = *static_cast<const ThinkingView *>(user);
    if (view.listener && view.listener->pondering && view.listener->stop_requested)
        return;
    int score = report.score;
    if (!view.classic_units && (score > MATE_BOUND || score < -MATE_BOUND))
        score = score > 0 ? XBOARD_MATE_SCORE + mate_in_moves(score) : -XBOARD_MATE_SCORE - mate_in_moves(score);
    printf("%d %d %lld %lld", report.depth, score, static_cast<long long>(report.elapsed_ms / 10), report.nodes);
    print_moves(report.line, report.line_length);
}

// UCI: every line heard, bounds and further lines included, a mate score
// as moves.  The fields a report leaves empty are left out, and a report
// without a table keeps the classic search's order of the figures.
void report_uci(const SearchContext &, const SearchReport &report, void *user)
{
    const ThinkingView &view = *static_cast<const ThinkingView *>(user);
    const long long ms = report.elapsed_ms;
    const long long nps = report.nodes * 1000 / (ms > 0 ? ms : 1);
    const int score = report.score;
    printf("info depth %d", report.depth);
    if (report.seldepth != REPORT_EMPTY)
        printf(" seldepth %d", report.seldepth);
    if (report.multipv != REPORT_EMPTY && view.show_multipv)
        printf(" multipv %d", report.multipv);
    if (score > MATE_BOUND || score < -MATE_BOUND) {
        const int moves = mate_in_moves(score);
        printf(" score mate %d", score < 0 ? -moves : moves);
    } else {
        printf(" score cp %d", view.classic_units ? score * 100 / 90 : score);
    }
    if (report.bound == BOUND_LOWER)
        printf(" lowerbound");
    else if (report.bound == BOUND_UPPER)
        printf(" upperbound");
    if (show_wdl)
        print_wdl(view, score);
    if (report.hashfull == REPORT_EMPTY)
        printf(" nodes %lld time %lld nps %lld", report.nodes, ms, nps);
    else
        printf(" nodes %lld nps %lld hashfull %d time %lld", report.nodes, nps, report.hashfull, ms);
    if (report.line_length > 0)
        printf(" pv");
    print_moves(report.line, report.line_length);
}

void report_current_move_uci(const SearchContext &, int depth, Move move, int number, void *)
{
    printf("info depth %d currmove %s currmovenumber %d\n", depth, format_move(move, engine.pos.chess960).text, number);
    fflush(stdout);
}

// The stop hook: the input heard while the search runs.
bool poll_stop(SearchContext &search, void *user)
{
    return poll_input(*static_cast<const ThinkingView *>(user)->listener, search);
}

constexpr ReportHook report_hooks[] = {nullptr, report_console, report_post, report_uci};
constexpr CurrentMoveHook current_move_hooks[] = {nullptr, nullptr, nullptr, report_current_move_uci};

}  // namespace

void set_show_wdl(bool on) { show_wdl = on; }

bool find_best_move(Engine &game, OutputMode output_mode, bool use_book)
{
    SearchContext &search = game.search;
    // 1. Book, unless the modern search is to show several lines.  Over UCI
    // a book move is shown as a line of its own, so that a GUI sees what
    // is played.
    const bool several_lines =
        game.search_kind == SEARCH_MODERN && game.modern && modern_settings(*game.modern).multipv > 1;
    if (use_book && !several_lines) {
        const Move book_move = choose_book_move(game.book, game.pos);
        if (book_move != -1) {
            search.result.completed_depth = 0;
            search.result.completed_score = 0;
            search.result.completed_line_length = 0;
            search.result.move = book_move;
            search.result.line[0] = book_move;
            search.result.line_length = 1;
            if (output_mode == OUTPUT_UCI) {
                const auto text = format_move(book_move);
                printf("info depth 1 score cp 0 pv %s\ninfo string book move %s\n", text.text, text.text);
                fflush(stdout);
            }
            return true;
        }
    }

    // 2. The search, heard line by line and listening to the GUI.
    if (output_mode == OUTPUT_CONSOLE)
        printf("ply      nodes  score  pv\n");
    bool modern = game.search_kind == SEARCH_MODERN && game.modern;
    if (modern && !build_modern_search(*game.modern)) {
        // Not even the smallest table: this move is the classic search's.
        fprintf(output_mode == OUTPUT_UCI ? stdout : stderr, "%sno memory for the modern search's table\n",
                output_mode == OUTPUT_UCI ? "info string " : "vexa: ");
        modern = false;
    }
    // A weakened search reports several lines too (ModernSearch picks among
    // them).
    const bool lines_numbered =
        modern && (modern_settings(*game.modern).multipv > 1 || modern_settings(*game.modern).limit_strength);
    ThinkingView view{!modern, lines_numbered, &game.listener, &game.pos};
    search.hooks = {report_hooks[output_mode], current_move_hooks[output_mode],
                    game.listener.polling ? poll_stop : nullptr, &view};
    if (modern) {
        ModernRequest request;
        request.soft_time_ms = game.modern_soft_time_ms;
        request.mate_moves = game.modern_mate_moves;
        modern_search_position(game.pos, search, *game.modern, request);
    } else {
        search_position(game.pos, search, game.classic);
    }
    search.hooks = {};
    return false;
}
