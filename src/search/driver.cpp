#include <climits>
#include <cstdio>

#include "book/book.h"
#include "frontend/movetext.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/search.h"

int time_limit_ms = NO_TIME_LIMIT_MS;
int depth_limit = 4;
int search_depth_ceiling = INT_MAX;
int search_time_ceiling_ms = INT_MAX;
Move search_root_moves[MAX_SEARCH_ROOT_MOVES];
int search_root_move_count;
int completed_depth;
int completed_score;
Move completed_line[PLY_LIMIT];
int completed_line_length;
int iteration_depth;

namespace {

void print_iteration(int output_mode, int depth, int score)
{
    if (output_mode == OUTPUT_CONSOLE) {
        printf("%3d  %9lld  %5d ", depth, node_count, score);
    } else if (output_mode == OUTPUT_UCI) {
        // Centipawns from the engine's pawn of 90; a mate score as moves.
        const long long ms = get_ms() - search_start_ms;
        printf("info depth %d score ", depth);
        if (score > MATE_BOUND || score < -MATE_BOUND) {
            const int moves = (MATE_SCORE - (score < 0 ? -score : score) + 1) / 2;
            printf("mate %d", score < 0 ? -moves : moves);
        } else {
            printf("cp %d", score * 100 / 90);
        }
        printf(" nodes %lld time %lld nps %lld", node_count, ms, node_count * 1000 / (ms > 0 ? ms : 1));
        if (pv_line_end[0] > 0)
            printf(" pv");
    } else {
        const long long centiseconds = (get_ms() - search_start_ms) / 10;
        printf("%d %d %lld %lld", depth, score, centiseconds, node_count);
    }
    for (int k = 0; k < pv_line_end[0]; k++)
        printf(" %s", format_move(pv_line[0][k]));
    printf("\n");
    fflush(stdout);
}

// True when the search may play the move at the root ("go searchmoves").
bool may_play_at_root(Move m)
{
    for (int k = 0; k < search_root_move_count; k++)
        if (search_root_moves[k] == m)
            return true;
    return search_root_move_count == 0;
}

// The first move of a freshly generated ply-0 list that the search may play
// and make_move accepts, or 0 when there is none (or no room in the history
// for it, as the search itself has no move then).
Move first_legal_root_move()
{
    if (game_ply >= UNDO_STACK_SIZE)
        return 0;
    search_ply = 0;
    generate_moves();
    for (int i = ply_first_move[0]; i < ply_first_move[1]; i++) {
        if (may_play_at_root(move_list[i].move) && make_move(move_list[i].move)) {
            take_back();
            return move_list[i].move;
        }
    }
    return 0;
}

// Iterative deepening within the time and depth budgets.  The depth budget
// is read before every iteration: a UCI ponder search gets its budget on
// "ponderhit", while it runs.
void iterate(int output_mode)
{
    // 2.-3. Start the clock and clear the tables.
    start_search_clock(time_limit_ms < search_time_ceiling_ms ? time_limit_ms : search_time_ceiling_ms);
    search_ply = 0;
    clear_search_tables();
    pv_line_end[0] = 0;

    // 4. Header.
    if (output_mode == OUTPUT_CONSOLE)
        printf("ply      nodes  score  pv\n");

    // 5. Iterative deepening.
    for (int d = 1; d <= (depth_limit < search_depth_ceiling ? depth_limit : search_depth_ceiling); d++) {
        iteration_depth = d;
        follow_previous_line = true;
        const int line_end = pv_line_end[0];
        const int score = alpha_beta_search(-MATE_SCORE, MATE_SCORE, d, true);
        if (time_expired) {
            // Cut short before a root move raised alpha: row 0 still holds
            // the previous iteration's line, whose length the root reset.
            if (pv_line_end[0] == 0)
                pv_line_end[0] = line_end;
            return;
        }
        completed_depth = d;
        completed_score = score;
        completed_line_length = pv_line_end[0];
        for (int k = 0; k < pv_line_end[0]; k++)
            completed_line[k] = pv_line[0][k];
        if (output_mode != OUTPUT_SILENT)
            print_iteration(output_mode, d, score);
        if (score > MATE_BOUND || score < -MATE_BOUND)
            return;
    }
}

}  // namespace

// The engine's one way to choose a move: the book first, then iterative
// deepening.  A search that ends before it has a move falls back on the
// first legal move.
void find_best_move(int output_mode)
{
    // 1. Book.
    completed_depth = 0;
    completed_score = 0;
    completed_line_length = 0;
    const Move book_move = choose_book_move();
    pv_line[0][0] = book_move;
    if (book_move != -1) {
        pv_line_end[0] = 1;
        return;
    }

    iteration_depth = 0;
    iterate(output_mode);
    if (pv_line[0][0] == 0) {
        pv_line[0][0] = first_legal_root_move();
        pv_line_end[0] = pv_line[0][0] != 0 ? 1 : 0;
    }
}
