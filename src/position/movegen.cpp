#include "position/movegen.h"

#include "position/board.h"
#include "position/squareset.h"

namespace {

// Writes the moves of the ply being generated.  The generator keeps the
// writer in a local variable and hands it down, so that the end of the
// list stays at hand instead of being read and stored through
// ply_first_move at every move; it is stored there once at the end.
struct MoveWriter {
    Position &pos;
    int end;

    // Past the end of the move list nothing is written: a position set up
    // from FEN text with dozens of queens cannot overflow the table, it
    // only loses the moves beyond its end.
    void push(Move m)
    {
        if (end >= MOVE_LIST_SIZE)
            return;
        pos.move_list[end].move = m;
        end++;
    }
    void push(int from, int to, int flags) { push(make_move_value(from, to, 0, flags)); }

    void push_promotions(int from, int to, int flags)
    {
        for (int piece = KNIGHT; piece <= QUEEN; piece++)
            push(make_move_value(from, to, piece, flags | MOVE_PROMOTION));
    }

    // A pawn move to the far rank becomes the four promotions.
    void push_pawn_move(int side, int from, int to, int flags)
    {
        if (side == WHITE ? to <= 7 : to >= 56)
            push_promotions(from, to, flags);
        else
            push(from, to, flags);
    }
};

// A pawn's captures: the left one comes first for both sides (sq - 9 before
// sq - 7 for White, sq + 7 before sq + 9 for Black), so the victims come in
// square order.
void generate_pawn_captures(const Position &pos, MoveWriter &out, int sq)
{
    SquareSet victims = pawn_captures[pos.side_to_move][sq] & pos.colour_squares[pos.side_waiting];
    while (victims)
        out.push_pawn_move(pos.side_to_move, sq, pop_lowest_square(victims), MOVE_CAPTURE | MOVE_PAWN);
}

// The pushes of a pawn: one step to an empty square, then from its start
// row a second one.
void generate_pawn_pushes(const Position &pos, MoveWriter &out, int sq)
{
    if (pos.side_to_move == WHITE) {
        if (pos.square_color[sq - 8] == EMPTY) {
            out.push_pawn_move(pos.side_to_move, sq, sq - 8, MOVE_PAWN);
            if (sq >= 48 && pos.square_color[sq - 16] == EMPTY)
                out.push(sq, sq - 16, MOVE_PAWN | MOVE_PAWN_DOUBLE);
        }
    } else {
        if (pos.square_color[sq + 8] == EMPTY) {
            out.push_pawn_move(pos.side_to_move, sq, sq + 8, MOVE_PAWN);
            if (sq <= 15 && pos.square_color[sq + 16] == EMPTY)
                out.push(sq, sq + 16, MOVE_PAWN | MOVE_PAWN_DOUBLE);
        }
    }
}

// The moves of a knight or king: every step not onto an own piece.  Each of
// their offset lists runs from the lowest square to the highest, so walking
// the set of targets from its lowest square lists them in offset order.
void generate_step_moves(const Position &pos, MoveWriter &out, int sq, SquareSet steps)
{
    const SquareSet enemies = pos.colour_squares[pos.side_waiting];
    SquareSet targets = steps & ~pos.colour_squares[pos.side_to_move];
    while (targets) {
        const int to = pop_lowest_square(targets);
        if (contains(enemies, to))
            out.push(sq, to, MOVE_CAPTURE);
        else
            out.push(sq, to, 0);
    }
}

// The moves of a bishop, rook or queen, direction by direction in offset
// order: the empty squares of the ray nearest first, then its first piece
// when that is an enemy one.  The empty squares are the ray up to the first
// piece, which is the ray without that piece's own ray beyond it.  (The
// kind of piece is a template parameter for the same reason as below.)
template <int piece>
void generate_slider_moves(MoveWriter &out, int sq, SquareSet enemies, SquareSet occupied)
{
    for (int k = 0; k < piece_offset_count[piece]; k++) {
        const int d = piece_directions[piece][k];
        const int blocker = first_piece_along(sq, d, occupied);
        SquareSet empty = ray[d][sq];
        if (blocker != NO_SQUARE)
            empty &= ~(ray[d][blocker] | square_bit(blocker));
        while (empty)
            out.push(sq, leads_down(d) ? pop_highest_square(empty) : pop_lowest_square(empty), 0);
        if (blocker != NO_SQUARE && contains(enemies, blocker))
            out.push(sq, blocker, MOVE_CAPTURE);
    }
}

void generate_piece_moves(const Position &pos, MoveWriter &out, int sq, int piece)
{
    const SquareSet enemies = pos.colour_squares[pos.side_waiting];
    const SquareSet occupied = pos.colour_squares[WHITE] | pos.colour_squares[BLACK];
    switch (piece) {
    case KNIGHT: generate_step_moves(pos, out, sq, knight_steps[sq]); break;
    case BISHOP: generate_slider_moves<BISHOP>(out, sq, enemies, occupied); break;
    case ROOK: generate_slider_moves<ROOK>(out, sq, enemies, occupied); break;
    case QUEEN: generate_slider_moves<QUEEN>(out, sq, enemies, occupied); break;
    default: generate_step_moves(pos, out, sq, king_steps[sq]); break;
    }
}

// The captures of a knight or king, lowest square first as above.
void generate_step_captures(const Position &pos, MoveWriter &out, int sq, SquareSet steps)
{
    SquareSet victims = steps & pos.colour_squares[pos.side_waiting];
    while (victims)
        out.push(sq, pop_lowest_square(victims), MOVE_CAPTURE);
}

// The captures of a bishop, rook or queen: in each direction, in offset
// order, the first piece on the ray when it is an enemy one.  A ray without
// any enemy piece is passed over at once.  The kind of piece is a template
// parameter, so that each kind gets its own loop over a fixed number of
// directions.
template <int piece>
void generate_slider_captures(MoveWriter &out, int sq, SquareSet enemies, SquareSet occupied)
{
    for (int k = 0; k < piece_offset_count[piece]; k++) {
        const int d = piece_directions[piece][k];
        if (!(ray[d][sq] & enemies))
            continue;
        const int to = first_piece_along(sq, d, occupied);
        if (contains(enemies, to))
            out.push(sq, to, MOVE_CAPTURE);
    }
}

void generate_piece_captures(const Position &pos, MoveWriter &out, int sq, int piece)
{
    const SquareSet enemies = pos.colour_squares[pos.side_waiting];
    const SquareSet occupied = pos.colour_squares[WHITE] | pos.colour_squares[BLACK];
    switch (piece) {
    case KNIGHT: generate_step_captures(pos, out, sq, knight_steps[sq]); break;
    case BISHOP: generate_slider_captures<BISHOP>(out, sq, enemies, occupied); break;
    case ROOK: generate_slider_captures<ROOK>(out, sq, enemies, occupied); break;
    case QUEEN: generate_slider_captures<QUEEN>(out, sq, enemies, occupied); break;
    default: generate_step_captures(pos, out, sq, king_steps[sq]); break;
    }
}

// Castling by the rights alone; make_move checks the rest.
void generate_castling(const Position &pos, MoveWriter &out)
{
    for (const Castling &c : castlings)
        if (c.colour == pos.side_to_move && (pos.castle_rights & c.right))
            out.push(c.king_from, c.king_to, MOVE_CASTLE);
}

bool holds_pawn(const Position &pos, int sq, int side) { return pos.square_color[sq] == side && pos.square_piece[sq] == PAWN; }

void generate_en_passant(const Position &pos, MoveWriter &out)
{
    const int e = pos.ep_square;
    if (e == NO_SQUARE)
        return;
    const int file = file_of(e);
    const int flags = MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN;
    if (pos.side_to_move == WHITE) {
        if (file != 0 && e + 7 <= 63 && holds_pawn(pos, e + 7, WHITE))
            out.push_pawn_move(pos.side_to_move, e + 7, e, flags);
        if (file != 7 && e + 9 <= 63 && holds_pawn(pos, e + 9, WHITE))
            out.push_pawn_move(pos.side_to_move, e + 9, e, flags);
    } else if (pos.side_to_move == BLACK) {
        if (file != 0 && e - 9 >= 0 && holds_pawn(pos, e - 9, BLACK))
            out.push_pawn_move(pos.side_to_move, e - 9, e, flags);
        if (file != 7 && e - 7 >= 0 && holds_pawn(pos, e - 7, BLACK))
            out.push_pawn_move(pos.side_to_move, e - 7, e, flags);
    }
}

// The pieces of the side to move (none when no side is set).
SquareSet pieces_to_move(const Position &pos) { return pos.side_to_move == WHITE || pos.side_to_move == BLACK ? pos.colour_squares[pos.side_to_move] : 0; }

}  // namespace

// Both generators walk the pieces of the side to move from the lowest square
// upwards, which is the board's reading order.
void generate_moves(Position &pos)
{
    MoveWriter out{pos, pos.ply_first_move[pos.search_ply]};
    for (SquareSet pieces = pieces_to_move(pos); pieces;) {
        const int sq = pop_lowest_square(pieces);
        const int piece = pos.square_piece[sq];
        if (piece != PAWN) {
            generate_piece_moves(pos, out, sq, piece);
            continue;
        }
        generate_pawn_captures(pos, out, sq);
        generate_pawn_pushes(pos, out, sq);
    }
    generate_castling(pos, out);
    generate_en_passant(pos, out);
    pos.ply_first_move[pos.search_ply + 1] = out.end;
}

// Most pawns can neither take nor promote; they are left out of the walk
// beforehand, which leaves the order of the others as it is.
void generate_captures(Position &pos)
{
    MoveWriter out{pos, pos.ply_first_move[pos.search_ply]};
    SquareSet pieces = pieces_to_move(pos);
    if (pieces) {
        const SquareSet pawns = pos.piece_squares[pos.side_to_move][PAWN];
        // The squares of the promotion test below: sq <= 15, sq >= 48.
        const SquareSet near_last_row = pos.side_to_move == WHITE ? 0xffffull : 0xffff000000000000ull;
        const SquareSet busy_pawns = pawns & (pawns_taking(pos.colour_squares[pos.side_waiting], pos.side_to_move) | near_last_row);
        pieces = (pieces & ~pawns) | busy_pawns;
    }
    while (pieces) {
        const int sq = pop_lowest_square(pieces);
        const int piece = pos.square_piece[sq];
        if (piece != PAWN) {
            generate_piece_captures(pos, out, sq, piece);
            continue;
        }
        generate_pawn_captures(pos, out, sq);
        // A push to the last rank is a promotion.
        if (pos.side_to_move == WHITE) {
            if (sq <= 15 && pos.square_color[sq - 8] == EMPTY)
                out.push_promotions(sq, sq - 8, MOVE_PAWN);
        } else {
            if (sq >= 48 && pos.square_color[sq + 8] == EMPTY)
                out.push_promotions(sq, sq + 8, MOVE_PAWN);
        }
    }
    generate_en_passant(pos, out);
    pos.ply_first_move[pos.search_ply + 1] = out.end;
}
