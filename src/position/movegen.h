// Move generation: the pseudo-legal moves of the side to move.  Legality
// (own king left attacked, castling through check) is settled later by
// make_move.
//
// The generators only list the moves.  They hand each one, in generation
// order, to an output that says what becomes of it, through three calls:
//
//   out.quiet(from, to, flags)       a move to an empty square
//   out.capture(from, to, flags)     a move to an occupied square
//   out.promotions(from, to, flags)  the four promotions of one pawn move,
//                                    to knight, bishop, rook and queen, in
//                                    that order (move text relies on it)
//
// generate_moves and generate_captures put plain moves into the move list;
// the search's output (search/ordering.h) gives each its ordering score as
// it is listed.  The generators are templates over the output so that
// either is written straight into the list, without a call per move; each
// function that instantiates one is compiled flat (gnu::flatten: the whole
// generator and the output's calls inlined into it), which makes the code
// the compiler makes of them the same as of a generator written for one
// output alone.
#pragma once

#include "position/board.h"
#include "position/squareset.h"

// Every pseudo-legal move into the segment of the move list that belongs to
// search_ply: each own piece in square order (a8 first), then castling by
// the rights alone, then en passant captures.  The ordering scores are left
// unset.
void generate_moves(Position &pos);
// Captures, en passant captures and promotions only, in the same order.
void generate_captures(Position &pos);

// Writes moves into the move list of the position's search ply, from
// ply_first_move[search_ply] on.  The generator keeps the writer in a local
// variable and hands it down, so that the end of the list stays at hand
// instead of being read and stored through ply_first_move at every move;
// finish stores it there once at the end.
struct MoveListWriter {
    Position &pos;
    int end;

    explicit MoveListWriter(Position &p) : pos(p), end(p.ply_first_move[p.search_ply]) {}
    // Past the end of the move list nothing is written: a position set up
    // from FEN text with dozens of queens cannot overflow the table, it
    // only loses the moves beyond its end.
    void push(Move m, int score)
    {
        if (end >= MOVE_LIST_SIZE)
            return;
        pos.move_list[end].move = m;
        pos.move_list[end].order_score = score;
        end++;
    }
    void finish() { pos.ply_first_move[pos.search_ply + 1] = end; }
};

namespace movegen_detail {

// The helpers that run for every piece or every move are always inlined
// into the per-kind walks that call them.

// A move to a square that may be occupied.
template <typename Out>
[[gnu::always_inline]] inline void to_square(const Position &pos, Out &out, int from, int to, int flags)
{
    if (pos.square_color[to] != EMPTY)
        out.capture(from, to, flags);
    else
        out.quiet(from, to, flags);
}

// A pawn move to the far rank becomes the four promotions.
template <typename Out>
[[gnu::always_inline]] inline void pawn_move(const Position &pos, Out &out, int from, int to, int flags)
{
    if (pos.side_to_move == WHITE ? to <= 7 : to >= 56)
        out.promotions(from, to, flags);
    else
        to_square(pos, out, from, to, flags);
}

// A pawn's captures: the left one comes first for both sides (sq - 9 before
// sq - 7 for White, sq + 7 before sq + 9 for Black), so the victims come in
// square order.
template <typename Out>
void pawn_captures_of(const Position &pos, Out &out, int sq)
{
    SquareSet victims = pawn_captures[pos.side_to_move][sq] & pos.colour_squares[pos.side_waiting];
    while (victims)
        pawn_move(pos, out, sq, pop_lowest_square(victims), MOVE_CAPTURE | MOVE_PAWN);
}

// The pushes of a pawn: one step to an empty square, then from its start
// row a second one.
template <typename Out>
void pawn_pushes_of(const Position &pos, Out &out, int sq)
{
    if (pos.side_to_move == WHITE) {
        if (pos.square_color[sq - 8] == EMPTY) {
            pawn_move(pos, out, sq, sq - 8, MOVE_PAWN);
            if (sq >= 48 && pos.square_color[sq - 16] == EMPTY)
                out.quiet(sq, sq - 16, MOVE_PAWN | MOVE_PAWN_DOUBLE);
        }
    } else {
        if (pos.square_color[sq + 8] == EMPTY) {
            pawn_move(pos, out, sq, sq + 8, MOVE_PAWN);
            if (sq <= 15 && pos.square_color[sq + 16] == EMPTY)
                out.quiet(sq, sq + 16, MOVE_PAWN | MOVE_PAWN_DOUBLE);
        }
    }
}

// The moves of a knight or king: every step not onto an own piece.  Each of
// their offset lists runs from the lowest square to the highest, so walking
// the set of targets from its lowest square lists them in offset order.
template <typename Out>
void step_moves_of(const Position &pos, Out &out, int sq, SquareSet steps)
{
    const SquareSet enemies = pos.colour_squares[pos.side_waiting];
    SquareSet targets = steps & ~pos.colour_squares[pos.side_to_move];
    while (targets) {
        const int to = pop_lowest_square(targets);
        if (contains(enemies, to))
            out.capture(sq, to, MOVE_CAPTURE);
        else
            out.quiet(sq, to, 0);
    }
}

// The moves of a bishop, rook or queen, direction by direction in offset
// order: the empty squares of the ray nearest first, then its first piece
// when that is an enemy one.  The empty squares are the ray up to the first
// piece, which is the ray without that piece's own ray beyond it.  (The
// kind of piece is a template parameter for the same reason as below.)
template <int piece, typename Out>
[[gnu::always_inline]] inline void slider_moves_of(Out &out, int sq, SquareSet enemies, SquareSet occupied)
{
    for (int k = 0; k < piece_offset_count[piece]; k++) {
        const int d = piece_directions[piece][k];
        const int blocker = first_piece_along(sq, d, occupied);
        SquareSet empty = ray[d][sq];
        if (blocker != NO_SQUARE)
            empty &= ~(ray[d][blocker] | square_bit(blocker));
        while (empty)
            out.quiet(sq, leads_down(d) ? pop_highest_square(empty) : pop_lowest_square(empty), 0);
        if (blocker != NO_SQUARE && contains(enemies, blocker))
            out.capture(sq, blocker, MOVE_CAPTURE);
    }
}

template <typename Out>
[[gnu::always_inline]] inline void piece_moves_of(const Position &pos, Out &out, int sq, int piece)
{
    const SquareSet enemies = pos.colour_squares[pos.side_waiting];
    const SquareSet occupied = pos.colour_squares[WHITE] | pos.colour_squares[BLACK];
    switch (piece) {
    case KNIGHT: step_moves_of(pos, out, sq, knight_steps[sq]); break;
    case BISHOP: slider_moves_of<BISHOP>(out, sq, enemies, occupied); break;
    case ROOK: slider_moves_of<ROOK>(out, sq, enemies, occupied); break;
    case QUEEN: slider_moves_of<QUEEN>(out, sq, enemies, occupied); break;
    default: step_moves_of(pos, out, sq, king_steps[sq]); break;
    }
}

// The captures of a knight or king, lowest square first as above.
template <typename Out>
void step_captures_of(const Position &pos, Out &out, int sq, SquareSet steps)
{
    SquareSet victims = steps & pos.colour_squares[pos.side_waiting];
    while (victims)
        out.capture(sq, pop_lowest_square(victims), MOVE_CAPTURE);
}

// The captures of a bishop, rook or queen: in each direction, in offset
// order, the first piece on the ray when it is an enemy one.  A ray without
// any enemy piece is passed over at once.  The kind of piece is a template
// parameter, so that each kind gets its own loop over a fixed number of
// directions.
template <int piece, typename Out>
[[gnu::always_inline]] inline void slider_captures_of(Out &out, int sq, SquareSet enemies, SquareSet occupied)
{
    for (int k = 0; k < piece_offset_count[piece]; k++) {
        const int d = piece_directions[piece][k];
        if (!(ray[d][sq] & enemies))
            continue;
        const int to = first_piece_along(sq, d, occupied);
        if (contains(enemies, to))
            out.capture(sq, to, MOVE_CAPTURE);
    }
}

template <typename Out>
[[gnu::always_inline]] inline void piece_captures_of(const Position &pos, Out &out, int sq, int piece)
{
    const SquareSet enemies = pos.colour_squares[pos.side_waiting];
    const SquareSet occupied = pos.colour_squares[WHITE] | pos.colour_squares[BLACK];
    switch (piece) {
    case KNIGHT: step_captures_of(pos, out, sq, knight_steps[sq]); break;
    case BISHOP: slider_captures_of<BISHOP>(out, sq, enemies, occupied); break;
    case ROOK: slider_captures_of<ROOK>(out, sq, enemies, occupied); break;
    case QUEEN: slider_captures_of<QUEEN>(out, sq, enemies, occupied); break;
    default: step_captures_of(pos, out, sq, king_steps[sq]); break;
    }
}

// Castling by the rights alone; make_move checks the rest.  The king's
// move of standard castling lands on a square that is empty when it is
// allowed; the king taking its own rook is a quiet move.
template <typename Out>
[[gnu::always_inline]] inline void castlings_of(const Position &pos, Out &out)
{
    for (const Castling &c : pos.castling)
        if (c.colour == pos.side_to_move && (pos.castle_rights & c.right)) {
            if (c.king_takes_rook)
                out.quiet(c.king_from, c.move_to, MOVE_CASTLE | MOVE_ROOK_TAKEN);
            else
                to_square(pos, out, c.king_from, c.king_to, MOVE_CASTLE);
        }
}

inline bool holds_pawn(const Position &pos, int sq, int side)
{
    return pos.square_color[sq] == side && pos.square_piece[sq] == PAWN;
}

template <typename Out>
void en_passant_of(const Position &pos, Out &out)
{
    const int e = pos.ep_square;
    if (e == NO_SQUARE)
        return;
    const int file = file_of(e);
    const int flags = MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN;
    if (pos.side_to_move == WHITE) {
        if (file != 0 && e + 7 <= 63 && holds_pawn(pos, e + 7, WHITE))
            pawn_move(pos, out, e + 7, e, flags);
        if (file != 7 && e + 9 <= 63 && holds_pawn(pos, e + 9, WHITE))
            pawn_move(pos, out, e + 9, e, flags);
    } else if (pos.side_to_move == BLACK) {
        if (file != 0 && e - 9 >= 0 && holds_pawn(pos, e - 9, BLACK))
            pawn_move(pos, out, e - 9, e, flags);
        if (file != 7 && e - 7 >= 0 && holds_pawn(pos, e - 7, BLACK))
            pawn_move(pos, out, e - 7, e, flags);
    }
}

// The pieces of the side to move (none when no side is set).
inline SquareSet pieces_to_move(const Position &pos)
{
    return pos.side_to_move == WHITE || pos.side_to_move == BLACK ? pos.colour_squares[pos.side_to_move] : 0;
}

}  // namespace movegen_detail

// Both generators walk the pieces of the side to move from the lowest square
// upwards, which is the board's reading order.

// Every pseudo-legal move, handed to `out` (see above).
template <typename Out>
inline void list_moves(const Position &pos, Out &out)
{
    using namespace movegen_detail;
    for (SquareSet pieces = pieces_to_move(pos); pieces;) {
        const int sq = pop_lowest_square(pieces);
        const int piece = pos.square_piece[sq];
        if (piece != PAWN) {
            piece_moves_of(pos, out, sq, piece);
            continue;
        }
        pawn_captures_of(pos, out, sq);
        pawn_pushes_of(pos, out, sq);
    }
    castlings_of(pos, out);
    en_passant_of(pos, out);
}

// The captures, en passant captures and promotions, handed to `out`.  Most
// pawns can neither take nor promote; they are left out of the walk
// beforehand, which leaves the order of the others as it is.
template <typename Out>
inline void list_captures(const Position &pos, Out &out)
{
    using namespace movegen_detail;
    SquareSet pieces = pieces_to_move(pos);
    if (pieces) {
        const SquareSet pawns = pos.piece_squares[pos.side_to_move][PAWN];
        // The squares of the promotion test below: sq <= 15, sq >= 48.
        const SquareSet near_last_row = pos.side_to_move == WHITE ? 0xffffull : 0xffff000000000000ull;
        const SquareSet busy_pawns =
            pawns & (pawns_taking(pos.colour_squares[pos.side_waiting], pos.side_to_move) | near_last_row);
        pieces = (pieces & ~pawns) | busy_pawns;
    }
    while (pieces) {
        const int sq = pop_lowest_square(pieces);
        const int piece = pos.square_piece[sq];
        if (piece != PAWN) {
            piece_captures_of(pos, out, sq, piece);
            continue;
        }
        pawn_captures_of(pos, out, sq);
        // A push to the last rank is a promotion.
        if (pos.side_to_move == WHITE) {
            if (sq <= 15 && pos.square_color[sq - 8] == EMPTY)
                out.promotions(sq, sq - 8, MOVE_PAWN);
        } else {
            if (sq >= 48 && pos.square_color[sq + 8] == EMPTY)
                out.promotions(sq, sq + 8, MOVE_PAWN);
        }
    }
    en_passant_of(pos, out);
}
