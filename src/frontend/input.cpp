#include "frontend/input.h"

#include <cctype>
#include <cstring>
#include <termios.h>
#include <unistd.h>
#if VEXA_LINE_EDITING
#include <histedit.h>
#else
// Built without the line editor (no libedit): the console reads a terminal
// as it reads a pipe, and the editor's state below stays empty.
struct EditLine;
struct History;
#endif

#include "frontend/numbers.h"

namespace {

// The process reads its commands from one stream, through one line editor
// at a terminal: this state is the process's, and no other file sees it.
FILE *commands = stdin;

// Line editing.  While the editor is on, the console's words come from the
// line it read last; once it is off, what is left of that line is read
// first, then the stream again.
constexpr int EDIT_LINE_SIZE = 4096;

EditLine *editor;
History *history_list;
// edit_line[edit_pos..edit_len): what is left of the last line read.
char edit_line[EDIT_LINE_SIZE];
int edit_len;
int edit_pos;
// Whether next_char took its last character from edit_line.
bool last_from_line;
#if VEXA_LINE_EDITING
constexpr int EDIT_HISTORY_SIZE = 500;
// The end of the input was typed (Ctrl-D); it stays the end, as a
// stream's does.
bool edit_ended;
#endif
// Whether the editor is built in: without it edit_line stays empty.
constexpr bool EDITOR_BUILT_IN = VEXA_LINE_EDITING;
// The last line of the console's prompt, while it waits to be shown: the
// editor draws it when a new line is read, so that it can redraw it.
char edit_prompt[64];
bool prompt_pending;

#if VEXA_LINE_EDITING
char *prompt_text(EditLine *)
{
    static char none[] = "";
    return prompt_pending ? edit_prompt : none;
}
#endif

// Reads a line through the editor into edit_line; false at the end of the
// input.  A line longer than the buffer is cut, its line end kept.
bool edit_next_line()
{
#if !VEXA_LINE_EDITING
    return false;
#else
    fflush(stdout);
    int count = 0;
    const char *line = edit_ended ? nullptr : el_gets(editor, &count);
    if (!line || count <= 0) {
        edit_ended = true;
        return false;
    }
    int len = count < EDIT_LINE_SIZE ? count : EDIT_LINE_SIZE - 1;
    memcpy(edit_line, line, static_cast<size_t>(len));
    if (edit_line[len - 1] != '\n' && count >= EDIT_LINE_SIZE)
        edit_line[len - 1] = '\n';
    edit_len = len;
    edit_pos = 0;

    // The history keeps the line without its line end, and no blank lines.
    char entry[EDIT_LINE_SIZE];
    memcpy(entry, edit_line, static_cast<size_t>(len));
    while (len > 0 && isspace(static_cast<unsigned char>(entry[len - 1])))
        len--;
    entry[len] = '\0';
    int start = 0;
    while (start < len && isspace(static_cast<unsigned char>(entry[start])))
        start++;
    if (start < len) {
        HistEvent event;
        history(history_list, &event, H_ENTER, entry);
    }
    return true;
#endif
}

int next_char()
{
    last_from_line = EDITOR_BUILT_IN && (edit_pos < edit_len || (editor && edit_next_line()));
    if (last_from_line)
        return static_cast<unsigned char>(edit_line[edit_pos++]);
    return editor ? EOF : getc(commands);
}

// Gives back the character next_char returned last.
void unread_char(int c)
{
    if (last_from_line)
        edit_pos--;
    else
        ungetc(c, commands);
}

bool edited_line_has_word()
{
    if (!EDITOR_BUILT_IN)
        return false;
    for (int k = edit_pos; k < edit_len; k++)
        if (!isspace(static_cast<unsigned char>(edit_line[k])))
            return true;
    return false;
}

void drop_rest_of_line()
{
    int c;
    while ((c = next_char()) != EOF && c != '\n') {
    }
}

// Keys typed ahead while the editor read the terminal key by key wait in
// the terminal without being marked as lines: back in line mode, a read
// would not see them before the next line end.  They are taken into the
// rest of the edited line instead, read with the terminal briefly out of
// line mode.
#if VEXA_LINE_EDITING
void take_typed_ahead()
{
    const int fd = fileno(stdin);
    termios line_mode;
    if (tcgetattr(fd, &line_mode) != 0 || !(line_mode.c_lflag & ICANON))
        return;
    termios key_mode = line_mode;
    key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    key_mode.c_cc[VMIN] = 0;
    key_mode.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &key_mode) != 0)
        return;
    memmove(edit_line, edit_line + edit_pos, static_cast<size_t>(edit_len - edit_pos));
    edit_len -= edit_pos;
    edit_pos = 0;
    for (ssize_t n = 1; n > 0 && edit_len < EDIT_LINE_SIZE;) {
        char *ahead = edit_line + edit_len;
        n = read(fd, ahead, static_cast<size_t>(EDIT_LINE_SIZE - edit_len));
        // They arrived under the editor's key mode, where a line end
        // reads as a carriage return; line mode would have made it a line
        // end again.
        for (ssize_t k = 0; k < n; k++)
            if (ahead[k] == '\r' && (line_mode.c_iflag & ICRNL))
                ahead[k] = '\n';
        if (n > 0)
            edit_len += static_cast<int>(n);
    }
    tcsetattr(fd, TCSANOW, &line_mode);
}
#endif

}  // namespace

void set_command_input(FILE *stream) { commands = stream; }

FILE *command_input() { return commands; }

void start_line_editing()
{
#if VEXA_LINE_EDITING
    if (editor || commands != stdin || !isatty(fileno(stdin)) || !isatty(fileno(stdout)))
        return;
    editor = el_init("vexa", stdin, stdout, stderr);
    history_list = history_init();
    if (!editor || !history_list) {
        if (editor)
            el_end(editor);
        if (history_list)
            history_end(history_list);
        editor = nullptr;
        history_list = nullptr;
        return;
    }
    HistEvent event;
    history(history_list, &event, H_SETSIZE, EDIT_HISTORY_SIZE);
    history(history_list, &event, H_SETUNIQUE, 1);
    el_set(editor, EL_EDITOR, "emacs");
    el_set(editor, EL_SIGNAL, 1);
    el_set(editor, EL_PROMPT, prompt_text);
    el_set(editor, EL_HIST, history, history_list);
#endif
}

void stop_line_editing()
{
    if (!editor)
        return;
#if VEXA_LINE_EDITING
    // Before the editor lets go of the terminal, which drops waiting input.
    take_typed_ahead();
    el_end(editor);
    history_end(history_list);
#endif
    editor = nullptr;
    history_list = nullptr;
    if (prompt_pending) {
        printf("%s", edit_prompt);
        prompt_pending = false;
    }
}

bool line_editing() { return editor != nullptr; }

void print_prompt(const char *text)
{
    if (!editor) {
        printf("%s", text);
        return;
    }
    const char *last_line = strrchr(text, '\n');
    last_line = last_line ? last_line + 1 : text;
    printf("%.*s", static_cast<int>(last_line - text), text);
    snprintf(edit_prompt, sizeof edit_prompt, "%s", last_line);
    prompt_pending = true;
}

bool read_word(char *word)
{
    fflush(stdout);
    // A word still waiting on the line just read is read at once: its
    // prompt is printed the plain way.
    if (prompt_pending && edited_line_has_word()) {
        printf("%s", edit_prompt);
        fflush(stdout);
        prompt_pending = false;
    }
    int c = next_char();
    while (c != EOF && isspace(c))
        c = next_char();
    prompt_pending = false;
    if (c == EOF)
        return false;
    int len = 0;
    while (c != EOF && !isspace(c)) {
        if (len < COMMAND_WORD_SIZE - 1)
            word[len++] = static_cast<char>(c);
        c = next_char();
    }
    if (c != EOF)
        unread_char(c);
    word[len] = '\0';
    return true;
}

bool read_number(int &value, int lo, int hi)
{
    NumberScan scan;
    int c = next_char();
    while (scan_number_char(scan, c))
        c = next_char();
    if (c != EOF)
        unread_char(c);
    long long n;
    if (!scanned_number(scan, n))
        return false;
    value = clamp_number(n, lo, hi);
    return true;
}

bool read_rest_of_line(char *text, int size)
{
    int len = 0;
    int c;
    while ((c = next_char()) != EOF && c != '\n') {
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

void skip_char() { next_char(); }

int take_read_ahead(char *text, int size)
{
    if (!EDITOR_BUILT_IN)
        return 0;
    const int n = edit_len - edit_pos < size ? edit_len - edit_pos : size;
    memcpy(text, edit_line + edit_pos, static_cast<size_t>(n));
    edit_pos += n;
    return n;
}

bool read_line(char *text, int size)
{
    fflush(stdout);
    // The rest of the console's last edited line comes first, read the way
    // fgets reads: up to and with the line end, or as much as fits.
    int len = 0;
    while (EDITOR_BUILT_IN && len < size - 1 && edit_pos < edit_len) {
        const char c = edit_line[edit_pos++];
        text[len++] = c;
        if (c == '\n')
            break;
    }
    text[len] = '\0';
    const bool line_done = len > 0 && (text[len - 1] == '\n' || len == size - 1);
    if (!line_done && !fgets(text + len, size - len, commands) && len == 0)
        return false;
    len = 0;
    while (text[len])
        len++;
    if (len == size - 1 && text[len - 1] != '\n')
        drop_rest_of_line();
    return true;
}
