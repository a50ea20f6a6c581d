#include "eval/classic/evaluate.h"

#include <cstdint>

#include "position/board.h"
#include "position/piecevalues.h"
#include "position/squareset.h"

namespace {

// Piece-square tables from White's view, rank 8 first; a black piece on sq
// reads entry mirror_square(sq).
// clang-format off
constexpr int pawn_square_table[64] = {
     0,  0,  0,   0,   0,  0,  0,  0,
     5, 10, 15,  20,  20, 15, 10,  5,
     4,  8, 12,  16,  16, 12,  8,  4,
     3,  6,  9,  12,  12,  9,  6,  3,
     2,  4,  6,   8,   8,  6,  4,  2,
     1,  2,  3, -10, -10,  3,  2,  1,
     0,  0,  0, -40, -40,  0,  0,  0,
     0,  0,  0,   0,   0,  0,  0,  0,
};
// clang-format on
// clang-format off
constexpr int king_square_table[64] = {
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -20, -20, -20, -20, -20, -20, -20, -20,
      0,  20,  40, -20,   0, -20,  40,  20,
};
// clang-format on
// clang-format off
constexpr int king_endgame_table[64] = {
     0, 10, 20, 30, 30, 20, 10,  0,
    10, 20, 30, 40, 40, 30, 20, 10,
    20, 30, 40, 50, 50, 40, 30, 20,
    30, 40, 50, 60, 60, 50, 40, 30,
    30, 40, 50, 60, 60, 50, 40, 30,
    20, 30, 40, 50, 50, 40, 30, 20,
    10, 20, 30, 40, 40, 30, 20, 10,
     0, 10, 20, 30, 30, 20, 10,  0,
};
// clang-format on

// The rearmost pawn of each colour on each file, the only knowledge of the
// pawns that the terms need besides the pawn's own square.
// row[WHITE][f + 1]: row of White's rearmost pawn on file f (0: none);
// row[BLACK][f + 1]: row of Black's rearmost pawn on file f (7: none).
// Entries 0 and 9 are empty files beyond a and h.
struct PawnRows {
    int8_t row[2][10];
};

void clear_pawn_rows(PawnRows &rows)
{
    for (int k = 0; k < 10; k++) {
        rows.row[WHITE][k] = 0;
        rows.row[BLACK][k] = 7;
    }
}

void note_pawn(PawnRows &rows, int sq, int colour)
{
    int8_t &rear = rows.row[colour][file_of(sq) + 1];
    const int r = row_of(sq);
    if (colour == WHITE ? r > rear : r < rear)
        rear = static_cast<int8_t>(r);
}

// The terms of one pawn.  Each is handed to `add` as it is found: the
// score adds them all into one int, the breakdown keeps them apart.
// Isolated and backward exclude each other.
struct PawnTerms {
    int table;
    int doubled;
    int isolated;
    int backward;
    int passed;
};

template <typename Add>
void white_pawn_terms(int sq, const PawnRows &rows, Add add)
{
    const int r = row_of(sq), k = file_of(sq) + 1;
    const int8_t *W = rows.row[WHITE], *B = rows.row[BLACK];
    add(&PawnTerms::table, pawn_square_table[sq]);
    if (r < W[k])
        add(&PawnTerms::doubled, -DOUBLED_PAWN_MALUS);
    if (W[k - 1] == 0 && W[k + 1] == 0)
        add(&PawnTerms::isolated, -ISOLATED_PAWN_MALUS);
    else if (W[k - 1] < r && W[k + 1] < r)
        add(&PawnTerms::backward, -BACKWARD_PAWN_MALUS);
    if (r <= B[k - 1] && r <= B[k] && r <= B[k + 1])
        add(&PawnTerms::passed, PASSED_PAWN_STEP_BONUS * (7 - r));
}

template <typename Add>
void black_pawn_terms(int sq, const PawnRows &rows, Add add)
{
    const int r = row_of(sq), k = file_of(sq) + 1;
    const int8_t *W = rows.row[WHITE], *B = rows.row[BLACK];
    add(&PawnTerms::table, pawn_square_table[mirror_square(sq)]);
    if (r > B[k])
        add(&PawnTerms::doubled, -DOUBLED_PAWN_MALUS);
    if (B[k - 1] == 7 && B[k + 1] == 7)
        add(&PawnTerms::isolated, -ISOLATED_PAWN_MALUS);
    else if (B[k - 1] > r && B[k + 1] > r)
        add(&PawnTerms::backward, -BACKWARD_PAWN_MALUS);
    if (r >= W[k - 1] && r >= W[k] && r >= W[k + 1])
        add(&PawnTerms::passed, PASSED_PAWN_STEP_BONUS * r);
}

template <typename Add>
void pawn_terms(int sq, int colour, const PawnRows &rows, Add add)
{
    if (colour == WHITE)
        white_pawn_terms(sq, rows, add);
    else
        black_pawn_terms(sq, rows, add);
}

int pawn_score(int sq, int colour, const PawnRows &rows)
{
    int v = 0;
    pawn_terms(sq, colour, rows, [&v](int PawnTerms::*, int value) { v += value; });
    return v;
}

// The file part of a rook's term: a file without own pawns, better still
// without any pawns.  k is the file's index in the rows.
int rook_file_bonus(int colour, int k, const PawnRows &rows)
{
    const int8_t *W = rows.row[WHITE], *B = rows.row[BLACK];
    if (colour == WHITE)
        return W[k] != 0 ? 0 : B[k] == 7 ? ROOK_CLEAR_FILE_BONUS : ROOK_HALF_OPEN_FILE_BONUS;
    return B[k] != 7 ? 0 : W[k] == 0 ? ROOK_CLEAR_FILE_BONUS : ROOK_HALF_OPEN_FILE_BONUS;
}

// The shield of one file (index k of the rows) in front of a castled king.
int pawn_shield_penalty(int colour, int k, const PawnRows &rows)
{
    const int own = rows.row[colour][k], enemy = rows.row[colour ^ 1][k];
    int v = 0;
    if (colour == WHITE) {
        v += own == 6 ? 0 : own == 5 ? -10 : own == 0 ? -25 : -20;
        v += enemy == 7 ? -15 : enemy == 5 ? -10 : enemy == 4 ? -5 : 0;
    } else {
        v += own == 1 ? 0 : own == 2 ? -10 : own == 7 ? -25 : -20;
        v += enemy == 0 ? -15 : enemy == 2 ? -10 : enemy == 3 ? -5 : 0;
    }
    return v;
}

// The pawn part of the term of a king on file f before the endgame: the
// shield of a castled king, or the open files around a king in the centre.
int king_shelter(int colour, int f, const PawnRows &rows)
{
    if (f <= 2)
        return pawn_shield_penalty(colour, 1, rows) + pawn_shield_penalty(colour, 2, rows) +
               pawn_shield_penalty(colour, 3, rows) / 2;
    if (f >= 5)
        return pawn_shield_penalty(colour, 8, rows) + pawn_shield_penalty(colour, 7, rows) +
               pawn_shield_penalty(colour, 6, rows) / 2;
    int v = 0;
    for (int k = f; k <= f + 2; k++)
        if (rows.row[WHITE][k] == 0 && rows.row[BLACK][k] == 7)
            v -= 10;
    return v;
}

// opponent_material: the other side's material without its pawns.  The
// king's table and shelter count less as the opponent's pieces go.
bool king_in_endgame(int opponent_material) { return opponent_material <= ENDGAME_MATERIAL; }

int king_score(int sq, int colour, int shelter, int opponent_material)
{
    const int table_sq = table_square(sq, colour);
    if (king_in_endgame(opponent_material))
        return king_endgame_table[table_sq];
    return (king_square_table[table_sq] + shelter) * opponent_material / FULL_PIECE_MATERIAL;
}

int from_view_of_side_to_move(const Position &pos, const int (&score)[2])
{
    return pos.side_to_move == WHITE ? score[WHITE] - score[BLACK] : score[BLACK] - score[WHITE];
}

// Any mixing of the two sets will do for the slot, since the entry keeps
// the sets themselves; multiplying by large odd constants spreads them well.
int pawn_table_slot(SquareSet white_pawns, SquareSet black_pawns)
{
    const uint64_t mixed = white_pawns * 0x9E3779B97F4A7C15ull ^ black_pawns * 0xC2B2AE3D27D4EB4Full;
    return static_cast<int>(mixed >> (64 - PAWN_TABLE_BITS));
}

void fill_pawn_entry(const Position &pos, PawnEntry &entry)
{
    PawnRows rows;
    clear_pawn_rows(rows);
    for (int colour = 0; colour < 2; colour++)
        for (SquareSet pawns = pos.piece_squares[colour][PAWN]; pawns;)
            note_pawn(rows, pop_lowest_square(pawns), colour);
    for (int colour = 0; colour < 2; colour++) {
        entry.score[colour] = 0;
        for (SquareSet pawns = pos.piece_squares[colour][PAWN]; pawns;)
            entry.score[colour] += pawn_score(pop_lowest_square(pawns), colour, rows);
        // The shelter is the same for the three files of either wing.
        const int queen_side = king_shelter(colour, 0, rows), king_side = king_shelter(colour, 7, rows);
        for (int f = 0; f < 8; f++) {
            const int shelter = f <= 2 ? queen_side : f >= 5 ? king_side : king_shelter(colour, f, rows);
            entry.rook_file_bonus[colour][f] = static_cast<int8_t>(rook_file_bonus(colour, f + 1, rows));
            entry.king_shelter[colour][f] = static_cast<int8_t>(shelter);
        }
    }
}

const PawnEntry &pawn_structure(const Position &pos, PawnTable &table)
{
    const SquareSet white_pawns = pos.piece_squares[WHITE][PAWN], black_pawns = pos.piece_squares[BLACK][PAWN];
    PawnEntry &entry = table.entries[pawn_table_slot(white_pawns, black_pawns)];
    if (!entry.filled || entry.white_pawns != white_pawns || entry.black_pawns != black_pawns) {
        entry.filled = true;
        entry.white_pawns = white_pawns;
        entry.black_pawns = black_pawns;
        fill_pawn_entry(pos, entry);
    }
    return entry;
}

// The sum of term(sq) over the squares of the set.
template <typename Term>
int sum_over(SquareSet set, Term term)
{
    int sum = 0;
    while (set)
        sum += term(pop_lowest_square(set));
    return sum;
}

}  // namespace

// The plain way: two walks over the board, the first for the material and
// the rearmost pawns, the second for the terms of every piece.
void evaluate_terms(const Position &pos, EvalTerms &t)
{
    t = EvalTerms{};
    PawnRows rows;
    clear_pawn_rows(rows);
    int pawn_material[2] = {0, 0};
    for (int sq = 0; sq < 64; sq++) {
        const int c = pos.square_color[sq];
        if (c == EMPTY)
            continue;
        const int p = pos.square_piece[sq];
        if (p != PAWN) {
            t.piece_material[c] += material_value[p];
            continue;
        }
        pawn_material[c] += material_value[PAWN];
        note_pawn(rows, sq, c);
    }

    for (int c = 0; c < 2; c++)
        t.material[c] = t.piece_material[c] + pawn_material[c];
    for (int sq = 0; sq < 64; sq++) {
        const int c = pos.square_color[sq];
        if (c == EMPTY)
            continue;
        switch (pos.square_piece[sq]) {
        case PAWN: {
            PawnTerms pawn{};
            pawn_terms(sq, c, rows, [&pawn](int PawnTerms::*term, int value) { pawn.*term += value; });
            t.square_tables[c] += pawn.table;
            t.doubled_pawns[c] += pawn.doubled;
            t.isolated_pawns[c] += pawn.isolated;
            t.backward_pawns[c] += pawn.backward;
            t.passed_pawns[c] += pawn.passed;
            break;
        }
        case KNIGHT: t.square_tables[c] += knight_square_table[table_square(sq, c)]; break;
        case BISHOP: t.square_tables[c] += bishop_square_table[table_square(sq, c)]; break;
        case ROOK:
            t.rook_files[c] += rook_file_bonus(c, file_of(sq) + 1, rows);
            t.rook_seventh_rank[c] += rook_rank_bonus(sq, c);
            break;
        case KING: {
            const int opponent_material = t.piece_material[c ^ 1];
            const int shelter = king_shelter(c, file_of(sq), rows);
            t.king[c] += king_score(sq, c, shelter, opponent_material);
            t.king_endgame[c] = king_in_endgame(opponent_material);
            if (!t.king_endgame[c]) {
                t.king_table[c] += king_square_table[table_square(sq, c)];
                t.king_shelter[c] += shelter;
            }
            break;
        }
        default: break;  // queens have material only
        }
    }
    for (int c = 0; c < 2; c++)
        t.total[c] = t.material[c] + t.square_tables[c] + t.doubled_pawns[c] + t.isolated_pawns[c] +
                     t.backward_pawns[c] + t.passed_pawns[c] + t.rook_files[c] + t.rook_seventh_rank[c] + t.king[c];
    t.score = from_view_of_side_to_move(pos, t.total);
}

int evaluate_from_scratch(const Position &pos)
{
    EvalTerms terms;
    evaluate_terms(pos, terms);
    return terms.score;
}

// The same sums from what the position keeps: the pieces' material and
// square terms from piece_square_sum, the material the kings' terms scale
// with from piece_material_sum, the pawn-only parts from the pawn
// table, the rooks' file bonus and the kings' terms from walks over their
// square sets.
int evaluate(const Position &pos, PawnTable &table)
{
    const int *piece_material = pos.piece_material_sum;
    const PawnEntry &pawns = pawn_structure(pos, table);
    int score[2];
    for (int c = 0; c < 2; c++) {
        const SquareSet *own = pos.piece_squares[c];
        score[c] = pos.piece_square_sum[c] + pawns.score[c];
        score[c] += sum_over(own[ROOK], [c, &pawns](int sq) { return pawns.rook_file_bonus[c][file_of(sq)]; });
        score[c] += sum_over(own[KING], [c, &pawns, piece_material](int sq) {
            return king_score(sq, c, pawns.king_shelter[c][file_of(sq)], piece_material[c ^ 1]);
        });
    }
    return from_view_of_side_to_move(pos, score);
}
