#include "search/classic/classic.h"

#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/classic/ordering.h"
#include "search/clock.h"
#include "search/search.h"

namespace {

// The first move of a freshly generated ply-0 list that the search may play
// and make_move accepts, or 0 when there is none (or no room in the history
// for it, as the search itself has no move then).
Move first_legal_root_move(Position &pos, const SearchContext &search)
{
    if (pos.game_ply >= UNDO_STACK_SIZE)
        return 0;
    pos.search_ply = 0;
    generate_moves(pos);
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
        if (may_play_at_root(search, pos.move_list[i].move) && make_move(pos, pos.move_list[i].move)) {
            take_back(pos);
            return pos.move_list[i].move;
        }
    }
    return 0;
}

// Iterative deepening within the time and depth budgets.  The depth budget
// is read before every iteration: a UCI ponder search gets its budget on
// "ponderhit", while it runs.
void iterate(Position &pos, ClassicSearch &search)
{
    SearchContext &context = *search.context;
    // 2.-3. Start the clock and clear the tables.
    const int time_limit =
        context.time_limit_ms < context.search_time_ceiling_ms ? context.time_limit_ms : context.search_time_ceiling_ms;
    start_search_clock(context, time_limit);
    pos.search_ply = 0;
    clear_search_tables(search);
    search.pv_line_end[0] = 0;

    // 4.-5. Iterative deepening, each completed iteration reported.
    for (int d = 1;
         d <= (context.depth_limit < context.search_depth_ceiling ? context.depth_limit : context.search_depth_ceiling);
         d++) {
        context.iteration_depth = d;
        search.follow_previous_line = true;
        const int line_end = search.pv_line_end[0];
        const int score = alpha_beta_search(pos, search, -MATE_SCORE, MATE_SCORE, d, true);
        if (context.time_expired) {
            // Cut short before a root move raised alpha: row 0 still holds
            // the previous iteration's line, whose length the root reset.
            if (search.pv_line_end[0] == 0)
                search.pv_line_end[0] = line_end;
            return;
        }
        context.result.completed_depth = d;
        context.result.completed_score = score;
        keep_completed_line(context, search.pv_line[0], search.pv_line_end[0]);
        if (context.hooks.report) {
            const int64_t elapsed = read_search_clock(context) - context.search_start_ms;
            const SearchReport report{d,
                                      REPORT_EMPTY,
                                      REPORT_EMPTY,
                                      score,
                                      BOUND_NONE,
                                      context.node_count,
                                      elapsed,
                                      REPORT_EMPTY,
                                      context.result.completed_line,
                                      context.result.completed_line_length};
            context.hooks.report(context, report, context.hooks.user);
        }
        if (score > MATE_BOUND || score < -MATE_BOUND)
            return;
    }
}

}  // namespace

// Iterative deepening; a search that ends before it has a move falls back
// on the first legal move.  Row 0 of the line table is the result.
void search_position(Position &pos, SearchContext &context, ClassicSearch &search)
{
    search.context = &context;
    SearchResult &result = context.result;
    result.completed_depth = 0;
    result.completed_score = 0;
    result.completed_line_length = 0;
    context.iteration_depth = 0;
    iterate(pos, search);
    if (search.pv_line[0][0] == 0) {
        search.pv_line[0][0] = first_legal_root_move(pos, context);
        search.pv_line_end[0] = search.pv_line[0][0] != 0 ? 1 : 0;
    }
    result.move = search.pv_line[0][0];
    result.line_length = search.pv_line_end[0];
    for (int k = 0; k < result.line_length; k++)
        result.line[k] = search.pv_line[0][k];
}
