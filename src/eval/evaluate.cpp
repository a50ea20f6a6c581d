/*
 * Scores the board held in the global arrays without searching, in two passes over the 64 squares.
 * The first sums material and records each file's rearmost pawn; the second adds placement terms
 * piece by piece. The order matters: pawn, rook and king terms read the finished pawn rows, and
 * the king's also reads the opponent's piece material. That working data is shared at file level,
 * so the helpers mean something only during the second pass, and two evaluations must not overlap.
 */
#include "eval/evaluate.h"

#include "position/board.h"

namespace {

// Piece-square tables from White's view, rank 8 first; a black piece on sq
// reads entry mirror_square(sq).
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
// A knight at home on b1 or g1 reads -30 and one on c3 reads 5, so that developing move gains 35.
constexpr int knight_square_table[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -30, -10, -10, -10, -10, -30, -10,
};
constexpr int bishop_square_table[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -10, -20, -10, -10, -20, -10, -10,
};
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

// Working data, rebuilt at every call.
// pawn_row[WHITE][f + 1]: row of White's rearmost pawn on file f (0: none);
// pawn_row[BLACK][f + 1]: row of Black's rearmost pawn on file f (7: none).
// Entries 0 and 9 are empty files beyond a and h.
int pawn_row[2][10];
// Kept apart from the pawns because king_score tests and scales by the opponent's pieces alone.
int piece_material[2];
int pawn_material[2];

int white_pawn_score(int sq)
{
    const int r = row_of(sq), k = file_of(sq) + 1;
    const int *W = pawn_row[WHITE], *B = pawn_row[BLACK];
    int v = pawn_square_table[sq];
    // Rows shrink as White advances, so a smaller row than the rearmost means another white pawn
    // stands behind. With pawns on e2 and e4 (rows 6 and 4) only e4 pays.
    if (r < W[k])
        v -= DOUBLED_PAWN_MALUS;
    // The border entries stay 0, so an a- or h-pawn needs no special case. In the second test an
    // empty neighbour file also counts as having no pawn level or behind.
    if (W[k - 1] == 0 && W[k + 1] == 0)
        v -= ISOLATED_PAWN_MALUS;
    else if (W[k - 1] < r && W[k + 1] < r)
        v -= BACKWARD_PAWN_MALUS;
    // Black's rearmost pawn has the smallest row, so these tests mean no black pawn is ahead on
    // the three files; one level with it does not matter. Row 6 earns one step, row 1 six.
    if (r <= B[k - 1] && r <= B[k] && r <= B[k + 1])
        v += PASSED_PAWN_STEP_BONUS * (7 - r);
    return v;
}

// Mirrors white_pawn_score: Black advances towards higher rows, so the comparisons turn round and
// 7 marks an empty file.
int black_pawn_score(int sq)
{
    const int r = row_of(sq), k = file_of(sq) + 1;
    const int *W = pawn_row[WHITE], *B = pawn_row[BLACK];
    int v = pawn_square_table[mirror_square(sq)];
    if (r > B[k])
        v -= DOUBLED_PAWN_MALUS;
    if (B[k - 1] == 7 && B[k + 1] == 7)
        v -= ISOLATED_PAWN_MALUS;
    else if (B[k - 1] > r && B[k + 1] > r)
        v -= BACKWARD_PAWN_MALUS;
    if (r >= W[k - 1] && r >= W[k] && r >= W[k + 1])
        v += PASSED_PAWN_STEP_BONUS * r;
    return v;
}

int rook_score(int sq, int colour)
{
    const int k = file_of(sq) + 1;
    const int *W = pawn_row[WHITE], *B = pawn_row[BLACK];
    int v = 0;
    if (colour == WHITE) {
        if (W[k] == 0)
            v += B[k] == 7 ? ROOK_CLEAR_FILE_BONUS : ROOK_HALF_OPEN_FILE_BONUS;
        if (row_of(sq) == 1)
            v += ROOK_SEVENTH_RANK_BONUS;
    } else {
        if (B[k] == 7)
            v += W[k] == 0 ? ROOK_CLEAR_FILE_BONUS : ROOK_HALF_OPEN_FILE_BONUS;
        if (row_of(sq) == 6)
            v += ROOK_SEVENTH_RANK_BONUS;
    }
    return v;
}

// The shield of one file (index k of pawn_row) in front of a castled king.
int pawn_shield_penalty(int colour, int k)
{
    const int own = pawn_row[colour][k], enemy = pawn_row[colour ^ 1][k];
    int v = 0;
    if (colour == WHITE) {
        // A pawn still on its starting row costs nothing, one step forward 10, further 20, and a
        // missing pawn 25.
        v += own == 6 ? 0 : own == 5 ? -10 : own == 0 ? -25 : -20;
        v += enemy == 7 ? -15 : enemy == 5 ? -10 : enemy == 4 ? -5 : 0;
    } else {
        v += own == 1 ? 0 : own == 2 ? -10 : own == 7 ? -25 : -20;
        v += enemy == 0 ? -15 : enemy == 2 ? -10 : enemy == 3 ? -5 : 0;
    }
    return v;
}

int king_score(int sq, int colour)
{
    const int table_sq = colour == WHITE ? sq : mirror_square(sq);
    const int opponent_material = piece_material[colour ^ 1];
    // Returns before the shelter and the scaling, so the endgame table counts in full.
    if (opponent_material <= ENDGAME_MATERIAL)
        return king_endgame_table[table_sq];
    int v = king_square_table[table_sq];
    const int f = file_of(sq);
    if (f <= 2) {
        // The same three wing files count wherever the king stands among them; the one nearest the
        // centre counts half, rounded towards zero (-25 becomes -12).
        v += pawn_shield_penalty(colour, 1) + pawn_shield_penalty(colour, 2) + pawn_shield_penalty(colour, 3) / 2;
    } else if (f >= 5) {
        v += pawn_shield_penalty(colour, 8) + pawn_shield_penalty(colour, 7) + pawn_shield_penalty(colour, 6) / 2;
    } else {
        // Indices are shifted by one, so f to f + 2 cover the king's file and both neighbours: for
        // e (4), entries 4 to 6 are d, e and f.
        for (int k = f; k <= f + 2; k++)
            if (pawn_row[WHITE][k] == 0 && pawn_row[BLACK][k] == 7)
                v -= 10;
    }
    // Multiplying first keeps the fraction until the division: 40 against half of
    // FULL_PIECE_MATERIAL gives 20.
    return v * opponent_material / FULL_PIECE_MATERIAL;
}

}  // namespace

int evaluate()
{
    // 1. Reset the working data.
    for (int k = 0; k < 10; k++) {
        pawn_row[WHITE][k] = 0;
        pawn_row[BLACK][k] = 7;
    }
    int score[2] = {0, 0};
    piece_material[WHITE] = piece_material[BLACK] = 0;
    pawn_material[WHITE] = pawn_material[BLACK] = 0;

    // 2. Material and the rearmost pawn of each file.
    for (int sq = 0; sq < 64; sq++) {
        const int c = square_color[sq];
        if (c == EMPTY)
            continue;
        const int p = square_piece[sq];
        if (p != PAWN) {
            piece_material[c] += material_value[p];
            continue;
        }
        pawn_material[c] += material_value[PAWN];
        int &rear = pawn_row[c][file_of(sq) + 1];
        const int r = row_of(sq);
        // The empty-file marks lose to any pawn on rows 1 to 6, so the first pawn found replaces
        // them.
        if (c == WHITE ? r > rear : r < rear)
            rear = r;
    }

    // 3. The material sums.
    for (int c = 0; c < 2; c++)
        score[c] = piece_material[c] + pawn_material[c];

    // 4. The positional terms of every piece.
    for (int sq = 0; sq < 64; sq++) {
        const int c = square_color[sq];
        if (c == EMPTY)
            continue;
        const int table_sq = c == WHITE ? sq : mirror_square(sq);
        switch (square_piece[sq]) {
        case PAWN: score[c] += c == WHITE ? white_pawn_score(sq) : black_pawn_score(sq); break;
        case KNIGHT: score[c] += knight_square_table[table_sq]; break;
        case BISHOP: score[c] += bishop_square_table[table_sq]; break;
        case ROOK: score[c] += rook_score(sq, c); break;
        case KING: score[c] += king_score(sq, c); break;
        // Queens have no placement term; their material is already in the score.
        default: break;
        }
    }

    // 5. From the view of the side to move.
    return side_to_move == WHITE ? score[WHITE] - score[BLACK] : score[BLACK] - score[WHITE];
}
