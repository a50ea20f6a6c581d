#include "frontend/input.h"

#include <cctype>

FILE *command_input = stdin;

namespace {

void drop_rest_of_line()
{
    int c;
    while ((c = getc(command_input)) != EOF && c != '\n') {
    }
}

}  // namespace

bool read_word(char *word)
{
    fflush(stdout);
    int c = getc(command_input);
    while (c != EOF && isspace(c))
        c = getc(command_input);
    if (c == EOF)
        return false;
    int len = 0;
    while (c != EOF && !isspace(c)) {
        if (len < COMMAND_WORD_SIZE - 1)
            word[len++] = static_cast<char>(c);
        c = getc(command_input);
    }
    if (c != EOF)
        ungetc(c, command_input);
    word[len] = '\0';
    return true;
}

bool read_number(int &value, int lo, int hi)
{
    int c = getc(command_input);
    while (c != EOF && isspace(c))
        c = getc(command_input);
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = getc(command_input);
    }
    if (c == EOF || !isdigit(c)) {
        if (c != EOF)
            ungetc(c, command_input);
        return false;
    }
    long long n = 0;
    while (c != EOF && isdigit(c)) {
        if (n < 1000000000000LL)
            n = n * 10 + (c - '0');
        c = getc(command_input);
    }
    if (c != EOF)
        ungetc(c, command_input);
    if (negative)
        n = -n;
    value = static_cast<int>(n < lo ? lo : n > hi ? hi : n);
    return true;
}

bool read_rest_of_line(char *text, int size)
{
    int len = 0;
    int c;
    while ((c = getc(command_input)) != EOF && c != '\n') {
        if (len == size - 1) {
            drop_rest_of_line();
            text[0] = '\0';
            return false;
        }
        text[len++] = static_cast<char>(c);
    }
    text[len] = '\0';
    return true;
}

bool read_line(char *text, int size)
{
    fflush(stdout);
    if (!fgets(text, size, command_input))
        return false;
    int len = 0;
    while (text[len])
        len++;
    if (len == size - 1 && text[len - 1] != '\n')
        drop_rest_of_line();
    return true;
}
