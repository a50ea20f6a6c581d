// The words of a command, as all three front ends read them: words are
// separated by blanks (the C library's white space: space, tab, line end,
// carriage return, form feed, vertical tab), and a command is found by its
// first word, as typed, in the front end's table of commands.
#pragma once

#include <cstring>

bool is_blank(char c);
// The first character at or after p that is not a blank.
const char *skip_blanks(const char *p);
// The end of the word at p: the first blank or the end of the text.
const char *word_end(const char *p);

// The next word at the cursor, ended in place; nullptr when the text has
// no more.  Advances the cursor past the word and the blank after it.
char *next_word(char *&cursor);
// The first word of text, at most size - 1 characters of it (the rest of a
// longer word is dropped), into word; false, with word empty, when the
// text has none.
bool copy_first_word(const char *text, char *word, int size);

// The command of a table of commands (structs whose member `word` is the
// whole word that names them) that the word names, or nullptr.
template <typename Command, int N>
const Command *find_command(const Command (&table)[N], const char *word)
{
    for (const Command &command : table)
        if (!strcmp(command.word, word))
            return &command;
    return nullptr;
}
