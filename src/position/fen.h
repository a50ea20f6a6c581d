// Positions enter the program as FEN text and leave it as FEN text.
//
// The reader is lenient: it never reports an error, reads only the first four
// fields, and ends each field at the first character it does not expect.
#pragma once

#include "position/types.h"

constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Empties the board and sets the pieces, the sides, the castling rights and
// the en-passant square from the text.  Squares past h1 are ignored, and a
// pawn on its own last rank (a white pawn on the eighth, a black one on the
// first) is dropped, since it could never move.
void parse_fen(Position &pos, const char *text);
// Starts a game from the text: parse_fen, then drops rights and an
// en-passant square that the board cannot support, empties the history and
// computes the hash.
void set_position(Position &pos, const char *text);
// Room for the longest line write_fen produces.
constexpr int FEN_TEXT_SIZE = 128;
// The position as one six-field FEN line, into FEN_TEXT_SIZE characters.
void write_fen(const Position &pos, char *line);
