// The modern search's quiescence search: the static evaluation as the
// stand-pat score, then the captures that do not lose material and can
// still lift alpha, until the position is quiet; in check every move.
#include "eval/modern/evaluate.h"
#include "position/attack.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/see.h"
#include "search/modern/node.h"
#include "search/modern/ordering.h"

// A draw, unless the side to move is mated, for the mate ends the game
// first.
int fifty_move_score(SearchThread &t, int ply)
{
    Position &pos = t.pos;
    if (!side_in_check(pos, pos.side_to_move))
        return 0;
    ArrayOutput out{t.moves[ply]};
    list_moves(pos, out);
    for (int i = 0; i < out.count; i++) {
        if (make_move(pos, out.moves[i].move)) {
            take_back(pos);
            return 0;
        }
    }
    return -MATE_SCORE + ply;
}

int quiescence(SearchThread &t, int alpha, int beta, int ply)
{
    Position &pos = t.pos;

    // 1. Node accounting and line reset.
    count_search_node(t);
    t.line_length[ply] = 0;
    if (ply > t.seldepth)
        t.seldepth = ply;

    // 2. A stopped search, draws, the fifty-move count and the ply caps.
    if (stopped(t))
        return 0;
    if (position_repeated(pos) || insufficient_material_one_bishop_a_side(pos))
        return 0;
    if (pos.halfmove_clock >= FIFTY_MOVE_LIMIT)
        return fifty_move_score(t, ply);
    const bool in_check = side_in_check(pos, pos.side_to_move);
    if (ply >= MODERN_MAX_PLY - 1 || pos.game_ply >= UNDO_STACK_SIZE)
        return in_check ? 0 : static_evaluation(t, ply);

    // 3. The table: a bound that settles the node.
    TableEntry entry{};
    const bool hit = part_on(t, PART_TABLE) && probe_table(t.shared->table, t.key[ply], entry);
    if (hit) {
        const int s = score_from_table(entry.score, ply);
        if (entry.bound == BOUND_EXACT || (entry.bound == BOUND_LOWER && s >= beta) ||
            (entry.bound == BOUND_UPPER && s <= alpha))
            return s;
    }

    // 4. Stand pat: out of check the side to move may decline every capture.
    int best = -INFINITE_SCORE;
    int stand_pat = 0;
    if (!in_check) {
        stand_pat = static_evaluation(t, ply);
        if (stand_pat >= beta)
            return stand_pat;
        if (stand_pat > alpha)
            alpha = stand_pat;
        best = stand_pat;
    }

    // 5. The moves: every evasion in check, else the captures.
    ArrayOutput out{t.moves[ply]};
    if (in_check)
        list_moves(pos, out);
    else
        list_captures(pos, out);
    score_moves(t, ply, out.moves, out.count, hit ? entry.move : 0, true);

    // 6. The move loop.
    const int original_alpha = alpha;
    Move best_move = 0;
    int legal = 0;
    MovePicker picker{out.moves, out.count};
    while (const ScoredEntry *next = next_move(picker)) {
        const Move m = next->move;
        // 6a. Out of check: no underpromotions, no capture that cannot
        // reach alpha even winning its victim, none that loses material.
        if (!in_check) {
            const int flags = move_flags(m);
            if ((flags & MOVE_PROMOTION) && move_promotion(m) != QUEEN)
                continue;
            if (!(flags & MOVE_PROMOTION)) {
                const int victim = (flags & MOVE_EN_PASSANT) ? PAWN : pos.square_piece[move_to(m)];
                if (part_on(t, PART_DELTA) && stand_pat + see_value[victim] + DELTA_MARGIN <= alpha)
                    continue;
            }
            if (!see_at_least(pos, m, 0))
                continue;
        }
        // 6b. The move searched.
        if (!make_searched_move(t, ply, m))
            continue;
        legal++;
        const int score = -quiescence(t, -beta, -alpha, ply + 1);
        take_back(pos);
        if (stopped(t))
            return 0;
        // 6c. A better score, a new line, a cutoff.
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                best_move = m;
                update_line(t, ply, m);
                if (score >= beta)
                    break;
            }
        }
    }

    // 7. Mated, or the best score stored with its bound.
    if (in_check && legal == 0)
        return -MATE_SCORE + ply;
    const int bound = best >= beta ? BOUND_LOWER : alpha > original_alpha ? BOUND_EXACT : BOUND_UPPER;
    if (part_on(t, PART_TABLE))
        store_table(t.shared->table, t.key[ply], best_move, score_to_table(best, ply), 0, bound);
    return best;
}
