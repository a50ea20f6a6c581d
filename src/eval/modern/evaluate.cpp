/*
 * Scores a position by walking its pieces and reporting feature counts to an accumulator.
 * list_features serves two uses with one walk: an Adder sums weighted middle-game and end-game
 * totals, a Counter keeps the bare counts for fitting. Both colours report to the same
 * accumulator, Black with negative sign, so totals stay in White's view until modern_evaluate_with
 * turns them to the side to move. Phase and end-game scale are found apart from the walk. The code
 * reads piece sets, piece counts and square colours side by side, so the Position must keep them
 * in agreement.
 */
#include "eval/modern/evaluate.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "eval/modern/weights.h"
#include "position/slider.h"

namespace {

// Geometry ----------------------------------------------------------------

constexpr SquareSet file_squares(int file) { return FILE_A_SQUARES << file; }

// Squares strictly ahead of sq for a pawn of `side`, on its own file
// (ahead_on_file) and on its file and both neighbours (passed_span).
struct PawnSpans {
    SquareSet ahead_on_file[2][64];
    SquareSet passed_span[2][64];
    // A pawn of the side's own on one of these squares could still come up to defend sq, which is
    // why the backward test looks here.
    SquareSet beside_and_behind[2][64];  // squares of the neighbouring files level with or behind sq
    SquareSet neighbour_files[8];
};
// Tries each pair of squares and sorts the second by its row and file offset from the first. It
// runs at compile time, so the 64 x 64 loop costs nothing in play.
constexpr PawnSpans make_pawn_spans()
{
    PawnSpans t{};
    // The edge files have one neighbour. Without the guards, the h-file would shift the file mask
    // by 8 and pick up a-file squares.
    for (int f = 0; f < 8; f++)
        t.neighbour_files[f] = (f > 0 ? file_squares(f - 1) : 0) | (f < 7 ? file_squares(f + 1) : 0);
    for (int sq = 0; sq < 64; sq++) {
        const int row = row_of(sq), file = file_of(sq);
        for (int other = 0; other < 64; other++) {
            const int r = row_of(other), f = file_of(other);
            const int df = f - file;
            const bool near = df >= -1 && df <= 1;
            // White moves to lower rows.
            if (r < row && f == file)
                t.ahead_on_file[WHITE][sq] |= square_bit(other);
            if (r > row && f == file)
                t.ahead_on_file[BLACK][sq] |= square_bit(other);
            if (r < row && near)
                t.passed_span[WHITE][sq] |= square_bit(other);
            if (r > row && near)
                t.passed_span[BLACK][sq] |= square_bit(other);
            // Level squares count here (>=), unlike in the two spans above, because a pawn beside
            // sq can support its advance.
            if (df != 0 && near && r >= row)
                t.beside_and_behind[WHITE][sq] |= square_bit(other);
            if (df != 0 && near && r <= row)
                t.beside_and_behind[BLACK][sq] |= square_bit(other);
        }
    }
    return t;
}
inline constexpr PawnSpans spans = make_pawn_spans();

// Rank counted from the side's own first rank, 0..7.
constexpr int relative_rank(int sq, int side) { return side == WHITE ? 7 - row_of(sq) : row_of(sq); }
// Has no bounds check: from the side's last rank the result falls outside 0..63, so callers must
// test it or know that it cannot happen.
constexpr int square_ahead(int sq, int side) { return side == WHITE ? sq - 8 : sq + 8; }
// Counts king moves: the larger of the row and file differences, so 2 rows and 5 files apart gives
// 5.
inline int distance(int a, int b)
{
    const int dr = std::abs(row_of(a) - row_of(b)), df = std::abs(file_of(a) - file_of(b));
    return dr > df ? dr : df;
}

// Indexed by piece, pawn first. The starting set adds up to 8 for the minors, 8 for the rooks and
// 8 for the queens, which is MODERN_PHASE_FULL.
constexpr int phase_weight[6] = {0, 1, 1, 2, 4, 0};

// Accumulators: the engine adds weights, the tuner counts features.
struct Adder {
    const ModernWeight *w;
    int mg = 0, eg = 0;
    void add(int feature, int count)
    {
        mg += w[feature].mg * count;
        eg += w[feature].eg * count;
    }
};
// Adds to what is already there, so the caller must zero the array first; it needs
// MODERN_FEATURE_COUNT entries.
struct Counter {
    int16_t *count;
    void add(int feature, int n) { count[feature] = static_cast<int16_t>(count[feature] + n); }
};

// White's features +1, Black's -1.
template <typename Acc>
struct SideAcc {
    Acc &acc;
    int sign;
    void add(int feature, int n = 1) { acc.add(feature, sign * n); }
};

// Adds the pawn structure of one side. The enemy's pawn attacks are passed in because
// list_features has already worked them out for both colours.
template <typename Acc>
void pawn_terms(const Position &pos, int side, SideAcc<Acc> &out, SquareSet enemy_pawn_attacks)
{
    const SquareSet own = pos.piece_squares[side][PAWN];
    const SquareSet enemy = pos.piece_squares[side ^ 1][PAWN];
    const SquareSet own_attacks = pawn_attack_squares(own, side);
    const SquareSet own_kings = pos.piece_squares[side][KING], enemy_kings = pos.piece_squares[side ^ 1][KING];
    // A board without a king falls back to square 0 here, so that the distances below still have a
    // valid square.
    const int own_king = own_kings ? lowest_square(own_kings) : 0;
    const int enemy_king = enemy_kings ? lowest_square(enemy_kings) : 0;
    for (SquareSet set = own; set;) {
        const int sq = pop_lowest_square(set);
        const int rank = relative_rank(sq, side);
        const int file = file_of(sq);
        // Counts the rear pawn of a pair, not both: two pawns on a file give one count, three give
        // two.
        if (spans.ahead_on_file[side][sq] & own)
            out.add(MF_DOUBLED_PAWN);
        const bool isolated = (spans.neighbour_files[file] & own) == 0;
        if (isolated)
            out.add(MF_ISOLATED_PAWN);
        const bool supported = contains(own_attacks, sq);
        // A negative square means there is no neighbour on that side, so it is tested before the
        // set lookup.
        const int beside = step_square(sq, -1), beside2 = step_square(sq, 1);
        const bool phalanx = (beside >= 0 && contains(own, beside)) || (beside2 >= 0 && contains(own, beside2));
        if (supported || phalanx)
            out.add(MF_CONNECTED_PAWN + rank);
        // Backward: no own pawn beside or behind on the neighbouring files,
        // and the square ahead is held by an enemy pawn.
        const int ahead = square_ahead(sq, side);
        // An isolated pawn would also pass the beside-and-behind test, so it is excluded to avoid
        // charging one pawn with both terms.
        if (!isolated && !(spans.beside_and_behind[side][sq] & own) && contains(enemy_pawn_attacks, ahead))
            out.add(MF_BACKWARD_PAWN);
        // The own-pawn test lets only the front pawn of a doubled pair count as passed.
        if (!(spans.passed_span[side][sq] & enemy) && !(spans.ahead_on_file[side][sq] & own)) {
            out.add(MF_PASSED_PAWN + rank);
            // This lookup relies on no pawn standing on its last rank; otherwise ahead would be
            // off the board.
            if (pos.square_color[ahead] == EMPTY)
                out.add(MF_PASSED_FREE + rank);
            // Grows with advancement from 0 on the pawn's starting rank to 5 one step from
            // promotion. At rank 4, an own king 2 moves from the square ahead adds 2 * 3 = 6.
            const int weight = rank - 1;
            out.add(MF_PASSED_KING_DISTANCE, distance(own_king, ahead) * weight);
            out.add(MF_PASSED_KING_DISTANCE + 1, distance(enemy_king, ahead) * weight);
        }
    }
}

template <typename Acc>
void piece_terms(const Position &pos, int side, SideAcc<Acc> &out, SquareSet enemy_pawn_attacks,
                 SquareSet own_pawn_attacks)
{
    const SquareSet occupied = pos.colour_squares[WHITE] | pos.colour_squares[BLACK];
    const SquareSet own_pieces = pos.colour_squares[side];
    const SquareSet own_pawns = pos.piece_squares[side][PAWN];
    const SquareSet enemy_pawns = pos.piece_squares[side ^ 1][PAWN];
    const SquareSet enemy_kings = pos.piece_squares[side ^ 1][KING];
    const int enemy_king = enemy_kings ? lowest_square(enemy_kings) : -1;
    // The king's square and those next to it; empty without an enemy king, so no zone attacks are
    // counted then.
    const SquareSet zone = enemy_king >= 0 ? king_steps[enemy_king] | square_bit(enemy_king) : 0;
    // Mobility counts squares not held by own pieces nor attacked by enemy pawns.
    const SquareSet reachable = ~own_pieces & ~enemy_pawn_attacks;
    int attackers = 0;

    for (int piece = KNIGHT; piece <= QUEEN; piece++) {
        for (SquareSet set = pos.piece_squares[side][piece]; set;) {
            const int sq = pop_lowest_square(set);
            SquareSet attacks;
            switch (piece) {
            case KNIGHT: attacks = knight_steps[sq]; break;
            case BISHOP: attacks = bishop_attacks(sq, occupied); break;
            case ROOK: attacks = rook_attacks(sq, occupied); break;
            default: attacks = bishop_attacks(sq, occupied) | rook_attacks(sq, occupied); break;
            }
            // Squares held by enemy pieces stay in the count, since they can be captured on.
            const int mobility = std::popcount(attacks & reachable);
            static constexpr int mobility_block[5] = {0, MF_KNIGHT_MOBILITY, MF_BISHOP_MOBILITY, MF_ROOK_MOBILITY,
                                                      MF_QUEEN_MOBILITY};
            // The most squares each piece can attack. The cap is also the last index of its
            // mobility block, so a change here must go with the block sizes in ModernFeature.
            static constexpr int mobility_cap[5] = {0, 8, 13, 14, 27};
            out.add(mobility_block[piece] + (mobility < mobility_cap[piece] ? mobility : mobility_cap[piece]));
            // Uses the full attack set, not reachable, so zone squares guarded by enemy pawns or
            // held by own pieces still count.
            const int zone_hits = std::popcount(attacks & zone);
            if (zone_hits) {
                out.add(MF_KING_ZONE_ATTACK + piece - KNIGHT, zone_hits);
                attackers++;
            }
            if (contains(enemy_pawn_attacks, sq))
                out.add(MF_PAWN_THREAT);
            const int file = file_of(sq);
            if (piece == ROOK) {
                if (!(file_squares(file) & own_pawns))
                    out.add((file_squares(file) & enemy_pawns) ? MF_ROOK_HALF_OPEN_FILE : MF_ROOK_OPEN_FILE);
                if (relative_rank(sq, side) == 6)
                    out.add(MF_ROOK_SEVENTH);
            } else if (piece == KNIGHT) {
                const int rank = relative_rank(sq, side);
                // The outpost must be on the fourth to sixth rank and guarded by an own pawn.
                // Masking the span with the neighbouring files drops the knight's own file, where
                // an enemy pawn could never attack it.
                if (rank >= 3 && rank <= 5 && contains(own_pawn_attacks, sq) &&
                    !(spans.passed_span[side][sq] & spans.neighbour_files[file] & enemy_pawns))
                    out.add(MF_KNIGHT_OUTPOST);
            }
        }
    }
    // Exactly one entry is counted per side, even with no attackers; seven or more share the last
    // one.
    out.add(MF_KING_ATTACKERS + (attackers < 7 ? attackers : 7));

    // The own king's shelter and the files open around it.
    const SquareSet kings = pos.piece_squares[side][KING];
    if (kings) {
        const int king = lowest_square(kings);
        const int kfile = file_of(king);
        // A king on the a- or h-file has two files to look at instead of three.
        const int first = kfile == 0 ? 0 : kfile - 1, last = kfile == 7 ? 7 : kfile + 1;
        const int one = square_ahead(king, side);
        for (int f = first; f <= last; f++) {
            const SquareSet file = file_squares(f);
            if (one >= 0 && one < 64) {
                // Keeps the row of the square ahead and swaps in file f. For a White king on g1,
                // one is 54 (g2), and f = 5 gives 48 | 5 = 53, which is f2.
                const int s1 = (one & ~7) | f;
                if (contains(own_pawns, s1))
                    out.add(MF_KING_SHELTER);
                const int two = square_ahead(s1, side);
                if (two >= 0 && two < 64 && contains(own_pawns, two))
                    out.add(MF_KING_SHELTER + 1);
            }
            if (!(file & own_pawns))
                out.add((file & enemy_pawns) ? MF_KING_OPEN_FILE : MF_KING_OPEN_FILE + 1);
        }
    }
}

// How much of its advantage the side can be expected to turn into a win,
// out of MODERN_SCALE_FULL.
int endgame_scale(const Position &pos, int side)
{
    const int other = side ^ 1;
    const int *own = pos.piece_count[side];
    const int *their = pos.piece_count[other];
    const int own_minor = own[KNIGHT] + own[BISHOP];
    const int own_major = own[ROOK] + own[QUEEN];
    const int their_minor = their[KNIGHT] + their[BISHOP];
    const int their_major = their[ROOK] + their[QUEEN];
    if (own[PAWN] == 0) {
        // A lone minor, or two knights, mate no one; a minor more with no
        // pawns is rarely enough.
        if (own_major == 0 && own_minor <= 1)
            return 0;
        if (own_major == 0 && own[BISHOP] == 0 && own[KNIGHT] == 2 && their_minor + their_major + their[PAWN] == 0)
            return 0;
        const int own_material = 3 * own_minor + 5 * own[ROOK] + 9 * own[QUEEN];
        const int their_material = 3 * their_minor + 5 * their[ROOK] + 9 * their[QUEEN];
        // Enemy pawns are left out of this balance. Rook against bishop is 5 - 3 = 2 and keeps 16
        // of 64; rook against rook is level and keeps 4.
        if (own_material - their_material <= 3)
            return own_material - their_material <= 0 ? 4 : 16;
    }
    // Bishops on opposite colours with nothing else.
    if (own_major == 0 && their_major == 0 && own[KNIGHT] == 0 && their[KNIGHT] == 0 && own[BISHOP] == 1 &&
        their[BISHOP] == 1) {
        const int a = lowest_square(pos.piece_squares[side][BISHOP]);
        const int b = lowest_square(pos.piece_squares[other][BISHOP]);
        // Row plus file is even on one square colour and odd on the other: f1 gives 7 + 5 = 12, c1
        // gives 7 + 2 = 9. A lead of two pawns or more raises the scale to 40.
        if (((row_of(a) + file_of(a)) & 1) != ((row_of(b) + file_of(b)) & 1))
            return own[PAWN] - their[PAWN] <= 1 ? 24 : 40;
    }
    return MODERN_SCALE_FULL;
}

int game_phase(const Position &pos)
{
    int phase = 0;
    for (int piece = KNIGHT; piece <= QUEEN; piece++)
        phase += phase_weight[piece] * (pos.piece_count[WHITE][piece] + pos.piece_count[BLACK][piece]);
    // Promotions can take the sum past full: an extra queen on a full board gives 28. Uncapped,
    // blend would give the end-game part a negative share.
    return phase > MODERN_PHASE_FULL ? MODERN_PHASE_FULL : phase;
}

template <typename Acc>
void list_features(const Position &pos, Acc &acc)
{
    SideAcc<Acc> white{acc, 1}, black{acc, -1};
    SideAcc<Acc> *sides[2] = {&white, &black};
    const SquareSet pawn_attacks[2] = {pawn_attack_squares(pos.piece_squares[WHITE][PAWN], WHITE),
                                       pawn_attack_squares(pos.piece_squares[BLACK][PAWN], BLACK)};
    for (int side = WHITE; side <= BLACK; side++) {
        SideAcc<Acc> &out = *sides[side];
        for (int piece = PAWN; piece <= KING; piece++) {
            // The king has no material entry; its index would land on the first piece-square
            // feature.
            if (piece != KING)
                out.add(MF_MATERIAL + piece, pos.piece_count[side][piece]);
            for (SquareSet set = pos.piece_squares[side][piece]; set;) {
                const int sq = pop_lowest_square(set);
                out.add(MF_PIECE_SQUARE + piece * 64 + (side == WHITE ? sq : mirror_square(sq)));
            }
        }
        if (pos.piece_count[side][BISHOP] >= 2)
            out.add(MF_BISHOP_PAIR);
        const int minors = pos.piece_count[side][KNIGHT] + pos.piece_count[side][BISHOP];
        const int their_minors = pos.piece_count[side ^ 1][KNIGHT] + pos.piece_count[side ^ 1][BISHOP];
        if (minors - their_minors >= 2 && pos.piece_count[side][ROOK] < pos.piece_count[side ^ 1][ROOK])
            out.add(MF_MINORS_FOR_ROOK);
        pawn_terms(pos, side, out, pawn_attacks[side ^ 1]);
        piece_terms(pos, side, out, pawn_attacks[side ^ 1], pawn_attacks[side]);
    }
    // Tempo is counted once per position, as +1 or -1 by the side to move, so it stands outside
    // the loop over colours.
    sides[pos.side_to_move == BLACK ? BLACK : WHITE]->add(MF_TEMPO);
}

// With mg 100, eg 40 and phase 12 this gives (1200 + 480) / 24 = 70. Division truncates towards
// zero, so swapping the colours only flips the sign.
int blend(int mg, int eg, int phase) { return (mg * phase + eg * (MODERN_PHASE_FULL - phase)) / MODERN_PHASE_FULL; }

}  // namespace

int modern_evaluate_with(const Position &pos, const ModernWeight *weights)
{
    Adder adder{weights};
    list_features(pos, adder);
    int score = blend(adder.mg, adder.eg, game_phase(pos));
    // The sign of the blended score picks the side whose winning chances matter, so scaling must
    // follow blending. A zero score asks for Black, but scaling leaves it zero.
    const int scale = endgame_scale(pos, score > 0 ? WHITE : BLACK);
    score = score * scale / MODERN_SCALE_FULL;
    score = std::clamp(score, -MODERN_EVAL_LIMIT, MODERN_EVAL_LIMIT);
    return pos.side_to_move == BLACK ? -score : score;
}

int modern_evaluate(const Position &pos) { return modern_evaluate_with(pos, modern_weights); }

void modern_features(const Position &pos, ModernFeatures &features)
{
    for (int16_t &c : features.count)
        c = 0;
    Counter counter{features.count};
    list_features(pos, counter);
    features.phase = game_phase(pos);
    // Which side is ahead depends on the weights being fitted, so both scales are stored and the
    // choice is left to the reader of the features.
    features.scale = endgame_scale(pos, WHITE);
    features.scale_black = endgame_scale(pos, BLACK);
}

const ModernWeight *modern_default_weights() { return modern_weights; }
