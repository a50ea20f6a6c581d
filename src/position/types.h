// Shared types and constants of the position: square numbering, colour and
// piece codes, the packed move, the move list entry, the undo record and the
// capacities of the fixed-size tables.
#pragma once

#include <cstdint>

// Squares run in reading order from White's side: a8 = 0, b8 = 1, ..., h8 = 7,
// a7 = 8, ..., a1 = 56, ..., h1 = 63.  row = sq / 8 (row 0 is the eighth
// rank), file = sq & 7 (file 0 is the a-file).
constexpr int NO_SQUARE = -1;

// Colour codes (square_color) and piece codes (square_piece).  EMPTY is
// shared by both arrays; the other colour of c is c ^ 1.
constexpr int WHITE = 0;
constexpr int BLACK = 1;
constexpr int PAWN = 0;
constexpr int KNIGHT = 1;
constexpr int BISHOP = 2;
constexpr int ROOK = 3;
constexpr int QUEEN = 4;
constexpr int KING = 5;
constexpr int EMPTY = 6;

// A move is one 32-bit value made of four bytes, least significant first:
//
//   bits  0- 7  from       origin square 0..63
//   bits  8-15  to         destination square 0..63
//   bits 16-23  promotion  KNIGHT..QUEEN when MOVE_PROMOTION is set, else 0
//   bits 24-31  flags      a set of MoveFlags
//
// Moves are stored and compared as whole values.  No real move is 0 (a8a8),
// so 0 means "no move".
using Move = int32_t;

enum MoveFlags : int {
    MOVE_CAPTURE = 1,      // every capture, en passant included
    MOVE_CASTLE = 2,       // e1g1, e1c1, e8g8, e8c8 (the king's move), or the king taking its rook
    MOVE_EN_PASSANT = 4,   // en passant capture
    MOVE_PAWN_DOUBLE = 8,  // two-square pawn advance
    MOVE_PAWN = 16,        // every pawn move
    MOVE_PROMOTION = 32,   // pawn move to the last rank
    MOVE_ROOK_TAKEN = 64,  // castling as the king taking its own rook (see Castling)
};

constexpr Move make_move_value(int from, int to, int promotion, int flags)
{
    return static_cast<Move>(static_cast<uint32_t>(from) | (static_cast<uint32_t>(to) << 8) |
                             (static_cast<uint32_t>(promotion) << 16) | (static_cast<uint32_t>(flags) << 24));
}
constexpr int move_from(Move m) { return static_cast<uint32_t>(m) & 0xff; }
constexpr int move_to(Move m) { return (static_cast<uint32_t>(m) >> 8) & 0xff; }
constexpr int move_promotion(Move m) { return (static_cast<uint32_t>(m) >> 16) & 0xff; }
constexpr int move_flags(Move m) { return (static_cast<uint32_t>(m) >> 24) & 0xff; }

// A set of squares, one bit per square: bit sq stands for square sq (see
// squareset.h).
using SquareSet = uint64_t;

// One entry of the move list: the move and its ordering score.
struct ScoredMove {
    Move move;
    int32_t order_score;
};

// What take_back needs to restore the position before one move.
struct UndoRecord {
    int32_t move;
    int32_t captured;  // piece code on the destination before the move, or EMPTY
    int32_t castle_rights;
    int32_t ep_square;
    int32_t halfmove_clock;
    int32_t saved_hash;  // position_hash before the move
};

// Castling rights, a 4-bit set.
constexpr int CASTLE_WHITE_KING = 1;
constexpr int CASTLE_WHITE_QUEEN = 2;
constexpr int CASTLE_BLACK_KING = 4;
constexpr int CASTLE_BLACK_QUEEN = 8;
constexpr int CASTLE_ALL_RIGHTS = 15;

// A castling: the right that allows it; the king's and the rook's squares
// before and after; the squares that must be empty (those the king and the
// rook pass over or land on, their own two squares excepted); the squares
// the king crosses and lands on, which must not be attacked; and the
// destination of the move that stands for it.  That move is the king's
// (e1g1) when king and rook stand where the initial position has them;
// otherwise the king takes its own rook (b1a1, f1h1), which names every
// castling of Chess960 apart from every other move, even one where the
// king does not move or lands on its rook's square.
struct Castling {
    int colour;
    int right;
    int king_from, king_to;
    int rook_from, rook_to;
    SquareSet between;
    SquareSet king_path;
    int move_to;
    bool king_takes_rook;  // move_to == rook_from
};
constexpr SquareSet squares_of(int a, int b, int c = -1)
{
    return (SquareSet{1} << a) | (SquareSet{1} << b) | (c >= 0 ? SquareSet{1} << c : 0);
}
// The four castlings of standard chess, by slot (see castling_slot): White's
// before Black's, the king's side before the queen's, the order in which
// castlings are generated.  Every position starts from these; a FEN that
// puts a king or a rook elsewhere replaces its slot (see Position::castling).
constexpr Castling standard_castlings[4] = {
    {WHITE, CASTLE_WHITE_KING, 60, 62, 63, 61, squares_of(61, 62), squares_of(61, 62), 62, false},
    {WHITE, CASTLE_WHITE_QUEEN, 60, 58, 56, 59, squares_of(57, 58, 59), squares_of(58, 59), 58, false},
    {BLACK, CASTLE_BLACK_KING, 4, 6, 7, 5, squares_of(5, 6), squares_of(5, 6), 6, false},
    {BLACK, CASTLE_BLACK_QUEEN, 4, 2, 0, 3, squares_of(1, 2, 3), squares_of(2, 3), 2, false},
};
// The slot of a castling move, told by the move alone: White's on the first
// rank, and the queen's side where the move goes towards the a-file (the
// king's move e1c1 and the king taking its rook b1a1 alike).
constexpr int castling_slot(Move m) { return (move_from(m) < 8 ? 2 : 0) + (move_to(m) % 8 < move_from(m) % 8 ? 1 : 0); }

// The position with its history (board.h).
struct Position;

// Capacities.  The move list reserves 256 entries for each of the 32 plies;
// the generators never write past its end (see push_move).
constexpr int PLY_LIMIT = 32;
constexpr int MOVE_LIST_SIZE = 8192;
constexpr int UNDO_STACK_SIZE = 400;
