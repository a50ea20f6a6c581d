#include "search/classic/classic.h"

#include "eval/classic/evaluate.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/classic/ordering.h"
#include "search/clock.h"
#include "search/search.h"

// Captures and promotions only, with the static evaluation as the stand-pat
// score, until the position is quiet.
int quiescence_search(Position &pos, ClassicSearch &search, int alpha, int beta)
{
    const int ply = pos.search_ply;
    SearchContext &context = *search.context;

    // 1.-2. Node accounting and line reset.
    count_node(context);
    reset_pv_line(search, ply);

    // 3.-4. Ply cap and undo-stack cap.
    if (ply >= PLY_LIMIT - 1 || pos.game_ply >= UNDO_STACK_SIZE - 1)
        return evaluate(pos, search.pawn_table);

    // 5. Stand pat.
    const int e = evaluate(pos, search.pawn_table);
    if (e >= beta)
        return beta;
    if (e > alpha)
        alpha = e;

    // 6.-7. Captures, the previous line's first.
    generate_scored_captures(pos, search);
    if (search.follow_previous_line)
        boost_pv_move(pos, search, ply);

    // 8. Capture loop.
    const int end = pos.ply_first_move[ply + 1];
    for (int i = pos.ply_first_move[ply]; i < end; i++) {
        pick_next_move(pos, i, end);
        const Move m = pos.move_list[i].move;
        if (!make_move(pos, m))
            continue;
        const int s = -quiescence_search(pos, search, -beta, -alpha);
        take_back(pos);
        if (context.time_expired)
            return 0;
        if (s > alpha) {
            if (s >= beta)
                return beta;
            alpha = s;
            store_pv_line(search, ply, m);
        }
    }

    // 9.
    return alpha;
}
