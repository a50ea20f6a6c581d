// From-scratch checks of everything the position keeps move by move.  Tests
// call them after every make and take back, the fuzzers after every
// session, and Debug builds after every make and take back the engine
// itself does; they prove the fast paths.
#pragma once

#include "position/types.h"

// Walks out from every piece of `side`, the plain way, and tells whether
// one of them attacks `target`.
bool is_attacked_by_scan(const Position &pos, int target, int side);
// True when the board arrays agree with each other, the counters and
// fields are within their ranges and agree with each other, the square
// sets, piece counts, piece-square and material sums agree with the
// arrays, board_key equals a fresh computation, and every square's attack
// answer and both sides' check answers equal the plain scan.  Writes the
// first disagreement into `why` (if given).
bool board_is_consistent(const Position &pos, const char **why = nullptr);
// The same, and position_hash equals a fresh computation too.  It does not
// while the search has passed a turn (the null move: position_hash keeps
// the key from before the pass), so take_back can only assert the board.
bool position_is_consistent(const Position &pos, const char **why = nullptr);

// Whether FEN text sets up a position that can occur in a game: a board
// field of eight ranks of eight squares, one king a side, no pawn on the
// first or last rank, a side to move ("w" or "b"), castling rights only
// where their king and rook stand, an en-passant square only behind a pawn
// that has just made its double step, and the side not to move not in
// check.  The castling and en-passant fields may be left out (none), so
// may the two move counters (numbers when they are there); text after them
// is not read.  An en-passant square where no pawn can capture is taken:
// writers put it after every double step.  The front ends call this before
// set_position; on false, `reason` (if given) says what is wrong.  The
// castling letters are read as a game of Chess960 reads them when
// `chess960` is set (fen.h).
bool fen_position_can_occur(const char *text, bool chess960, const char **reason = nullptr);
