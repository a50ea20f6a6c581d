#include "frontend/thinking.h"

#include <cstdio>

#include "book/book.h"
#include "frontend/interrupt.h"
#include "position/movetext.h"

namespace {

void print_line(const IterationReport &report)
{
    for (int k = 0; k < report.line_length; k++)
        printf(" %s", format_move(report.line[k]).text);
    printf("\n");
    fflush(stdout);
}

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
        const int moves = (MATE_SCORE - (score < 0 ? -score : score) + 1) / 2;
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
    search.report = report_hooks[output_mode];
    search.stop = input_polling ? poll_input : nullptr;
    search_position(game.pos, search);
}
