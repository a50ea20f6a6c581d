/*
 * Searches a chess position by iterative deepening on one or more threads and hands back a move
 * with its expected line. modern_search_position readies the shared state, wakes the helper
 * threads and runs the main one itself; each thread then deepens on its own copy of the position
 * through principal_search, which passes to quiescence when the depth runs out. The threads share
 * the transposition table and the stop flag through ModernShared, while killers, credits and lines
 * stay private to each. Configuring replaces the table and joins the helpers, so it must happen
 * between searches. The last functions turn a rating or a clock into limits.
 */
#include "search/modern/modern.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "eval/modern/evaluate.h"
#include "position/attack.h"
#include "position/givescheck.h"
#include "position/key64.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/see.h"
#include "position/slider.h"
#include "search/clock.h"
#include "search/modern/aspiration.h"
#include "search/modern/strength.h"
#include "search/modern/ttable.h"

static_assert(MODERN_EVAL_LIMIT < MATE_BOUND, "an evaluation must never read as a mate");

namespace {

// The size of one ply's move array. No legal chess position has more than 218 moves, and
// ArrayOutput drops what would go past the end.
constexpr int MAX_MOVES = 256;
constexpr int INFINITE_SCORE = MODERN_INFINITE_SCORE;

// The score is filled in by score_moves after the generator has run; until then it is 0.
struct ScoredEntry {
    Move move;
    int score;
};

// The generators' output into a thread's own move array.
struct ArrayOutput {
    ScoredEntry *moves;
    int count = 0;
    void push(Move m)
    {
        if (count < MAX_MOVES)
            moves[count++] = {m, 0};
    }
    void quiet(int from, int to, int flags) { push(make_move_value(from, to, 0, flags)); }
    void capture(int from, int to, int flags) { push(make_move_value(from, to, 0, flags)); }
    void promotions(int from, int to, int flags)
    {
        // The queen first: the others are rarely better.
        for (int piece = QUEEN; piece >= KNIGHT; piece--)
            push(make_move_value(from, to, piece, flags | MOVE_PROMOTION));
    }
};

// What a node leaves for the nodes below it: the next ply reads the move for its counter move and
// null-move test, and the ply after that reads the evaluation.
struct StackEntry {
    Move move;  // the move that led from this ply to the next (0: a pass)
    int moved;  // colour * 6 + piece of that move, on its destination
    // Stays 0 in check, where nothing is evaluated, so a reader must look at in_check first.
    int static_eval;
    bool in_check;
};

// A move of the root with its own result and line, kept apart from the table so that the line
// reported is the one really searched.
struct RootMove {
    Move move;
    // From the side to move at the root; minus infinity when the move did not raise alpha, as only
    // a bound is known then.
    int score;
    // The score as the current iteration began; the aspiration window is centred on it.
    int previous_score;
    int line_length;
    Move line[MODERN_MAX_PLY];
};

struct ModernShared;

// One thread's search: its own copy of the position and everything it
// learns on the way.
struct SearchThread {
    // 0 is the main thread, the one that watches the clock, reports and fills in the result.
    int index = 0;
    ModernShared *shared = nullptr;
    Position pos;
    // The table key of the position at each ply. A node writes the key of its child one slot ahead
    // before it searches it.
    uint64_t key[MODERN_MAX_PLY + 2];
    StackEntry stack[MODERN_MAX_PLY + 4];
    // One array a ply, because a node is still walking its own list while its children generate
    // theirs.
    ScoredEntry moves[MODERN_MAX_PLY][MAX_MOVES];
    Move killers[MODERN_MAX_PLY][2];
    Move counter_moves[12][64];
    int history[2][64][64];
    // A triangular table: line[ply] is the best line from that ply on, built by putting a move
    // before the child's line.
    Move line[MODERN_MAX_PLY + 1][MODERN_MAX_PLY + 1];
    int line_length[MODERN_MAX_PLY + 1];
    RootMove root_moves[MAX_MOVES];
    int root_count = 0;
    // Which line of a multi-line search is being worked on; the root moves before it are already
    // settled in this iteration and are skipped.
    int pv_index = 0;
    int root_depth = 0;
    // The deepest ply reached on the current line, quiescence included.
    int seldepth = 0;
    int completed_depth = 0;
    // The main thread of a weakened search: the lines of its last completed
    // iteration, best first, to choose from.
    RootMove completed_lines[MODERN_MAX_MULTIPV];
    int completed_line_count = 0;
    // Atomic because the main thread adds up all the counters while the helpers are still
    // counting.
    std::atomic<long long> nodes{0};
    // Nodes left until the next look at the clock; only the main thread counts it down.
    int clock_countdown = CLOCK_CHECK_INTERVAL;
};

// What all threads of a search share.
struct ModernShared {
    TranspositionTable table;
    // Set by the main thread at a limit or when it is done; the other threads see it at their next
    // node and unwind.
    std::atomic<bool> stop{false};
    SearchContext *context = nullptr;  // the main thread's budgets and hooks
    const ModernRequest *request = nullptr;
    int multipv = 1;
    unsigned off = 0;        // ModernPart bits switched off
    // Measured against the main thread's own nodes, not the total of all threads.
    long long node_cap = 0;  // a weakened search's node budget (0: none)
    // When the soft time is measured from: the start of the search, or the
    // moment the main thread saw the clock restarted (the last of
    // clock_restarts_seen restarts).
    int64_t timing_start = 0;
    int clock_restarts_seen = 0;
    ModernSearch *owner = nullptr;
    // Late-move reductions by depth and move number.
    int8_t reductions[64][64];
};

}  // namespace

// Everything that lasts from one search to the next: the settings, the table, the threads and what
// they have learned. The lock guards the fields that pass searches to the helpers:
// search_generation, running and quitting.
struct ModernSearch {
    ModernSettings settings;
    ModernShared shared;
    SearchThread *threads[MODERN_MAX_THREADS] = {};
    int thread_count = 0;
    // The helper threads wait here between searches.
    std::thread workers[MODERN_MAX_THREADS];
    std::mutex lock;
    // wake tells the helpers of a new search or of the end; done tells the caller that a helper
    // has finished.
    std::condition_variable wake, done;
    // Raised once for each search. A helper compares it with the last one it ran, so a wake-up
    // sent before it waits is not lost.
    int search_generation = 0;
    // Helpers that have not yet finished the current search; the caller returns only when it is
    // back at 0.
    int running = 0;
    bool quitting = false;
    uint32_t random_state = 1;  // the weakened search's draws (never 0)
};

namespace {

// Fills the table with 0.75 + ln(depth) * ln(move) / 2.25, cut to a whole number. Depth 8 and move
// 8 give 0.75 + 4.32 / 2.25 = 2.67, so 2 plies; depth 16 and move 16 give 4. Row and column 0 are
// set apart because the logarithm of 0 is not finite.
void init_reductions(ModernShared &shared)
{
    for (int d = 0; d < 64; d++)
        for (int m = 0; m < 64; m++)
            shared.reductions[d][m] =
                static_cast<int8_t>(d == 0 || m == 0 ? 0 : 0.75 + std::log(d) * std::log(m) / 2.25);
}

// Relaxed order is enough, as no other data is handed over through the flag: seeing it late costs
// a few more nodes.
bool stopped(const SearchThread &t) { return t.shared->stop.load(std::memory_order_relaxed); }
bool part_on(const SearchThread &t, unsigned part) { return !(t.shared->off & part); }

// While the helpers are running this is only a snapshot, since each counter is read at a slightly
// different moment.
long long total_nodes(const ModernSearch &ms)
{
    long long n = 0;
    for (int i = 0; i < ms.thread_count; i++)
        n += ms.threads[i]->nodes.load(std::memory_order_relaxed);
    return n;
}

ModernSearch *owner_of(SearchThread &t) { return t.shared->owner; }

// Counts a node; the main thread looks at the clock and asks the stop hook
// every CLOCK_CHECK_INTERVAL of its own nodes.
void count_search_node(SearchThread &t)
{
    // fetch_add returns the old value, so the 1 is added again to count this node too.
    const long long nodes = t.nodes.fetch_add(1, std::memory_order_relaxed) + 1;
    if (t.index != 0)
        return;
    // Checked at every node rather than at the clock interval, so that a small budget is kept to
    // the node.
    if (t.shared->node_cap > 0 && nodes >= t.shared->node_cap)
        t.shared->stop.store(true, std::memory_order_relaxed);
    if (--t.clock_countdown > 0)
        return;
    t.clock_countdown = CLOCK_CHECK_INTERVAL;
    ModernShared &shared = *t.shared;
    SearchContext &search = *shared.context;
    // Brought up to date before the clock check, which gets the same context.
    search.node_count = total_nodes(*owner_of(t));
    check_search_clock(search);
    if (search.clock_restarts != shared.clock_restarts_seen) {
        // "ponderhit": the clock runs from now.
        shared.clock_restarts_seen = search.clock_restarts;
        shared.timing_start = get_ms();
    }
    // The clock's verdict is passed on to the flag that all threads read.
    if (search.time_expired)
        shared.stop.store(true, std::memory_order_relaxed);
}

// An earlier position since the last capture or pawn move, with the same
// side to move, is the same position: the same pieces and en-passant square
// (the hash) and the same castling rights (which the hash leaves out).
bool is_repetition(const Position &pos)
{
    // No position before the last capture or pawn move can come back, so the walk ends there. At
    // game ply 20 with a halfmove clock of 6 it looks at plies 18, 16 and 14. One earlier
    // occurrence is enough for the search to call it a draw.
    const int first = pos.game_ply - pos.halfmove_clock;
    for (int j = pos.game_ply - 2; j >= first && j >= 0; j -= 2)
        if (pos.undo_stack[j].saved_hash == pos.position_hash && pos.undo_stack[j].castle_rights == pos.castle_rights)
            return true;
    return false;
}

// Whether `side` has more than king and pawns. The null move depends on it: in pawn endings having
// to move is often a disadvantage, and passing would then look better than it is.
bool has_pieces(const Position &pos, int side)
{
    return pos.piece_count[side][KNIGHT] + pos.piece_count[side][BISHOP] + pos.piece_count[side][ROOK] +
               pos.piece_count[side][QUEEN] >
           0;
}

// Must be called before the move is made, while the piece is still on its starting square and its
// side is still to move.
int moved_index(const Position &pos, Move m) { return pos.side_to_move * 6 + pos.square_piece[move_from(m)]; }

bool is_quiet(Move m) { return !(move_flags(m) & (MOVE_CAPTURE | MOVE_PROMOTION)); }

// Makes a move and records it for the child node: the key, the move and the piece. Returns false
// for an illegal move, in which case nothing was recorded and the caller must not take back; after
// true it must take back exactly once.
bool make_searched_move(SearchThread &t, int ply, Move m)
{
    Position &pos = t.pos;
    // Worked out from the position before the move, so it has to come ahead of make_move.
    const uint64_t next = modern_key_after(pos, t.key[ply], m);
    const int moved = moved_index(pos, m);
    if (!make_move(pos, m))
        return false;
    t.key[ply + 1] = next;
    // In debug builds the key updated step by step is compared with one built from scratch.
    assert(next == modern_key(pos));
    t.stack[ply].move = m;
    // After a promotion the piece on the target square is the new one: moved / 6 * 6 keeps the
    // colour part and the promoted piece is added to it.
    t.stack[ply].moved = (move_flags(m) & MOVE_PROMOTION) ? (moved / 6) * 6 + move_promotion(m) : moved;
    return true;
}

// Ordering scores.
constexpr int SCORE_TABLE_MOVE = 1 << 30;
// The bands must not overlap: winning captures, the two killers, the counter move, then the other
// quiet moves by credit, then losing captures. A credit stays within HISTORY_LIMIT, far from the
// bands on either side.
constexpr int SCORE_GOOD_CAPTURE = 1 << 28;
constexpr int SCORE_KILLER = 1 << 27;
constexpr int SCORE_COUNTER = (1 << 27) - 2;
constexpr int SCORE_BAD_CAPTURE = -(1 << 28);
constexpr int HISTORY_LIMIT = 16384;

// Ranks by the victim first and the cheapest attacker second: the victim's value counts 8 times,
// the mover's only a sixteenth. For en passant the target square is empty, so the pawn is named
// outright; a promotion without a capture counts no victim.
int capture_order(const Position &pos, Move m)
{
    const int victim = (move_flags(m) & MOVE_EN_PASSANT) ? PAWN : pos.square_piece[move_to(m)];
    const int promoted = (move_flags(m) & MOVE_PROMOTION) ? move_promotion(m) : 0;
    return (victim == EMPTY ? 0 : see_value[victim] * 8) + see_value[promoted] * 8 -
           see_value[pos.square_piece[move_from(m)]] / 16;
}

// Gives each listed move its place in the order; nothing is moved until pick_move. With
// `captures_only`, as quiescence calls it, the exchange test is left out, because outside check
// quiescence makes that test itself on the moves it reaches.
void score_moves(SearchThread &t, int ply, ScoredEntry *moves, int count, Move table_move, bool captures_only)
{
    const Position &pos = t.pos;
    const Move previous = ply > 0 ? t.stack[ply - 1].move : 0;
    // Found by the piece and target square of the opponent's last move; after a pass, or at the
    // root, there is no such move.
    const Move counter =
        previous && part_on(t, PART_COUNTERS) ? t.counter_moves[t.stack[ply - 1].moved][move_to(previous)] : 0;
    const bool killers = part_on(t, PART_KILLERS);
    const bool exchange = part_on(t, PART_EXCHANGE_ORDER);
    for (int i = 0; i < count; i++) {
        const Move m = moves[i].move;
        int s;
        if (m == table_move) {
            s = SCORE_TABLE_MOVE;
        } else if (!is_quiet(m)) {
            // Underpromotions are pushed a further 100000 below the base of the losing captures,
            // so they come up last.
            const bool underpromotion = (move_flags(m) & MOVE_PROMOTION) && move_promotion(m) != QUEEN;
            s = capture_order(pos, m);
            if (underpromotion)
                s = SCORE_BAD_CAPTURE - 100000 + s;
            else if (captures_only || !exchange || see_at_least(pos, m, 0))
                s += SCORE_GOOD_CAPTURE;
            else
                s += SCORE_BAD_CAPTURE;
        } else if (killers && m == t.killers[ply][0]) {
            // Killers and the counter move rank by a fixed score; their credit is not looked at.
            s = SCORE_KILLER;
        } else if (killers && m == t.killers[ply][1]) {
            s = SCORE_KILLER - 1;
        } else if (m == counter) {
            s = SCORE_COUNTER;
        } else {
            s = t.history[pos.side_to_move][move_from(m)][move_to(m)];
        }
        moves[i].score = s;
    }
}

// Brings the best-scored of moves[i..count-1] to slot i.
void pick_move(ScoredEntry *moves, int i, int count)
{
    // One step of a selection sort. A cutoff often comes after a few moves, so sorting the whole
    // list beforehand would be wasted work. On equal scores the earlier slot wins.
    int best = i;
    for (int k = i + 1; k < count; k++)
        if (moves[k].score > moves[best].score)
            best = k;
    if (best != i)
        std::swap(moves[i], moves[best]);
}

// The second term pulls the credit back in proportion to its size. With a credit of 8192 a bonus
// of 1600 adds 1600 - 800 = 800; at -8192 the same bonus adds 2400. At the limit a further bonus
// adds nothing.
void update_history(int &entry, int bonus) { entry += bonus - entry * (bonus < 0 ? -bonus : bonus) / HISTORY_LIMIT; }

// Makes the line of `ply` the move followed by the child's line. Must run right after the child
// returned, before a sibling overwrites line[ply + 1].
void update_line(SearchThread &t, int ply, Move m)
{
    t.line[ply][0] = m;
    const int child = t.line_length[ply + 1];
    for (int k = 0; k < child; k++)
        t.line[ply][k + 1] = t.line[ply + 1][k];
    t.line_length[ply] = child + 1;
}

// The score of a position the fifty-move count has reached: a draw,
// unless the side to move is mated, for the mate ends the game first.
int fifty_move_score(SearchThread &t, int ply)
{
    Position &pos = t.pos;
    if (!side_in_check(pos, pos.side_to_move))
        return 0;
    // The ply's move array is free to use here: the callers return this score before they list any
    // moves of their own.
    ArrayOutput out{t.moves[ply]};
    list_moves(pos, out);
    for (int i = 0; i < out.count; i++) {
        // Listed moves may still leave the king in check; the first one that can really be made
        // shows that this is no mate.
        if (make_move(pos, out.moves[i].move)) {
            take_back(pos);
            return 0;
        }
    }
    // Counting the ply makes a nearer mate the worse one for the mated side, and so the better one
    // for the other.
    return -MATE_SCORE + ply;
}

// Plays out captures and queen promotions until the position is quiet, so that no evaluation is
// taken in the middle of an exchange. In check it searches every evasion instead. The score is
// from the side to move and may lie outside the window; after a stop it is a meaningless 0 that
// the callers drop.
int quiescence(SearchThread &t, int alpha, int beta, int ply)
{
    Position &pos = t.pos;
    count_search_node(t);
    // Cleared before the first return, or the parent would append the line of an earlier sibling.
    t.line_length[ply] = 0;
    if (ply > t.seldepth)
        t.seldepth = ply;
    if (stopped(t))
        return 0;
    if (is_repetition(pos) || modern_dead_draw(pos))
        return 0;
    if (pos.halfmove_clock >= FIFTY_MOVE_LIMIT)
        return fifty_move_score(t, ply);
    const bool in_check = side_in_check(pos, pos.side_to_move);
    // The arrays end here. The evaluation is not used for a side in check, so that case counts as
    // level.
    if (ply >= MODERN_MAX_PLY - 1 || pos.game_ply >= UNDO_STACK_SIZE)
        return in_check ? 0 : modern_evaluate(pos);

    TableEntry entry{};
    const bool hit = part_on(t, PART_TABLE) && probe_table(t.shared->table, t.key[ply], entry);
    // Entries of every depth will do, since a search of depth 0 is the least the table holds.
    if (hit) {
        const int s = score_from_table(entry.score, ply);
        if (entry.bound == BOUND_EXACT || (entry.bound == BOUND_LOWER && s >= beta) ||
            (entry.bound == BOUND_UPPER && s <= alpha))
            return s;
    }

    // In check the side may not stand pat, so the best score starts at the bottom and only a move
    // can raise it.
    int best = -INFINITE_SCORE;
    int stand_pat = 0;
    if (!in_check) {
        stand_pat = modern_evaluate(pos);
        // The side to move is free to decline all captures, so the evaluation serves as a lower
        // bound and may cut off at once.
        if (stand_pat >= beta)
            return stand_pat;
        if (stand_pat > alpha)
            alpha = stand_pat;
        best = stand_pat;
    }

    ArrayOutput out{t.moves[ply]};
    if (in_check)
        list_moves(pos, out);
    else
        list_captures(pos, out);
    score_moves(t, ply, out.moves, out.count, hit ? entry.move : 0, true);
    // Taken after standing pat, so a result that no capture improved is stored as an upper bound,
    // not as exact.
    const int original_alpha = alpha;
    Move best_move = 0;
    int legal = 0;
    for (int i = 0; i < out.count; i++) {
        pick_move(out.moves, i, out.count);
        const Move m = out.moves[i].move;
        // The pruning below is for quiet positions only: an evasion passed over could turn into a
        // false mate.
        if (!in_check) {
            const int flags = move_flags(m);
            if ((flags & MOVE_PROMOTION) && move_promotion(m) != QUEEN)
                continue;
            // Delta pruning: even winning the piece cannot lift alpha.
            if (!(flags & MOVE_PROMOTION)) {
                const int victim = (flags & MOVE_EN_PASSANT) ? PAWN : pos.square_piece[move_to(m)];
                // For example, with stand_pat 0 and alpha 600 a piece worth 300 is not tried,
                // since 300 + 200 does not get past alpha.
                if (part_on(t, PART_DELTA) && stand_pat + see_value[victim] + 200 <= alpha)
                    continue;
            }
            // Captures that lose material in the exchange are passed over; the stand-pat score
            // already covers declining them.
            if (!see_at_least(pos, m, 0))
                continue;
        }
        if (!make_searched_move(t, ply, m))
            continue;
        legal++;
        const int score = -quiescence(t, -beta, -alpha, ply + 1);
        take_back(pos);
        // The move is taken back first, so the position is whole again when the stopped search
        // unwinds.
        if (stopped(t))
            return 0;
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
    // Only in check were all moves listed, so only then does finding no legal one mean mate.
    // Otherwise the best score is at least stand_pat.
    if (in_check && legal == 0)
        return -MATE_SCORE + ply;
    const int bound = best >= beta ? BOUND_LOWER : alpha > original_alpha ? BOUND_EXACT : BOUND_UPPER;
    // Stored with depth 0. The score is converted because a mate counts from the root in the
    // search, but from the node in the table.
    if (part_on(t, PART_TABLE))
        store_table(t.shared->table, t.key[ply], best_move, score_to_table(best, ply), 0, bound);
    return best;
}

// The main alpha-beta search, scored from the side to move. `cut_node` says that a cutoff is
// expected here, which leads to larger reductions. The result may lie outside the window, where it
// is only a bound; after a stop it is a 0 that must not be used, so each caller tests stopped()
// once it has restored the position.
int principal_search(SearchThread &t, int alpha, int beta, int depth, int ply, bool cut_node)
{
    Position &pos = t.pos;
    // A window wider than one point means an exact score is wanted; the pruning before the move
    // loop and the table cutoffs are then left out.
    const bool pv_node = beta - alpha > 1;
    const bool root = ply == 0;
    const bool in_check = side_in_check(pos, pos.side_to_move);
    // A check is searched a ply deeper, and before the test for depth 0, so that with this part on
    // a side in check does not drop into quiescence at depth 0.
    if (in_check && depth < MODERN_MAX_DEPTH && part_on(t, PART_CHECK_EXTENSION))
        depth++;
    if (depth <= 0)
        return quiescence(t, alpha, beta, ply);

    count_search_node(t);
    t.line_length[ply] = 0;
    if (ply > t.seldepth)
        t.seldepth = ply;
    // The root skips these exits because it must come back with a move, even in a position that
    // already counts as a draw.
    if (!root) {
        if (stopped(t))
            return 0;
        if (is_repetition(pos) || modern_dead_draw(pos))
            return 0;
        if (pos.halfmove_clock >= FIFTY_MOVE_LIMIT)
            return fifty_move_score(t, ply);
        if (ply >= MODERN_MAX_PLY - 1 || pos.game_ply >= UNDO_STACK_SIZE)
            return in_check ? 0 : modern_evaluate(pos);
        // Mate distance: no line from here is better than a mate next move.
        alpha = std::max(alpha, -MATE_SCORE + ply);
        // A mate by the next move scores MATE_SCORE - (ply + 1), the most this node can reach. If
        // alpha is already there, a mate as short has been found elsewhere.
        beta = std::min(beta, MATE_SCORE - ply - 1);
        if (alpha >= beta)
            return alpha;
    }

    TableEntry entry{};
    const bool hit = part_on(t, PART_TABLE) && probe_table(t.shared->table, t.key[ply], entry);
    Move table_move = hit ? entry.move : 0;
    // At the root the line's own best move goes first, whatever the shared table holds.
    if (root)
        table_move = t.root_moves[t.pv_index].move;
    // A deep enough entry ends the node when its bound settles the window. Nodes with an open
    // window go on, as a cutoff there would cut the reported line short.
    if (hit && !pv_node && entry.depth >= depth) {
        const int s = score_from_table(entry.score, ply);
        if (entry.bound == BOUND_EXACT || (entry.bound == BOUND_LOWER && s >= beta) ||
            (entry.bound == BOUND_UPPER && s <= alpha)) {
            // A quiet move that cuts off through the table becomes a killer as if it had been
            // searched here.
            if (s >= beta && table_move && is_quiet(table_move) && ply < MODERN_MAX_PLY) {
                if (t.killers[ply][0] != table_move) {
                    t.killers[ply][1] = t.killers[ply][0];
                    t.killers[ply][0] = table_move;
                }
            }
            return s;
        }
    }

    // The evaluation, or the table's bound on this node where that is
    // closer to the truth.
    int static_eval = 0;
    // True when the side to move stands better than at its last turn, two plies up; it stays false
    // when either position is in check, as there is no evaluation to compare.
    bool improving = false;
    if (!in_check) {
        static_eval = modern_evaluate(pos);
        if (hit) {
            // A lower bound above the evaluation or an upper bound below it is closer to the
            // truth, and so is an exact score. Mate scores are kept out so that the margins below
            // work on ordinary values.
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
    // The children of this node start with empty killers, so that cutoffs found under another
    // parent do not steer the order here.
    if (ply + 1 < MODERN_MAX_PLY) {
        t.killers[ply + 1][0] = t.killers[ply + 1][1] = 0;
    }

    // Both shortcuts return without trying a move of this side, so they need a usable evaluation
    // and a null window.
    if (!pv_node && !in_check) {
        // Reverse futility: far above beta with little depth left.
        if (part_on(t, PART_FUTILITY) && depth <= 6 && static_eval - 90 * (depth - improving) >= beta &&
            static_eval < MATE_BOUND)
            return static_eval;
        // Null move: give the opponent a free move; still above beta means
        // the move here will be too.
        if (part_on(t, PART_NULL_MOVE) && depth >= 3 && static_eval >= beta && ply > 0 && t.stack[ply - 1].move != 0 &&
            has_pieces(pos, pos.side_to_move) && beta > -MATE_BOUND) {
            // With depth 8 and an evaluation 450 above beta, r is 3 + 2 + 2 = 7, and the pass is
            // searched at depth 8 - 1 - 7 = 0, in quiescence.
            const int r = 3 + depth / 4 + std::min((static_eval - beta) / 200, 3);
            TurnPassRecord record;
            // Computed before the pass, from the position as it still stands.
            t.key[ply + 1] = modern_key_after_pass(pos, t.key[ply]);
            pass_turn(pos, record);
            // The 0 tells the child that a pass led to it, which keeps it from passing in turn and
            // from looking for a counter move.
            t.stack[ply].move = 0;
            t.stack[ply].moved = 0;
            const int score = -principal_search(t, -beta, -beta + 1, depth - 1 - r, ply + 1, !cut_node);
            restore_turn(pos, record);
            if (stopped(t))
                return 0;
            // A mate found after a free move is not proven for the real position, so only beta is
            // claimed.
            if (score >= beta)
                return score >= MATE_BOUND ? beta : score;
        }
    }

    // Without a move from the table, a deep search is cheaper one ply less.
    if (!table_move && depth >= 6 && (pv_node || cut_node))
        depth--;

    ScoredEntry *moves = t.moves[ply];
    int count;
    // The root uses the list that collect_root_moves has checked, so moves the search may not play
    // do not come back in.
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
    if (root) {
        // The root keeps its own order: the lines already chosen first, then
        // the rest by their scores in the last iteration.
        for (int i = 0; i < count; i++)
            moves[i].score = i < t.pv_index ? INFINITE_SCORE * 1000 : (count - i) * 100000 + (i == t.pv_index);
    }

    // Set after the mate-distance step, and compared with the best score at the end to tell an
    // exact result from an upper bound.
    const int original_alpha = alpha;
    int best = -INFINITE_SCORE;
    Move best_move = 0;
    int legal = 0;
    // Quiet moves searched without a cutoff, to be marked down if a later one cuts off. Beyond 64
    // they are searched but not remembered.
    Move quiets_tried[64];
    int quiet_count = 0;
    const bool move_count_pruning = part_on(t, PART_MOVE_COUNT);
    const bool futility_pruning = part_on(t, PART_FUTILITY);
    const bool reductions = part_on(t, PART_REDUCTIONS);
    const bool null_windows = part_on(t, PART_PVS);
    for (int i = 0; i < count; i++) {
        pick_move(moves, i, count);
        const Move m = moves[i].move;
        // These moves belong to better lines that this iteration has already settled.
        if (root && i < t.pv_index)
            continue;
        const bool quiet = is_quiet(m);
        const bool killer = m == t.killers[ply][0] || m == t.killers[ply][1];
        // A quiet move the pruning below would pass over is still searched
        // when it gives check: the static score knows nothing of a mate.
        bool quiet_prune = false;
        // At least one legal move must have been searched, and not lost to a mate, before others
        // are passed over; otherwise skipping them could make a false mate or stalemate.
        if (!root && best > -MATE_BOUND && legal > 0) {
            // At depth 4 the count allows (3 + 16) / 2 = 9 moves, or 19 when improving. At depth 3
            // futility asks whether the evaluation plus 430 still fails to pass alpha.
            if (quiet && !in_check) {
                // Late quiet moves at low depth are passed over.
                if (move_count_pruning && depth <= 8 && legal >= (3 + depth * depth) / (improving ? 1 : 2))
                    quiet_prune = true;
                // Futility: the static score plus a margin stays below alpha.
                if (futility_pruning && depth <= 8 && alpha < MATE_BOUND && static_eval + 100 + 110 * depth <= alpha)
                    quiet_prune = true;
            }
            // The loss allowed grows with the depth: at depth 3 a quiet move may lose 180 in the
            // exchange, a capture 300.
            if (!quiet_prune && move_count_pruning && depth <= 6 && !see_at_least(pos, m, (quiet ? -60 : -100) * depth))
                continue;
        }
        // Castling skips this test and is made first, so that the board itself can answer below.
        if (quiet_prune && !(move_flags(m) & MOVE_CASTLE) && !quiet_move_gives_check(pos, m))
            continue;
        if (!make_searched_move(t, ply, m))
            continue;
        // After the move the opponent is the side to move, so this asks whether the move gave
        // check.
        const bool gives_check = side_in_check(pos, pos.side_to_move);
        // A castling is known to give check only once it is made.
        if (quiet_prune && !gives_check) {
            take_back(pos);
            continue;
        }
        // Counts moves really searched, not moves listed: illegal and pruned ones have left the
        // loop by now.
        legal++;
        if (root && t.index == 0 && t.shared->context->hooks.current_move) {
            SearchContext &search = *t.shared->context;
            // Held back for the first second, so that the quick early iterations do not flood the
            // front end. The number shown starts at 1 and counts the lines already settled.
            if (get_ms() - search.search_start_ms >= 1000)
                search.hooks.current_move(search, t.root_depth, m, legal + t.pv_index, search.hooks.user);
        }
        const int new_depth = depth - 1;
        int score;
        // The first move, the likeliest best, gets the full window. Under a null window the
        // expected node type alternates: the child of a node not expected to cut off is expected
        // to.
        if (legal == 1) {
            score = -principal_search(t, -beta, -alpha, new_depth, ply + 1, !pv_node && !cut_node);
        } else {
            int r = 0;
            // Reductions start with the second move, or the third in an open window, and leave out
            // winning captures and queen promotions, whose scores are above 0.
            if (reductions && depth >= 3 && legal > 1 + (pv_node ? 1 : 0) && (quiet || moves[i].score < 0)) {
                r = t.shared->reductions[std::min(depth, 63)][std::min(legal, 63)];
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
                // Away from the root the score of an ordinary quiet move is its credit. One of
                // 12000 or more saves a ply of reduction, one of -12000 or less costs a ply;
                // killers and the counter move are left out as their scores are not credits.
                if (quiet && moves[i].score < SCORE_COUNTER)
                    r -= moves[i].score / 12000;
                // At least one ply is left to search, so a reduced move does not fall straight
                // into quiescence, and r below 0 does not extend.
                r = std::clamp(r, 0, new_depth - 1);
            }
            // Without null windows every move gets the whole window.
            const int window_top = null_windows ? alpha + 1 : beta;
            // Asks cheaply whether the move beats alpha at all. If a reduced search says yes, the
            // next step asks again at full depth.
            score = -principal_search(t, -window_top, -alpha, new_depth - r, ply + 1, true);
            if (score > alpha && r > 0)
                score = -principal_search(t, -window_top, -alpha, new_depth, ply + 1, !cut_node);
            // Only a score strictly inside the window needs its exact value. In a null-window node
            // nothing lies between alpha and beta, so this search does not happen there.
            if (null_windows && score > alpha && score < beta)
                score = -principal_search(t, -beta, -alpha, new_depth, ply + 1, false);
        }
        take_back(pos);
        // Before the root moves are touched, so a move cut off in the middle keeps the score and
        // line it had.
        if (stopped(t))
            return 0;

        if (root) {
            RootMove *rm =
                std::find_if(t.root_moves, t.root_moves + t.root_count, [m](const RootMove &r) { return r.move == m; });
            // The first move keeps its score and line even when it fails low, so that the root
            // always has a line to show. Later moves that do not beat alpha have only a bound, and
            // go to the bottom so that the stable sort leaves their order alone.
            if (legal == 1 || score > alpha) {
                rm->score = score;
                rm->line[0] = m;
                rm->line_length = 1;
                // The child's line starts at ply 1 and goes behind the root move.
                for (int k = 0; k < t.line_length[1] && k + 1 < MODERN_MAX_PLY; k++)
                    rm->line[rm->line_length++] = t.line[1][k];
            } else {
                rm->score = -INFINITE_SCORE;
            }
        }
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
        // The move that cuts off has left the loop before this, so it does not appear among those
        // marked down.
        if (quiet && quiet_count < 64)
            quiets_tried[quiet_count++] = m;
    }

    // Pruning needs a legal move first, so a count of 0 really means there is none.
    if (legal == 0)
        return in_check ? -MATE_SCORE + ply : 0;

    // Only quiet moves are learned from; captures have their order from the exchange values.
    if (best >= beta && is_quiet(best_move)) {
        const int side = pos.side_to_move;
        // The cap is reached at depth 10, where 100 * 16 = 1600.
        const int bonus = std::min(depth * depth * 16, 1600);
        auto credit = [&](Move m, int amount) { update_history(t.history[side][move_from(m)][move_to(m)], amount); };
        credit(best_move, bonus);
        for (int k = 0; k < quiet_count; k++)
            credit(quiets_tried[k], -bonus);
        if (t.killers[ply][0] != best_move) {
            t.killers[ply][1] = t.killers[ply][0];
            t.killers[ply][0] = best_move;
        }
        if (ply > 0 && t.stack[ply - 1].move)
            t.counter_moves[t.stack[ply - 1].moved][move_to(t.stack[ply - 1].move)] = best_move;
    }
    const int bound = best >= beta ? BOUND_LOWER : best > original_alpha ? BOUND_EXACT : BOUND_UPPER;
    // From the second line on, the root leaves out its best moves, so that score is not the
    // position's and must not reach the table.
    if ((!root || t.pv_index == 0) && part_on(t, PART_TABLE))
        store_table(t.shared->table, t.key[ply], best_move, score_to_table(best, ply), depth, bound);
    return best;
}

// Root moves ------------------------------------------------------------

void collect_root_moves(SearchThread &t, const SearchContext &search)
{
    Position &pos = t.pos;
    ArrayOutput out{t.moves[0]};
    list_moves(pos, out);
    t.root_count = 0;
    // The undo stack is full, so no move could be made and taken back; the caller then finds a
    // root without moves.
    if (pos.game_ply >= UNDO_STACK_SIZE)
        return;
    for (int i = 0; i < out.count; i++) {
        const Move m = out.moves[i].move;
        // Each move is made once to prove it legal, so the search can rely on every entry of
        // root_moves.
        if (!may_play_at_root(search, m) || !make_move(pos, m))
            continue;
        take_back(pos);
        RootMove &rm = t.root_moves[t.root_count++];
        rm = {};
        rm.move = m;
        // Minus infinity is no usable score, so the first iteration gets the full window.
        rm.score = rm.previous_score = -INFINITE_SCORE;
    }
    // Captures and promotions first, in exchange order, for the first iteration.
    std::stable_sort(t.root_moves, t.root_moves + t.root_count, [&pos](const RootMove &a, const RootMove &b) {
        const int sa = is_quiet(a.move) ? -1 : capture_order(pos, a.move);
        const int sb = is_quiet(b.move) ? -1 : capture_order(pos, b.move);
        return sa > sb;
    });
}

void sort_root_moves(SearchThread &t, int from)
{
    // Stable, because the moves that failed low all share minus infinity and should keep the order
    // of earlier iterations.
    std::stable_sort(t.root_moves + from, t.root_moves + t.root_count,
                     [](const RootMove &a, const RootMove &b) { return a.score > b.score; });
}

void report_line(SearchThread &t, int k, int depth, int score, int bound)
{
    ModernShared &shared = *t.shared;
    SearchContext &search = *shared.context;
    if (!search.hooks.report)
        return;
    const RootMove &rm = t.root_moves[k];
    const int64_t elapsed = get_ms() - search.search_start_ms;
    ModernSearch *ms = owner_of(t);
    const SearchReport report{depth,   t.seldepth,       k + 1,   score,
                              bound,   total_nodes(*ms), elapsed, table_fill(shared.table),
                              rm.line, rm.line_length};
    search.hooks.report(search, report, search.hooks.user);
}

// One thread's iterative deepening.  Helper threads search the same
// iterations, some a ply deeper, and share what they find through the table.
void iterate(SearchThread &t)
{
    ModernShared &shared = *t.shared;
    SearchContext &search = *shared.context;
    const int lines = std::min(shared.multipv, t.root_count);
    int best_unchanged = 0;
    Move last_best = 0;
    for (int depth = 1; depth <= MODERN_MAX_DEPTH; depth++) {
        // Only the main thread heeds the depth budgets. Helpers go on until the stop flag, which
        // is raised once the main thread is done.
        if (t.index == 0) {
            const int limit = std::min({search.depth_limit, search.search_depth_ceiling, MODERN_MAX_DEPTH});
            if (depth > limit)
                break;
            search.iteration_depth = depth;
        }
        // Helpers 1, 3, 5 and so on run a ply ahead from the second iteration, so the threads do
        // not all walk the same tree.
        int d = depth + (t.index > 0 && (t.index & 1) && depth > 1 ? 1 : 0);
        t.root_depth = d;
        // Saved before the search overwrites the scores, for the windows of this iteration.
        for (int k = 0; k < t.root_count; k++)
            t.root_moves[k].previous_score = t.root_moves[k].score;
        for (t.pv_index = 0; t.pv_index < lines; t.pv_index++) {
            t.seldepth = 0;
            AspirationWindow window =
                first_aspiration_window(t.root_moves[t.pv_index].previous_score, d, part_on(t, PART_ASPIRATION));
            for (;;) {
                const int score = principal_search(t, window.alpha, window.beta, d, 0, false);
                // Sorted even after a stop, so that a better move found in the unfinished
                // iteration still comes first. Lines before pv_index stay where they are.
                sort_root_moves(t, t.pv_index);
                if (stopped(t))
                    break;
                const int bound = aspiration_bound(window, score);
                if (bound == BOUND_EXACT)
                    break;
                // Results outside the window are shown only after two seconds, when the wait for
                // an exact one may be long.
                if (t.index == 0 && get_ms() - search.search_start_ms > 2000)
                    report_line(t, t.pv_index, d, score, bound);
                widen_aspiration_window(window, score);
            }
            if (stopped(t))
                break;
            // Sort the lines found so far among themselves.
            std::stable_sort(t.root_moves, t.root_moves + t.pv_index + 1,
                             [](const RootMove &a, const RootMove &b) { return a.score > b.score; });
        }
        // An iteration that was cut short does not count as completed, and its scores do not
        // replace the result below.
        if (stopped(t))
            break;
        t.completed_depth = d;
        if (t.index != 0)
            continue;

        // The main thread: report, keep the result, decide whether to go on.
        search.result.completed_depth = d;
        search.result.completed_score = t.root_moves[0].score;
        keep_completed_line(search, t.root_moves[0].line, t.root_moves[0].line_length);
        // A copy is needed because the next iteration, if stopped, leaves root_moves half
        // rescored.
        if (shared.node_cap > 0) {
            std::copy(t.root_moves, t.root_moves + lines, t.completed_lines);
            t.completed_line_count = lines;
        }
        search.node_count = total_nodes(*owner_of(t));
        for (int k = 0; k < lines; k++)
            report_line(t, k, d, t.root_moves[k].score, BOUND_EXACT);
        const int score = t.root_moves[0].score;
        if (shared.request->mate_moves > 0 && score > MATE_BOUND && mate_in_moves(score) <= shared.request->mate_moves)
            break;
        const Move best = t.root_moves[0].move;
        // Counts the iterations in a row that kept the same best move; a change, or the first
        // iteration, sets it to 0.
        best_unchanged = best == last_best ? best_unchanged + 1 : 0;
        last_best = best;
        const int soft = shared.request->soft_time_ms;
        const int64_t far = static_cast<int64_t>(NO_TIME_LIMIT_MS) / 2;
        // While the hard deadline is far off, as when there is no real limit, the soft time is
        // ignored too.
        if (soft > 0 && part_on(t, PART_SOFT_TIME) && search.search_deadline_ms - shared.timing_start < far) {
            // With a soft time of 1000 ms no new iteration begins after 1300 ms if the best move
            // has just changed, 1000 after one repeat, 800 after two and 550 after four.
            const double factor = best_unchanged >= 4   ? 0.55
                                  : best_unchanged >= 2 ? 0.8
                                  : best_unchanged == 0 ? 1.3
                                                        : 1.0;
            if (get_ms() - shared.timing_start >= static_cast<int64_t>(soft * factor))
                break;
        }
        // With one move to play, more depth cannot change the choice; it only serves the score and
        // the expected reply.
        if (t.root_count == 1 && soft > 0 && d >= 8)
            break;
    }
}

// Resets what belongs to a single search. Credits and counter moves are kept, as they still help
// in the next position of the same game.
void run_thread(SearchThread &t)
{
    t.nodes.store(0, std::memory_order_relaxed);
    t.clock_countdown = CLOCK_CHECK_INTERVAL;
    t.completed_depth = 0;
    t.completed_line_count = 0;
    t.pos.search_ply = 0;
    // Built from scratch once; below the root each key is derived from its parent's.
    t.key[0] = modern_key(t.pos);
    t.stack[0] = {};
    for (auto &k : t.killers)
        k[0] = k[1] = 0;
    iterate(t);
}

// A helper thread: waits for a search of a later generation than `seen`,
// runs it, waits again.
void worker_loop(ModernSearch *ms, int index, int seen)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(ms->lock);
            // The condition is tested under the lock, so a search announced before this wait
            // begins is still noticed.
            ms->wake.wait(guard, [&] { return ms->quitting || ms->search_generation != seen; });
            if (ms->quitting)
                return;
            seen = ms->search_generation;
        }
        // Runs without the lock, so that the helpers search side by side.
        if (index < ms->thread_count)
            run_thread(*ms->threads[index]);
        {
            // Every helper that woke counts itself off, or the caller would wait for ever.
            std::lock_guard<std::mutex> guard(ms->lock);
            ms->running--;
        }
        ms->done.notify_all();
    }
}

// Ends and joins all helpers. Must not be called during a search, as a helper notices `quitting`
// only between two searches.
void stop_workers(ModernSearch &ms)
{
    {
        std::lock_guard<std::mutex> guard(ms.lock);
        ms.quitting = true;
    }
    ms.wake.notify_all();
    for (std::thread &w : ms.workers)
        if (w.joinable())
            w.join();
    // Lowered again so that helpers started later do not leave at once.
    ms.quitting = false;
}

bool set_thread_count(ModernSearch &ms, int count)
{
    // The helpers use the SearchThread objects, so they must be gone before some of those are
    // deleted.
    stop_workers(ms);
    for (int i = count; i < MODERN_MAX_THREADS; i++) {
        delete ms.threads[i];
        ms.threads[i] = nullptr;
    }
    for (int i = 0; i < count; i++) {
        if (!ms.threads[i]) {
            ms.threads[i] = new (std::nothrow) SearchThread();
            if (!ms.threads[i]) {
                // Out of memory: go on with the threads that could be made, perhaps none, which
                // the return value tells.
                count = i;
                break;
            }
            ms.threads[i]->index = i;
            ms.threads[i]->shared = &ms.shared;
        }
    }
    ms.thread_count = count;
    // Slot 0 has no worker, because the caller's own thread runs it. The current generation is
    // passed in so that a new helper does not take an old search for a new one.
    for (int i = 1; i < count; i++)
        ms.workers[i] = std::thread(worker_loop, &ms, i, ms.search_generation);
    return count > 0;
}

}  // namespace

const char *modern_part_name(int index)
{
    static constexpr const char *names[MODERN_PART_COUNT] = {
        "table",    "pvs",      "aspiration", "killers", "counters", "exchange", "reductions",
        "nullmove", "futility", "movecount",  "delta",   "checks",   "softtime"};
    return index >= 0 && index < MODERN_PART_COUNT ? names[index] : nullptr;
}

ModernSearch *create_modern_search(const ModernSettings &settings)
{
    ModernSearch *ms = new (std::nothrow) ModernSearch;
    if (!ms)
        return nullptr;
    ms->shared.owner = ms;
    // The lowest bit is set because the generator would stay at 0 for ever if it started there.
    ms->random_state = static_cast<uint32_t>(get_ms()) | 1u;
    init_reductions(ms->shared);
    ModernSettings first = settings;
    // Values that no clamped setting can have, so that configuring builds both the table and the
    // threads.
    ms->settings.hash_mb = 0;
    ms->settings.threads = 0;
    if (!configure_modern_search(*ms, first)) {
        destroy_modern_search(ms);
        return nullptr;
    }
    return ms;
}

void destroy_modern_search(ModernSearch *ms)
{
    if (!ms)
        return;
    stop_workers(*ms);
    for (SearchThread *&t : ms->threads) {
        delete t;
        t = nullptr;
    }
    free_table(ms->shared.table);
    delete ms;
}

// Brings every setting into its range, then rebuilds only what changed. On false the old table and
// settings are still in place. Not to be called during a search.
bool configure_modern_search(ModernSearch &ms, const ModernSettings &settings)
{
    ModernSettings s = settings;
    s.hash_mb = std::clamp(s.hash_mb, MODERN_MIN_HASH_MB, MODERN_MAX_HASH_MB);
    s.threads = std::clamp(s.threads, 1, MODERN_MAX_THREADS);
    s.multipv = std::clamp(s.multipv, 1, MODERN_MAX_MULTIPV);
    s.elo = std::clamp(s.elo, MODERN_MIN_ELO, MODERN_MAX_ELO);
    if (s.hash_mb != ms.settings.hash_mb) {
        TranspositionTable fresh;
        // The new table is allocated before the old one is freed, so a failure costs nothing,
        // though both exist for a moment.
        if (!allocate_table(fresh, s.hash_mb))
            return false;
        free_table(ms.shared.table);
        ms.shared.table = fresh;
        // The shared table now owns the slots; the local copy lets go of them.
        fresh.slots = nullptr;
    }
    if (s.threads != ms.settings.threads && !set_thread_count(ms, s.threads)) {
        set_thread_count(ms, 1);
        s.threads = 1;
    }
    // The number of threads really running, which may be lower than asked; a later call with the
    // same wish then tries again.
    s.threads = ms.thread_count;
    ms.settings = s;
    return true;
}

const ModernSettings &modern_settings(const ModernSearch &ms) { return ms.settings; }

void clear_modern_search(ModernSearch &ms)
{
    clear_table(ms.shared.table);
    for (int i = 0; i < ms.thread_count; i++) {
        SearchThread &t = *ms.threads[i];
        for (auto &side : t.history)
            for (auto &from : side)
                for (int &h : from)
                    h = 0;
        for (auto &piece : t.counter_moves)
            for (Move &m : piece)
                m = 0;
    }
}

int modern_hashfull(const ModernSearch &ms) { return table_fill(ms.shared.table); }

namespace {

// A xorshift step: it turns a state other than 0 into another one other than 0, and the new state
// is also the draw.
uint32_t next_random(uint32_t &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

StrengthLimits strength_limits(int elo)
{
    // The node budget doubles every 150 points up to 2000 (about 19,000
    // nodes there) and every 300 points above; below 1800 the choice
    // strays further and further from the best line.
    StrengthLimits l;
    // A rating of 1700 gives -2 doublings, so 4750 nodes and a noise of 100 / 7 = 14; 2300 gives
    // one doubling, 38000 nodes and the least noise, 5.
    const double doublings = elo <= 2000 ? (elo - 2000) / 150.0 : (elo - 2000) / 300.0;
    l.nodes = std::max(40LL, static_cast<long long>(19000 * std::pow(2.0, doublings)));
    l.noise = std::max(5, (1800 - elo) / 7);
    return l;
}

// Draws a line at random, weighted by how little it loses against the best. scores[0] must be the
// highest and noise above 0. With noise 10 and scores 50, 45 and 20 the weights are 1000, 500 and
// 0, the last losing more than twice the noise. A draw of 1200 passes the first line, leaving 200,
// and falls on the second.
int weakened_choice(const int *scores, int lines, int noise, uint32_t &random_state)
{
    const int best = scores[0];
    int weights[MODERN_MAX_MULTIPV], total = 0;
    for (int k = 0; k < lines; k++) {
        const int loss = best - scores[k];
        weights[k] = loss > 2 * noise ? 0 : 1000 * noise / (noise + 2 * loss);
        total += weights[k];
    }
    int pick = total > 0 ? static_cast<int>(next_random(random_state) % total) : 0;
    for (int k = 0; k < lines; k++) {
        if (pick < weights[k])
            return k;
        pick -= weights[k];
    }
    return 0;
}

void modern_search_position(Position &pos, SearchContext &search, ModernSearch &ms, const ModernRequest &request)
{
    ModernShared &shared = ms.shared;
    // The tighter of the two limits starts the clock, before anything else is set up, so that the
    // preparation is timed too.
    const int time_limit = std::min(search.time_limit_ms, search.search_time_ceiling_ms);
    start_search_clock(search, time_limit);
    search.result.completed_depth = 0;
    search.result.completed_score = 0;
    search.result.completed_line_length = 0;
    search.iteration_depth = 0;
    search.node_count = 0;
    search.result.move = 0;
    search.result.line_length = 0;

    shared.context = &search;
    shared.request = &request;
    // Must be lowered before the helpers wake, or they would return from the new search at once.
    shared.stop.store(false, std::memory_order_relaxed);
    shared.timing_start = search.search_start_ms;
    shared.clock_restarts_seen = search.clock_restarts;
    // Counts in six bits, so 63 is followed by 0; it marks the entries of this search off from
    // older ones.
    shared.table.generation = static_cast<uint8_t>((shared.table.generation + 1) & 63);
    shared.multipv = ms.settings.multipv;
    shared.off = ms.settings.disabled_parts;
    shared.node_cap = 0;
    StrengthLimits strength{};
    if (ms.settings.limit_strength) {
        strength = strength_limits(ms.settings.elo);
        shared.node_cap = strength.nodes;
        // A weakened search needs alternatives to choose from, so it works on at least three
        // lines.
        shared.multipv = std::max(shared.multipv, 3);
    }

    SearchThread &main = *ms.threads[0];
    main.pos = pos;
    collect_root_moves(main, search);
    for (int i = 1; i < ms.thread_count; i++) {
        SearchThread &t = *ms.threads[i];
        t.pos = pos;
        t.root_count = main.root_count;
        // The legal moves are the same for all threads, so they are tested once and copied.
        std::copy(main.root_moves, main.root_moves + main.root_count, t.root_moves);
    }
    if (main.root_count > 0) {
        {
            std::lock_guard<std::mutex> guard(ms.lock);
            // Set together with the new generation under the lock, before a helper can wake and
            // count itself off.
            ms.running = ms.thread_count - 1;
            ms.search_generation++;
        }
        ms.wake.notify_all();
        // The main search runs on the caller's thread; the hooks are therefore called from there.
        run_thread(main);
        shared.stop.store(true, std::memory_order_relaxed);
        std::unique_lock<std::mutex> guard(ms.lock);
        // The helpers still read the context and the request, which belong to the caller, so none
        // may be running when this returns.
        ms.done.wait(guard, [&] { return ms.running == 0; });
    }
    search.node_count = total_nodes(ms);
    // No root moves means mate or stalemate only when nothing else emptied the list: no
    // restriction to given moves, no full undo stack.
    if (main.root_count == 0 && search.search_root_move_count == 0 && pos.game_ply < UNDO_STACK_SIZE &&
        search.depth_limit >= 1) {
        // Mate or stalemate: one line without moves says which.
        search.result.completed_depth = 1;
        search.result.completed_score = side_in_check(pos, pos.side_to_move) ? -MATE_SCORE : 0;
        if (search.hooks.report) {
            const SearchReport report{1,
                                      0,
                                      1,
                                      search.result.completed_score,
                                      BOUND_EXACT,
                                      search.node_count,
                                      get_ms() - search.search_start_ms,
                                      table_fill(shared.table),
                                      nullptr,
                                      0};
            search.hooks.report(search, report, search.hooks.user);
        }
    }

    // The move: the best line of the last completed iteration (an
    // interrupted one may already have put a better move first).
    if (main.root_count > 0) {
        int choice = 0;
        if (ms.settings.limit_strength && main.completed_line_count > 0 &&
            main.root_moves[0].move == main.completed_lines[0].move) {
            // Among the lines within reach of the best, one at random,
            // likelier the better it is: the lines of the last completed
            // iteration, since the one the node budget cut short has left
            // the moves after its best unscored.  When that one had already
            // found a better move, the move is that one.
            int scores[MODERN_MAX_MULTIPV];
            for (int k = 0; k < main.completed_line_count; k++)
                scores[k] = main.completed_lines[k].score;
            choice = weakened_choice(scores, main.completed_line_count, strength.noise, ms.random_state);
        }
        // Choice 0 takes the live root move, which may be newer than the completed lines.
        const RootMove &rm = choice == 0 ? main.root_moves[0] : main.completed_lines[choice];
        SearchResult &result = search.result;
        result.move = rm.move;
        result.line[0] = rm.move;
        result.line_length = 1;
        // The first move is already in place, so the copy starts at 1 and stops at the end of the
        // line or of the result's array.
        for (int k = 1; k < rm.line_length && k < PLY_LIMIT; k++)
            result.line[result.line_length++] = rm.line[k];
        if (choice != 0) {
            // The completed score and line are replaced as well, so that they describe the move
            // played and not the best one.
            search.result.completed_score = rm.score;
            keep_completed_line(search, rm.line, rm.line_length);
        }
    }
    pos.search_ply = 0;
}

// Works out the soft time, after which no new iteration begins, and the hard time, which ends the
// search. With 60000 ms left, 1000 ms increment and no move count, the reserve is 1000, the soft
// time 59000 / 25 + 750 = 3110 and the hard time four times that, 12440.
ModernTime modern_time_budget(long long time_left_ms, long long increment_ms, int moves_to_go)
{
    const long long left = std::max(time_left_ms, 0LL);
    const long long inc = std::max(increment_ms, 0LL);
    // Without a move count the time is shared out over 25 moves; a count above 40 is treated as
    // 40.
    const long long moves = moves_to_go > 0 ? std::min(moves_to_go, 40) : 25;
    const long long reserve = std::min(left / 10, 1000LL);
    const long long usable = std::max(left - reserve, 1LL);
    long long soft = usable / moves + inc * 3 / 4;
    long long hard = std::min(usable / 2, soft * 4);
    // The last move before new time may use three quarters of what is usable; the soft time is
    // then cut to that by the clamp below.
    if (moves_to_go == 1)
        hard = std::max(usable * 3 / 4, 1LL);
    // Keeps 30 ms in hand where there is that much, and gives at least 1 ms even with no time
    // left.
    hard = std::clamp(hard, 1LL, std::max(left - 30, 1LL));
    soft = std::clamp(soft, 1LL, hard);
    // Kept one below NO_TIME_LIMIT_MS, so that a very long time is not read as no limit.
    return {static_cast<int>(std::min(soft, static_cast<long long>(NO_TIME_LIMIT_MS - 1))),
            static_cast<int>(std::min(hard, static_cast<long long>(NO_TIME_LIMIT_MS - 1)))};
}
