// Polyglot books: the binary opening book format that most engines and GUIs
// share.  A book is a file of 16-byte entries, every integer stored highest
// byte first:
//
//   bytes  0- 7  key     the position's 64-bit key (polyglot_key)
//   bytes  8- 9  move    bits 0-2 to-file, 3-5 to-rank, 6-8 from-file,
//                        9-11 from-rank (a1 = 0), 12-14 the promotion
//                        (1 knight ... 4 queen); castling is the king
//                        taking its own rook (e1h1 for White's short one)
//   bytes 10-11  weight  how good the move is: the chance to play it is its
//                        weight over the sum of the position's weights
//   bytes 12-15  learn   not read
//
// The entries are sorted by key, lowest first, so the moves of a position
// stand together and are found by bisection in the file itself: nothing is
// loaded into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "position/types.h"

constexpr int POLYGLOT_ENTRY_SIZE = 16;

// One entry as it is read from the file.
struct PolyglotEntry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
};

// The position's key: the pieces on their squares, the castling rights, the
// file of a pawn that the side to move can take en passant (only when one
// of its pawns stands beside the pawn that has just made a double step,
// whether or not the capture is legal), and White to move.
uint64_t polyglot_key(const Position &pos);

// Checks a whole book from its beginning: its size is a whole number of
// entries and its keys never fall.  True with the number of entries; false
// with the reason in `why` (why_size characters) when it is no such book.
bool check_polyglot_book(FILE *file, long &entries, char *why, size_t why_size);

// The legal move of the current position (at ply 0, its moves generated)
// that a book's move field names, or 0 when it names none.
Move polyglot_move(Position &pos, uint16_t code);

// A move of the book for the position, drawn by weight, or -1 when the book
// has none with a weight above zero.  The draw is a function of the seed
// and the position's key alone: with the same seed a position always gets
// the same move.
Move choose_polyglot_move(FILE *file, long entries, uint64_t seed, Position &pos);
