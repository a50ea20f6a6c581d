// Reading commands: whitespace-separated words and numbers for the console,
// whole lines for the XBoard driver.  Input comes from command_input(),
// standard input unless a harness points it at a stream of its own.
//
// When a person types at a terminal, the console reads its lines through a
// line editor (history and cursor keys).  Everything else (a pipe, a file,
// a GUI, and the protocol drivers always) reads the stream itself, byte by
// byte as before, with the same flushes and prompts.
#pragma once

#include <cstdio>

constexpr int COMMAND_WORD_SIZE = 256;
constexpr int INPUT_LINE_SIZE = 256;

// The stream the console and the protocol drivers read their commands
// from (standard input at start).  A harness sets its own before it runs a
// loop, and standard input again after.
void set_command_input(FILE *stream);
FILE *command_input();

// Turns the line editor on when command_input() is standard input and both
// standard input and standard output are terminals; otherwise does nothing.
void start_line_editing();
// Turns it off and gives the terminal back as it was.  What is left of the
// last edited line is still read first, by read_line and take_read_ahead.
void stop_line_editing();
bool line_editing();
// Prints the console's prompt.  With the editor on, the prompt's last line
// is shown by the editor when it reads a new line (so that it can redraw
// it), or printed here when the next word is already on the line.
void print_prompt(const char *text);

// The next word, at most COMMAND_WORD_SIZE - 1 characters (the rest of a
// longer word is read and dropped).  The blank that ends the word stays in
// the input.  False at the end of input.
bool read_word(char *word);
// The next item as a decimal integer (see frontend/numbers.h: as many
// digits as follow), clamped to [lo, hi].  The character that ends it stays
// in the input.  When the item is not a number, false is returned; what was
// read up to the character that showed it (blanks, a sign) stays read.
bool read_number(int &value, int lo, int hi);
// The rest of the current line, without its line end.  False, with the
// rest of the line dropped, when it does not fit into size - 1 characters.
bool read_rest_of_line(char *text, int size);
// One line with its line end, at most size - 1 characters; the rest of a
// longer line is read and dropped.  False at the end of input.
bool read_line(char *text, int size);
// Reads and drops one character.
void skip_char();
// Moves what is left of the last edited line, at most size characters,
// into text and returns how many: input that a driver reading the
// descriptor itself must see first.
int take_read_ahead(char *text, int size);
