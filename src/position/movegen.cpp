#include "position/movegen.h"

#include "position/board.h"
#include "search/ordering.h"

namespace {

// The entry to write next at this ply.  Past the end of move_list nothing is
// written: a position set up from FEN text with dozens of queens cannot
// overflow the table, it only loses the moves beyond its end.
void push_entry(Move m, int score)
{
    int &end = ply_first_move[search_ply + 1];
    if (end >= MOVE_LIST_SIZE)
        return;
    move_list[end].move = m;
    move_list[end].order_score = score;
    end++;
}

void push_move(int from, int to, int flags)
{
    int score;
    if (square_color[to] != EMPTY)
        score = CAPTURE_SCORE_BASE + 10 * square_piece[to] - square_piece[from];
    else
        score = history_score[from][to];
    push_entry(make_move_value(from, to, 0, flags), score);
}

// A pawn move to the far rank becomes the four promotions.
void push_pawn_move(int from, int to, int flags)
{
    if (side_to_move == WHITE ? to <= 7 : to >= 56)
        push_promotions(from, to, flags);
    else
        push_move(from, to, flags);
}

void start_segment() { ply_first_move[search_ply + 1] = ply_first_move[search_ply]; }

void generate_pawn_captures(int sq)
{
    const int file = file_of(sq);
    if (side_to_move == WHITE) {
        if (file != 0 && square_color[sq - 9] == BLACK)
            push_pawn_move(sq, sq - 9, MOVE_CAPTURE | MOVE_PAWN);
        if (file != 7 && square_color[sq - 7] == BLACK)
            push_pawn_move(sq, sq - 7, MOVE_CAPTURE | MOVE_PAWN);
    } else {
        if (file != 0 && square_color[sq + 7] == WHITE)
            push_pawn_move(sq, sq + 7, MOVE_CAPTURE | MOVE_PAWN);
        if (file != 7 && square_color[sq + 9] == WHITE)
            push_pawn_move(sq, sq + 9, MOVE_CAPTURE | MOVE_PAWN);
    }
}

// Walks the piece's directions.  With quiet_moves false, empty squares are
// passed over without listing them and only the capture that ends a ray
// is listed.
void generate_piece_moves(int sq, int piece, bool quiet_moves)
{
    for (int k = 0; k < piece_offset_count[piece]; k++) {
        const int offset = piece_offsets[piece][k];
        int to = step_square(sq, offset);
        while (to >= 0) {
            if (square_color[to] != EMPTY) {
                if (square_color[to] == side_waiting)
                    push_move(sq, to, MOVE_CAPTURE);
                break;
            }
            if (quiet_moves)
                push_move(sq, to, 0);
            if (!piece_slides[piece])
                break;
            to = step_square(to, offset);
        }
    }
}

bool holds_pawn(int sq, int side) { return square_color[sq] == side && square_piece[sq] == PAWN; }

void generate_en_passant()
{
    const int e = ep_square;
    if (e == NO_SQUARE)
        return;
    const int file = file_of(e);
    const int flags = MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN;
    if (side_to_move == WHITE) {
        if (file != 0 && e + 7 <= 63 && holds_pawn(e + 7, WHITE))
            push_pawn_move(e + 7, e, flags);
        if (file != 7 && e + 9 <= 63 && holds_pawn(e + 9, WHITE))
            push_pawn_move(e + 9, e, flags);
    } else if (side_to_move == BLACK) {
        if (file != 0 && e - 9 >= 0 && holds_pawn(e - 9, BLACK))
            push_pawn_move(e - 9, e, flags);
        if (file != 7 && e - 7 >= 0 && holds_pawn(e - 7, BLACK))
            push_pawn_move(e - 7, e, flags);
    }
}

}  // namespace

void push_promotions(int from, int to, int flags)
{
    push_entry(make_move_value(from, to, KNIGHT, flags | MOVE_PROMOTION), 1000010);
    push_entry(make_move_value(from, to, BISHOP, flags | MOVE_PROMOTION), 1000020);
    push_entry(make_move_value(from, to, ROOK, flags | MOVE_PROMOTION), 1000030);
    push_entry(make_move_value(from, to, QUEEN, flags | MOVE_PROMOTION), 1000040);
}

void generate_moves()
{
    start_segment();
    for (int sq = 0; sq < 64; sq++) {
        if (square_color[sq] != side_to_move)
            continue;
        const int piece = square_piece[sq];
        if (piece != PAWN) {
            generate_piece_moves(sq, piece, true);
            continue;
        }
        generate_pawn_captures(sq);
        if (side_to_move == WHITE) {
            if (square_color[sq - 8] == EMPTY) {
                push_pawn_move(sq, sq - 8, MOVE_PAWN);
                if (sq >= 48 && square_color[sq - 16] == EMPTY)
                    push_move(sq, sq - 16, MOVE_PAWN | MOVE_PAWN_DOUBLE);
            }
        } else {
            if (square_color[sq + 8] == EMPTY) {
                push_pawn_move(sq, sq + 8, MOVE_PAWN);
                if (sq <= 15 && square_color[sq + 16] == EMPTY)
                    push_move(sq, sq + 16, MOVE_PAWN | MOVE_PAWN_DOUBLE);
            }
        }
    }
    if (side_to_move == WHITE) {
        if (castle_rights & CASTLE_WHITE_KING)
            push_move(60, 62, MOVE_CASTLE);
        if (castle_rights & CASTLE_WHITE_QUEEN)
            push_move(60, 58, MOVE_CASTLE);
    } else if (side_to_move == BLACK) {
        if (castle_rights & CASTLE_BLACK_KING)
            push_move(4, 6, MOVE_CASTLE);
        if (castle_rights & CASTLE_BLACK_QUEEN)
            push_move(4, 2, MOVE_CASTLE);
    }
    generate_en_passant();
}

void generate_captures()
{
    start_segment();
    for (int sq = 0; sq < 64; sq++) {
        if (square_color[sq] != side_to_move)
            continue;
        const int piece = square_piece[sq];
        if (piece != PAWN) {
            generate_piece_moves(sq, piece, false);
            continue;
        }
        generate_pawn_captures(sq);
        if (side_to_move == WHITE) {
            if (sq <= 15 && square_color[sq - 8] == EMPTY)
                push_promotions(sq, sq - 8, MOVE_PAWN);
        } else {
            if (sq >= 48 && square_color[sq + 8] == EMPTY)
                push_promotions(sq, sq + 8, MOVE_PAWN);
        }
    }
    generate_en_passant();
}
