#include "position/movegen.h"

#include "position/board.h"
#include "position/squareset.h"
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

// A pawn's captures: the left one comes first for both sides (sq - 9 before
// sq - 7 for White, sq + 7 before sq + 9 for Black), so the victims come in
// square order.
void generate_pawn_captures(int sq)
{
    SquareSet victims = pawn_captures[side_to_move][sq] & colour_squares[side_waiting];
    while (victims)
        push_pawn_move(sq, pop_lowest_square(victims), MOVE_CAPTURE | MOVE_PAWN);
}

// Walks the piece's directions in offset order and lists every square up
// to and including the first capture.
void generate_piece_moves(int sq, int piece)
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
            push_move(sq, to, 0);
            if (!piece_slides[piece])
                break;
            to = step_square(to, offset);
        }
    }
}

// The captures of a knight or king.  Each of their offset lists runs from
// the lowest square to the highest, so walking the set of enemy pieces in
// reach from its lowest square lists them in offset order.
void generate_step_captures(int sq, SquareSet steps)
{
    SquareSet victims = steps & colour_squares[side_waiting];
    while (victims)
        push_move(sq, pop_lowest_square(victims), MOVE_CAPTURE);
}

// The captures of a bishop, rook or queen: in each direction, in offset
// order, the first piece on the ray when it is an enemy one.  A ray without
// any enemy piece is passed over at once.
void generate_slider_captures(int sq, int piece)
{
    const SquareSet enemies = colour_squares[side_waiting];
    const SquareSet occupied = colour_squares[WHITE] | colour_squares[BLACK];
    for (int k = 0; k < piece_offset_count[piece]; k++) {
        const int d = piece_directions[piece][k];
        if (!(ray[d][sq] & enemies))
            continue;
        const int to = first_piece_along(sq, d, occupied);
        if (contains(enemies, to))
            push_move(sq, to, MOVE_CAPTURE);
    }
}

void generate_piece_captures(int sq, int piece)
{
    if (piece == KNIGHT)
        generate_step_captures(sq, knight_steps[sq]);
    else if (piece == KING)
        generate_step_captures(sq, king_steps[sq]);
    else
        generate_slider_captures(sq, piece);
}

// The pieces of the side to move (none when no side is set).
SquareSet pieces_to_move()
{
    return side_to_move == WHITE || side_to_move == BLACK ? colour_squares[side_to_move] : 0;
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

// Both generators walk the pieces of the side to move from the lowest square
// upwards, which is the board's reading order.
void generate_moves()
{
    start_segment();
    for (SquareSet pieces = pieces_to_move(); pieces;) {
        const int sq = pop_lowest_square(pieces);
        const int piece = square_piece[sq];
        if (piece != PAWN) {
            generate_piece_moves(sq, piece);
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
    for (SquareSet pieces = pieces_to_move(); pieces;) {
        const int sq = pop_lowest_square(pieces);
        const int piece = square_piece[sq];
        if (piece != PAWN) {
            generate_piece_captures(sq, piece);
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
