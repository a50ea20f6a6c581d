// The opening book: "book.txt" in the current folder, one opening line per
// text line, coordinate moves from the initial position separated by single
// spaces.  A continuation is drawn at random, weighted by the number of
// lines that give it.
#pragma once

#include <cstdio>

#include "position/types.h"

constexpr int BOOK_LINE_SIZE = 256;
constexpr int BOOK_MAX_CANDIDATES = 50;
constexpr int BOOK_PLY_LIMIT = 25;

// The open book file, or nullptr.
extern FILE *book_stream;

// Reseeds the random generator from the clock and opens "book.txt"; prints
// "Opening book missing." when it cannot be opened as a file.
void open_book_file();
void close_book_file();
// A book move of the current position that make_move accepts, or -1; always
// -1 in a game set up from any position but the initial one.
Move choose_book_move();
// True when the line begins with the game text.
bool line_starts_with(const char *game_text, const char *line);
