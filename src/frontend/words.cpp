/*
 * Scans command text word by word; of these functions only next_word writes into the text it
 * reads.
 */
#include "frontend/words.h"

#include <cctype>

// The cast matters because isspace is undefined for negative char values; '\0' is no blank, so
// skipping stops at the text's end.
bool is_blank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

const char *skip_blanks(const char *p)
{
    while (is_blank(*p))
        p++;
    return p;
}

const char *word_end(const char *p)
{
    while (*p && !is_blank(*p))
        p++;
    return p;
}

char *next_word(char *&cursor)
{
    while (is_blank(*cursor))
        cursor++;
    if (!*cursor)
        return nullptr;
    char *word = cursor;
    while (*cursor && !is_blank(*cursor))
        cursor++;
    // At the text's end the cursor stays on the terminator, so the next call returns nullptr.
    if (*cursor)
        *cursor++ = '\0';
    return word;
}

bool copy_first_word(const char *text, char *word, int size)
{
    const char *p = skip_blanks(text);
    int len = 0;
    while (*p && !is_blank(*p) && len < size - 1)
        word[len++] = *p++;
    word[len] = '\0';
    return len > 0;
}
