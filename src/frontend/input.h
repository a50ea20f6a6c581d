// Reading commands: whitespace-separated words and numbers for the console,
// whole lines for the XBoard driver.  Input comes from command_input, which
// main points at standard input and harnesses at their own streams.
#pragma once

#include <cstdio>

constexpr int COMMAND_WORD_SIZE = 256;
constexpr int INPUT_LINE_SIZE = 256;

extern FILE *command_input;

// The next word, at most COMMAND_WORD_SIZE - 1 characters (the rest of a
// longer word is read and dropped).  The blank that ends the word stays in
// the input.  False at the end of input.
bool read_word(char *word);
// The next item as a decimal integer, clamped to [lo, hi].  When the item
// is not a number, nothing is read and false is returned.
bool read_number(int &value, int lo, int hi);
// The rest of the current line, without its line end.  False, with the
// rest of the line dropped, when it does not fit into size - 1 characters.
bool read_rest_of_line(char *text, int size);
// One line with its line end, at most size - 1 characters; the rest of a
// longer line is read and dropped.  False at the end of input.
bool read_line(char *text, int size);
