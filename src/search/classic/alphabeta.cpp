#include "search/classic/classic.h"

#include "eval/classic/evaluate.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/gameend.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/piecevalues.h"
#include "search/classic/ordering.h"
#include "search/clock.h"
#include "search/search.h"

namespace {

// From the piece counts; `side` is the side to move, which is set here (a
// side in check never tries the null move, and a position without a side
// counts as in check).
int non_pawn_material(const Position &pos, int side)
{
    int sum = 0;
    for (int piece = KNIGHT; piece <= KING; piece++)
        sum += pos.piece_count[side][piece] * material_value[piece];
    return sum;
}

// The root's list narrowed to the moves of search_root_moves, in their
// generated order; the next ply's moves then begin where these end.  Moves
// that make_move refuses stay too: the move loop skips them anyway, and the
// selection then orders the rest as it would without the list (so that a
// list of every legal move searches exactly as no list).
void keep_search_root_moves(Position &pos, const SearchContext &search)
{
    int kept = pos.ply_first_move[0];
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
        const Move m = pos.move_list[i].move;
        bool keep = may_play_at_root(search, m);
        if (!keep && !make_move(pos, m))
            keep = true;
        else if (!keep)
            take_back(pos);
        if (keep)
            pos.move_list[kept++] = pos.move_list[i];
    }
    pos.ply_first_move[1] = kept;
}

}  // namespace

// One node of the full-width search: negamax with hard bounds, a draw score
// for repetitions inside the tree, a check extension, a null move, and mate,
// stalemate and fifty-move scores.
int alpha_beta_search(Position &pos, ClassicSearch &search, int alpha, int beta, int depth, bool null_move_allowed)
{
    const int ply = pos.search_ply;
    SearchContext &context = *search.context;

    // 1. Quiescence hand-off.
    if (depth == 0)
        return quiescence_search(pos, search, alpha, beta);

    // 2.-3. Node accounting and line reset.
    count_node(context);
    reset_pv_line(search, ply);

    // 4. Below the root: repetition, then the ply cap.
    if (ply > 0) {
        if (count_repetitions(pos) >= 1)
            return 0;
        if (ply >= PLY_LIMIT - 1)
            return evaluate(pos, search.pawn_table);
    }

    // 5. Undo-stack cap: below the root a line stops one record short of
    // the end; the root itself only needs room for its own moves.
    if (pos.game_ply >= (ply > 0 ? UNDO_STACK_SIZE - 1 : UNDO_STACK_SIZE))
        return evaluate(pos, search.pawn_table);

    // 6.-7. Check test and check extension.
    const bool check_flag = side_in_check(pos, pos.side_to_move);
    if (check_flag)
        depth++;

    // 8. Null move.
    if (!check_flag && null_move_allowed && ply > 0) {
        const int reduction = non_pawn_material(pos, pos.side_to_move) > NULL_MOVE_MATERIAL ? 3 : 2;
        if (depth > reduction) {
            TurnPassRecord pass;
            pass_turn(pos, pass);
            const int s = -alpha_beta_search(pos, search, -beta, -beta + 1, depth - reduction - 1, false);
            restore_turn(pos, pass);
            if (context.time_expired)
                return 0;
            if (s >= beta)
                return beta;
        }
    }

    // 9.-10. The moves, the previous line's first.
    generate_scored_moves(pos, search);
    if (ply == 0 && context.search_root_move_count > 0)
        keep_search_root_moves(pos, context);
    if (search.follow_previous_line)
        boost_pv_move(pos, search, ply);

    // 11. Move loop.
    bool legal_seen = false;
    const int end = pos.ply_first_move[ply + 1];
    for (int i = pos.ply_first_move[ply]; i < end; i++) {
        pick_next_move(pos, i, end);
        const Move m = pos.move_list[i].move;
        if (!make_move(pos, m))
            continue;
        const int s = -alpha_beta_search(pos, search, -beta, -alpha, depth - 1, true);
        take_back(pos);
        if (context.time_expired)
            return 0;
        legal_seen = true;
        if (s > alpha) {
            credit_history(search, move_from(m), move_to(m), depth);
            if (s >= beta)
                return beta;
            alpha = s;
            store_pv_line(search, ply, m);
        }
    }

    // 12. No legal move: mate or stalemate.
    if (!legal_seen)
        return check_flag ? ply - MATE_SCORE : 0;

    // 13. Fifty-move rule.
    if (pos.halfmove_clock >= FIFTY_MOVE_LIMIT)
        return 0;

    // 14.
    return alpha;
}
