// The opening book: one opening line per text line, coordinate moves from
// the initial position separated by single spaces.  A continuation is drawn
// at random, weighted by the number of lines that give it.  Or, for a file
// whose name ends in ".bin", a polyglot book (book/polyglot.h), whose moves
// are drawn by their weights.
//
// Where it is looked for: the file named on the command line when there is
// one; else "book.txt" in the current folder; else the installed book, at
// the path the build was installed for or, when the installation has been
// moved, at the same place relative to the binary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "position/types.h"

constexpr int BOOK_LINE_SIZE = 256;
constexpr int BOOK_MAX_CANDIDATES = 50;
constexpr int BOOK_PLY_LIMIT = 25;

// The installed book's full path, fixed when the engine is built for its
// installation folder; nullptr for a build without one.
const char *built_installed_book_path();
// The installed book's path relative to the binary's folder ("../share/
// games/vexa/book.txt"), or nullptr.
const char *built_book_path_from_binary();

// The book: where it is looked for, and the file once open.  The front end
// owns one (the game's, Engine::book) and hands it to the functions below.
struct BookFile {
    FILE *stream = nullptr;  // the open book file, or nullptr
    // The book named on the command line, or nullptr to look in the current
    // folder and then for the installed book.
    const char *named_path = nullptr;
    const char *installed_path = built_installed_book_path();
    const char *path_from_binary = built_book_path_from_binary();
    // The open book is a polyglot book of this many entries.
    bool polyglot = false;
    long polyglot_entries = 0;
    // The seed of the draws: given on the command line (seed_given), else
    // taken from the clock each time the book is opened.  The text book's
    // draws follow rand() from it; a polyglot book's are a function of it
    // and the position alone.
    bool seed_given = false;
    uint64_t given_seed = 0;
    uint64_t seed = 0;
};

// Opens a regular file for reading: the stream, or nullptr with errno set
// (EISDIR, or ENODEV for other kinds of file, when it is not a regular file).
FILE *open_regular_file(const char *path);
// True when the file is to be read as a polyglot book: its name ends in
// ".bin", in any case.
bool is_polyglot_book_name(const char *path);
// Opens the file as the book, a polyglot book when is_polyglot_book_name
// says so, else a text book.  False, with the book closed and the reason in
// `why` (why_size characters), when it is not a regular file that can be
// read or not a whole, sorted polyglot book.
bool open_book_at(BookFile &book, const char *path, char *why, size_t why_size);
// The same check without keeping the file open.
bool check_book_file(const char *path, char *why, size_t why_size);
// Reseeds the draws (see BookFile::seed) and opens the book from the first
// place above that holds one; false when none does.
bool find_book_file(BookFile &book);
// find_book_file, printing "Opening book missing." when there is no book.
void open_book_file(BookFile &book);
void close_book_file(BookFile &book);
// A book move of the current position that make_move accepts, or -1; always
// -1 in a game set up from any position but the initial one.
Move choose_book_move(const BookFile &book, Position &pos);
// True when the line begins with the game text.
bool line_starts_with(const char *game_text, const char *line);
