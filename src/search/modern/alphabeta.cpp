// The modern search's main node: a principal-variation search with the
// transposition table, reverse futility, the null move, move-count,
// futility and exchange pruning, late-move reductions and a check
// extension; the figures are in params.h.
#include <algorithm>

#include "eval/modern/evaluate.h"
#include "position/attack.h"
#include "position/givescheck.h"
#include "position/key64.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/see.h"
#include "search/modern/node.h"
#include "search/modern/ordering.h"

static_assert(MODERN_EVAL_LIMIT < MATE_BOUND, "an evaluation must never read as a mate");

namespace {

bool has_pieces(const Position &pos, int side)
{
    return pos.piece_count[side][KNIGHT] + pos.piece_count[side][BISHOP] + pos.piece_count[side][ROOK] +
               pos.piece_count[side][QUEEN] >
           0;
}

// The null move's score: the opponent moves twice, searched on a null
// window at beta with the depth reduced.
int null_move_score(SearchThread &t, int beta, int depth, int ply, bool cut_node, int static_eval)
{
    Position &pos = t.pos;
    const int r = NULL_MOVE_BASE_REDUCTION + depth / NULL_MOVE_DEPTH_DIVISOR +
                  std::min((static_eval - beta) / NULL_MOVE_EVAL_DIVISOR, NULL_MOVE_EVAL_PLIES);
    TurnPassRecord record;
    t.key[ply + 1] = modern_key_after_pass(pos, t.key[ply]);
    pass_turn(pos, record);
    if (t.evaluation_network)
        network_mark_pass(t.network[ply + 1]);
    t.stack[ply].move = 0;
    t.stack[ply].moved = 0;
    const int score = -principal_search(t, -beta, -beta + 1, depth - 1 - r, ply + 1, !cut_node);
    restore_turn(pos, record);
    return score;
}

// The late-move reduction of a move after the first: from the table by
// depth and move number, a ply less in a PV node, for a killer and for a
// check, a ply more when not improving and in a cut node, and less (more)
// by the quiet move's history credit (discredit); never to depth 0.
int late_move_reduction(const SearchThread &t, const ScoredEntry &move, int depth, int legal, bool pv_node,
                        bool cut_node, bool improving, bool killer, bool gives_check, bool quiet)
{
    const int new_depth = depth - 1;
    int r = t.shared->reductions[std::min(depth, 63)][std::min(legal, 63)];
    if (pv_node)
        r--;
    if (!improving)
        r++;
    if (killer)
        r--;
    if (cut_node)
        r++;
    if (gives_check)
        r--;
    if (quiet && move.score < SCORE_COUNTER)
        r -= move.score / REDUCTION_HISTORY_DIVISOR;
    return std::clamp(r, 0, new_depth - 1);
}

// A root move's score and line after its search: the line it found when it
// is the first or raised alpha, else no score (it is no better than the
// best, which sorts it behind).
void update_root_move(SearchThread &t, Move m, int score, int alpha, int legal)
{
    RootMove *rm =
        std::find_if(t.root_moves, t.root_moves + t.root_count, [m](const RootMove &r) { return r.move == m; });
    if (legal == 1 || score > alpha) {
        rm->score = score;
        rm->line[0] = m;
        rm->line_length = 1;
        for (int k = 0; k < t.line_length[1] && k + 1 < MODERN_MAX_PLY; k++)
            rm->line[rm->line_length++] = t.line[1][k];
    } else {
        rm->score = -INFINITE_SCORE;
    }
}

}  // namespace

int principal_search(SearchThread &t, int alpha, int beta, int depth, int ply, bool cut_node)
{
    Position &pos = t.pos;
    const bool pv_node = beta - alpha > 1;
    const bool root = ply == 0;
    if (root) {
        const ModernSearch &owner = *owner_of(t);
        t.evaluation_network = owner.settings.use_network ? owner.network : nullptr;
        network_mark_root(t.network[0]);
    }

    // 1. Check extension, and the quiescence search at depth 0.
    const bool in_check = side_in_check(pos, pos.side_to_move);
    if (in_check && depth < MODERN_MAX_DEPTH && part_on(t, PART_CHECK_EXTENSION))
        depth++;
    if (depth <= 0)
        return quiescence(t, alpha, beta, ply);

    // 2. Node accounting and line reset.
    count_search_node(t);
    t.line_length[ply] = 0;
    if (ply > t.seldepth)
        t.seldepth = ply;

    // 3. Below the root: a stopped search, draws, the fifty-move count, the
    // ply caps, and mate distance (no line from here is better than a mate
    // next move).
    if (!root) {
        if (stopped(t))
            return 0;
        if (position_repeated(pos) || insufficient_material_one_bishop_a_side(pos))
            return 0;
        if (pos.halfmove_clock >= FIFTY_MOVE_LIMIT)
            return fifty_move_score(t, ply);
        if (ply >= MODERN_MAX_PLY - 1 || pos.game_ply >= UNDO_STACK_SIZE)
            return in_check ? 0 : static_evaluation(t, ply);
        alpha = std::max(alpha, -MATE_SCORE + ply);
        beta = std::min(beta, MATE_SCORE - ply - 1);
        if (alpha >= beta)
            return alpha;
    }

    // 4. The table: its move (at the root the line's own), and outside PV
    // nodes a bound deep enough that settles the node; a quiet table move
    // that cuts off becomes a killer.
    TableEntry entry{};
    const bool hit = part_on(t, PART_TABLE) && probe_table(t.shared->table, t.key[ply], entry);
    Move table_move = hit ? entry.move : 0;
    if (root)
        table_move = t.root_moves[t.pv_index].move;
    if (hit && !pv_node && entry.depth >= depth) {
        const int s = score_from_table(entry.score, ply);
        if (entry.bound == BOUND_EXACT || (entry.bound == BOUND_LOWER && s >= beta) ||
            (entry.bound == BOUND_UPPER && s <= alpha)) {
            if (s >= beta && table_move && is_quiet(table_move) && ply < MODERN_MAX_PLY)
                record_killer(t.history, ply, table_move);
            return s;
        }
    }

    // 5. The static evaluation, or the table's bound on this node where that
    // is closer to the truth; whether it improves on two plies before; the
    // next ply's killers cleared.
    int static_eval = 0;
    bool improving = false;
    if (!in_check) {
        static_eval = static_evaluation(t, ply);
        if (hit) {
            const int s = score_from_table(entry.score, ply);
            if ((entry.bound == BOUND_LOWER && s > static_eval) || (entry.bound == BOUND_UPPER && s < static_eval) ||
                entry.bound == BOUND_EXACT)
                if (s < MATE_BOUND && s > -MATE_BOUND)
                    static_eval = s;
        }
        improving = ply >= 2 && !t.stack[ply - 2].in_check && static_eval > t.stack[ply - 2].static_eval;
    }
    t.stack[ply].static_eval = static_eval;
    t.stack[ply].in_check = in_check;
    if (ply + 1 < MODERN_MAX_PLY) {
        t.history.killers[ply + 1][0] = t.history.killers[ply + 1][1] = 0;
    }

    if (!pv_node && !in_check) {
        // 6. Reverse futility: far above beta with little depth left.
        if (part_on(t, PART_FUTILITY) && depth <= REVERSE_FUTILITY_DEPTH &&
            static_eval - REVERSE_FUTILITY_MARGIN * (depth - improving) >= beta && static_eval < MATE_BOUND)
            return static_eval;
        // 7. Null move: give the opponent a free move; still above beta means
        // the move here will be too.  Not twice running, not for a side with
        // pawns alone (zugzwang), not against a mate.
        if (part_on(t, PART_NULL_MOVE) && depth >= NULL_MOVE_MIN_DEPTH && static_eval >= beta && ply > 0 &&
            t.stack[ply - 1].move != 0 && has_pieces(pos, pos.side_to_move) && beta > -MATE_BOUND) {
            const int score = null_move_score(t, beta, depth, ply, cut_node, static_eval);
            if (stopped(t))
                return 0;
            if (score >= beta)
                return score >= MATE_BOUND ? beta : score;
        }
    }

    // 8. Without a move from the table, a deep search is cheaper one ply less.
    if (!table_move && depth >= NO_TABLE_MOVE_DEPTH && (pv_node || cut_node))
        depth--;

    // 9. The moves, scored; the root's in its own order.
    ScoredEntry *moves = t.moves[ply];
    int count;
    if (root) {
        count = t.root_count;
        for (int i = 0; i < count; i++)
            moves[i] = {t.root_moves[i].move, 0};
    } else {
        ArrayOutput out{moves};
        list_moves(pos, out);
        count = out.count;
    }
    score_moves(t, ply, moves, count, table_move, false);
    if (root)
        score_root_moves(t, moves, count);

    // 10. The move loop.
    const int original_alpha = alpha;
    int best = -INFINITE_SCORE;
    Move best_move = 0;
    int legal = 0;
    Move quiets_tried[MAX_QUIETS_TRIED];
    int quiet_count = 0;
    const bool move_count_pruning = part_on(t, PART_MOVE_COUNT);
    const bool futility_pruning = part_on(t, PART_FUTILITY);
    const bool reductions = part_on(t, PART_REDUCTIONS);
    const bool null_windows = part_on(t, PART_PVS);
    MovePicker picker{moves, count};
    while (const ScoredEntry *next = next_move(picker)) {
        const Move m = next->move;
        // The lines already chosen at the root in this iteration.
        if (root && picker.taken <= t.pv_index)
            continue;
        const bool quiet = is_quiet(m);
        const bool killer = m == t.history.killers[ply][0] || m == t.history.killers[ply][1];

        // 10a. Pruning, once a move has been searched and the best score is
        // no mate against the side to move: late quiet moves and futile ones
        // (a quiet move the pruning would pass over is still searched when it
        // gives check: the static score knows nothing of a mate), and moves
        // that lose too much in the exchange.
        bool quiet_prune = false;
        if (!root && best > -MATE_BOUND && legal > 0) {
            if (quiet && !in_check) {
                if (move_count_pruning && depth <= MOVE_COUNT_DEPTH &&
                    legal >= (MOVE_COUNT_BASE + depth * depth) / (improving ? 1 : 2))
                    quiet_prune = true;
                if (futility_pruning && depth <= FUTILITY_DEPTH && alpha < MATE_BOUND &&
                    static_eval + FUTILITY_BASE + FUTILITY_PER_DEPTH * depth <= alpha)
                    quiet_prune = true;
            }
            if (!quiet_prune && move_count_pruning && depth <= SEE_PRUNE_DEPTH &&
                !see_at_least(pos, m, (quiet ? SEE_QUIET_MARGIN : SEE_CAPTURE_MARGIN) * depth))
                continue;
        }
        if (quiet_prune && !(move_flags(m) & MOVE_CASTLE) && !quiet_move_gives_check(pos, m))
            continue;

        // 10b. The move made; a castling is known to give check only once it
        // is made.
        if (!make_searched_move(t, ply, m))
            continue;
        const bool gives_check = side_in_check(pos, pos.side_to_move);
        if (quiet_prune && !gives_check) {
            take_back(pos);
            continue;
        }
        legal++;
        if (root && t.index == 0 && t.shared->context->hooks.current_move) {
            SearchContext &search = *t.shared->context;
            if (get_ms() - search.search_start_ms >= CURRENT_MOVE_REPORT_MS)
                search.hooks.current_move(search, t.root_depth, m, legal + t.pv_index, search.hooks.user);
        }

        // 10c. The search: the first move on the whole window; the others
        // reduced on a null window, again at full depth when they beat
        // alpha, and on the whole window when they land inside it.
        const int new_depth = depth - 1;
        int score;
        if (legal == 1) {
            score = -principal_search(t, -beta, -alpha, new_depth, ply + 1, !pv_node && !cut_node);
        } else {
            int r = 0;
            if (reductions && depth >= REDUCTION_MIN_DEPTH && legal > 1 + (pv_node ? 1 : 0) &&
                (quiet || next->score < 0))
                r = late_move_reduction(t, *next, depth, legal, pv_node, cut_node, improving, killer, gives_check,
                                        quiet);
            // Without null windows every move gets the whole window.
            const int window_top = null_windows ? alpha + 1 : beta;
            score = -principal_search(t, -window_top, -alpha, new_depth - r, ply + 1, true);
            if (score > alpha && r > 0)
                score = -principal_search(t, -window_top, -alpha, new_depth, ply + 1, !cut_node);
            if (null_windows && score > alpha && score < beta)
                score = -principal_search(t, -beta, -alpha, new_depth, ply + 1, false);
        }
        take_back(pos);
        if (stopped(t))
            return 0;

        // 10d. The root move's score and line; a better score, a new line,
        // a cutoff.
        if (root)
            update_root_move(t, m, score, alpha, legal);
        if (score > best) {
            best = score;
            if (score > alpha) {
                best_move = m;
                update_line(t, ply, m);
                if (score >= beta)
                    break;
                alpha = score;
            }
        }
        if (quiet && quiet_count < MAX_QUIETS_TRIED)
            quiets_tried[quiet_count++] = m;
    }

    // 11. Mate or stalemate.
    if (legal == 0)
        return in_check ? -MATE_SCORE + ply : 0;

    // 12. A quiet cutoff teaches the history, the killers and the counter
    // move.
    if (best >= beta && is_quiet(best_move)) {
        const Move previous = ply > 0 ? t.stack[ply - 1].move : 0;
        credit_cutoff(t.history, pos.side_to_move, ply, depth, best_move, quiets_tried, quiet_count, previous,
                      previous ? t.stack[ply - 1].moved : 0);
    }

    // 13. The result stored with its bound (at the root by the best line's
    // search alone).
    const int bound = best >= beta ? BOUND_LOWER : best > original_alpha ? BOUND_EXACT : BOUND_UPPER;
    if ((!root || t.pv_index == 0) && part_on(t, PART_TABLE))
        store_table(t.shared->table, t.key[ply], best_move, score_to_table(best, ply), depth, bound);
    return best;
}
