// Standard algebraic notation ("e4", "Nbd2", "exd5", "O-O", "e8=Q+"):
// reading a word against the legal moves of the position, and writing a
// legal move the way people and PGN files do.
//
// Both generate the moves of the position into the move-list segment of
// search_ply (and the one above it, to test checks), so they need two free
// plies above search_ply.  The position itself is left as it was.
#pragma once

#include "position/types.h"

// Room for the longest text write_san produces ("Qh4xe1+", "exd8=Q#") and more.
constexpr int SAN_TEXT_SIZE = 12;

enum SanResult {
    SAN_FOUND,      // names exactly one legal move
    SAN_NO_MOVE,    // shaped like a move, but names no legal move
    SAN_AMBIGUOUS,  // names more than one legal move
    SAN_NOT_SAN,    // not shaped like a move in this notation
};

// Reads the word.  Piece letters are upper case (K Q R B N), files lower
// case; 'x' is optional for pieces and needed for pawn captures; a
// promotion letter may follow '=' or stand right after the square, in
// either case; castling is O-O / O-O-O (or with zeros).  Trailing '+', '#',
// '!' and '?' are ignored.  On SAN_FOUND the move is in `move`.
SanResult parse_san(Position &pos, const char *text, Move &move);
// True when the move, taken from the generators, is legal here.
bool is_legal_move(Position &pos, Move move);
// The move's text, with '+' or '#' when it gives check or mate.  The move
// must be legal in the current position, and the history must have room
// for it and a reply (game_ply below UNDO_STACK_SIZE).
void write_san(Position &pos, Move move, char *text);
