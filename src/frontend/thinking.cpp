#include "frontend/thinking.h"

#include <cstdio>

#include "book/book.h"
#include "frontend/interrupt.h"
#include "position/movetext.h"
#include "search/modern/modern.h"

namespace {

void print_moves(const Move *line, int length)
{
    for (int k = 0; k < length; k++)
        printf(" %s", format_move(line[k]).text);
    printf("\n");
    fflush(stdout);
}

void print_line(const IterationReport &report) { print_moves(report.line, report.line_length); }

// The console: depth, nodes, score and the line, in columns.
void report_console(const SearchContext &, const IterationReport &report)
{
    printf("%3d  %9lld  %5d ", report.depth, report.nodes, report.score);
    print_line(report);
}

// XBoard's thinking output: depth, score, time in centiseconds, nodes.
void report_post(const SearchContext &, const IterationReport &report)
{
    printf("%d %d %lld %lld", report.depth, report.score, static_cast<long long>(report.elapsed_ms / 10), report.nodes);
    print_line(report);
}

// UCI: centipawns from the engine's pawn of 90, a mate score as moves.
void report_uci(const SearchContext &, const IterationReport &report)
{
    const long long ms = report.elapsed_ms;
    const int score = report.score;
    printf("info depth %d score ", report.depth);
    if (score > MATE_BOUND || score < -MATE_BOUND) {
        const int moves = mate_in_moves(score);
        printf("mate %d", score < 0 ? -moves : moves);
    } else {
        printf("cp %d", score * 100 / 90);
    }
    printf(" nodes %lld time %lld nps %lld", report.nodes, ms, report.nodes * 1000 / (ms > 0 ? ms : 1));
    if (report.line_length > 0)
        printf(" pv");
    print_line(report);
}

constexpr ReportHook report_hooks[] = {nullptr, report_console, report_post, report_uci};

// The modern search's lines.  The console and XBoard show only what they
// show of the classic search: the best line of each iteration, once its
// score is exact (a bound met on the way there is not shown), in the same
// columns and with the score in the search's own units (centipawns here).
// UCI shows every line it hears, bounds and further lines included.

// Whether UCI lines name their line's number: only when more than one is
// searched.
bool show_multipv = false;

void report_modern_console(const SearchContext &, const ModernReport &report)
{
    if (report.multipv != 1 || report.bound != BOUND_EXACT)
        return;
    printf("%3d  %9lld  %5d ", report.depth, report.nodes, report.score);
    print_moves(report.line, report.line_length);
}

void report_modern_post(const SearchContext &, const ModernReport &report)
{
    if (report.multipv != 1 || report.bound != BOUND_EXACT)
        return;
    printf("%d %d %lld %lld", report.depth, report.score, static_cast<long long>(report.elapsed_ms / 10), report.nodes);
    print_moves(report.line, report.line_length);
}

void report_modern_uci(const SearchContext &, const ModernReport &report)
{
    const long long ms = report.elapsed_ms;
    const int score = report.score;
    printf("info depth %d seldepth %d", report.depth, report.seldepth);
    if (show_multipv)
        printf(" multipv %d", report.multipv);
    if (score > MATE_BOUND || score < -MATE_BOUND) {
        const int moves = mate_in_moves(score);
        printf(" score mate %d", score < 0 ? -moves : moves);
    } else {
        printf(" score cp %d", score);
    }
    if (report.bound == BOUND_LOWER)
        printf(" lowerbound");
    else if (report.bound == BOUND_UPPER)
        printf(" upperbound");
    printf(" nodes %lld nps %lld hashfull %d time %lld", report.nodes, report.nodes * 1000 / (ms > 0 ? ms : 1),
           report.hashfull, ms);
    if (report.line_length > 0)
        printf(" pv");
    print_moves(report.line, report.line_length);
}

void report_current_move_uci(const SearchContext &, int depth, Move move, int number)
{
    printf("info depth %d currmove %s currmovenumber %d\n", depth, format_move(move).text, number);
    fflush(stdout);
}

constexpr ModernReportHook modern_report_hooks[] = {nullptr, report_modern_console, report_modern_post,
                                                    report_modern_uci};
constexpr CurrentMoveHook current_move_hooks[] = {nullptr, nullptr, nullptr, report_current_move_uci};

}  // namespace

void find_best_move(Engine &game, OutputMode output_mode, bool use_book)
{
    SearchContext &search = game.search;
    // 1. Book.
    if (use_book) {
        const Move book_move = choose_book_move(game.pos);
        if (book_move != -1) {
            search.completed_depth = 0;
            search.completed_score = 0;
            search.completed_line_length = 0;
            search.pv_line[0][0] = book_move;
            search.pv_line_end[0] = 1;
            return;
        }
    }

    // 2. The search, heard line by line and listening to the GUI.
    if (output_mode == OUTPUT_CONSOLE)
        printf("ply      nodes  score  pv\n");
    search.stop = input_polling ? poll_input : nullptr;
    if (game.search_kind == SEARCH_MODERN && game.modern) {
        search.report = nullptr;
        show_multipv = modern_settings(*game.modern).multipv > 1;
        ModernRequest request;
        request.report = modern_report_hooks[output_mode];
        request.current_move = current_move_hooks[output_mode];
        request.soft_time_ms = game.modern_soft_time_ms;
        request.mate_moves = game.modern_mate_moves;
        modern_search_position(game.pos, search, *game.modern, request);
        return;
    }
    search.report = report_hooks[output_mode];
    search_position(game.pos, search);
}
