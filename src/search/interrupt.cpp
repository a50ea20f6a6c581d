#include "search/interrupt.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "search/clock.h"

bool input_polling;
long long search_node_limit = NO_NODE_LIMIT;
bool stop_at_input_end;
bool stop_requested;

namespace {

FILE *input_stream;
int input_fd = -1;
bool ended = true;

// Bytes read and not yet handed out, oldest first.  Lines before
// scan_mark have been looked at during the current search and kept.
char pending[INPUT_BUFFER_SIZE];
int pending_len;
int scan_mark;
// Dropping the rest of a line that did not fit into the buffer.
bool discarding;

bool descriptor_ready()
{
    pollfd p{};
    p.fd = input_fd;
    p.events = POLLIN;
    return poll(&p, 1, 0) > 0 && p.revents != 0;
}

void remove_bytes(int from, int to)
{
    memmove(pending + from, pending + to, static_cast<size_t>(pending_len - to));
    pending_len -= to - from;
}

// New bytes arrived at pending[start..]: finish dropping an over-long line,
// and start dropping one when a single unfinished line fills the buffer.
void settle_new_bytes(int start)
{
    if (discarding) {
        const void *nl = memchr(pending + start, '\n', static_cast<size_t>(pending_len - start));
        if (!nl) {
            pending_len = start;
            return;
        }
        remove_bytes(start, static_cast<int>(static_cast<const char *>(nl) - pending) + 1);
        discarding = false;
    }
    if (pending_len == INPUT_BUFFER_SIZE && !memchr(pending, '\n', INPUT_BUFFER_SIZE)) {
        printf("info string input line longer than %d characters dropped\n", INPUT_BUFFER_SIZE - 1);
        fflush(stdout);
        pending_len = 0;
        discarding = true;
    }
}

// Moves input into the buffer with one read of the descriptor (or, for a
// stream without one, one character of it).  Without wait, returns false at once when nothing
// is there.  False too when the buffer has no room (it is full of lines
// that wait for the front end) or the input has ended.
bool fill(bool wait)
{
    const int room = INPUT_BUFFER_SIZE - pending_len;
    if (ended || room == 0)
        return false;
    const int start = pending_len;
    if (input_fd >= 0) {
        if (!wait && !descriptor_ready())
            return false;
        ssize_t n;
        do {
            n = read(input_fd, pending + pending_len, static_cast<size_t>(room));
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            ended = true;
            return true;
        }
        pending_len += static_cast<int>(n);
    } else {
        if (!wait)
            return false;
        const int c = getc(input_stream);
        if (c == EOF) {
            ended = true;
            return true;
        }
        pending[pending_len++] = static_cast<char>(c);
    }
    settle_new_bytes(start);
    return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// True when the first word of pending[from..to) is the word.
bool first_word_is(int from, int to, const char *word)
{
    while (from < to && is_blank(pending[from]))
        from++;
    int end = from;
    while (end < to && !is_blank(pending[end]))
        end++;
    const size_t len = strlen(word);
    return static_cast<size_t>(end - from) == len && !memcmp(pending + from, word, len);
}

// Looks at the lines that arrived since the last look, up to the first
// "stop", "ponderhit" or "quit": "isready" is answered and removed, "stop"
// and "ponderhit" raise stop_requested and are removed, "quit" raises it and
// stays for the front end, anything else stays.  Lines after the stop are
// not looked at: they belong to what the front end does next.
void scan()
{
    int pos = scan_mark;
    while (!stop_requested) {
        const void *nl = memchr(pending + pos, '\n', static_cast<size_t>(pending_len - pos));
        int end;
        if (nl)
            end = static_cast<int>(static_cast<const char *>(nl) - pending);
        else if (ended && pos < pending_len)
            end = pending_len;
        else
            break;
        const int next = nl ? end + 1 : end;
        if (first_word_is(pos, end, "isready")) {
            printf("readyok\n");
            fflush(stdout);
            remove_bytes(pos, next);
        } else if (first_word_is(pos, end, "stop") || first_word_is(pos, end, "ponderhit")) {
            remove_bytes(pos, next);
            stop_requested = true;
        } else if (first_word_is(pos, end, "quit")) {
            stop_requested = true;
        } else {
            pos = next;
        }
    }
    scan_mark = pos;
}

}  // namespace

void attach_input(FILE *stream)
{
    input_stream = stream;
    input_fd = stream ? fileno(stream) : -1;
    ended = stream == nullptr;
    pending_len = 0;
    scan_mark = 0;
    discarding = false;
    stop_requested = false;
}

void add_read_ahead(const char *text, int length)
{
    const int room = INPUT_BUFFER_SIZE - pending_len;
    const int n = length < room ? length : room;
    memcpy(pending + pending_len, text, static_cast<size_t>(n));
    pending_len += n;
}

void begin_search_input()
{
    stop_requested = false;
    scan_mark = 0;
}

void poll_input()
{
    fill(false);
    scan();
    if (stop_requested || (ended && stop_at_input_end) || node_count >= search_node_limit)
        time_expired = true;
}

void wait_for_stop()
{
    for (;;) {
        scan();
        if (stop_requested || ended)
            return;
        // A buffer full of waiting lines cannot take the stop: answer now
        // rather than spin.
        if (!fill(true))
            return;
    }
}

bool read_input_line(char *line)
{
    for (;;) {
        const void *nl = memchr(pending, '\n', static_cast<size_t>(pending_len));
        if (nl || (ended && pending_len > 0)) {
            const int end = nl ? static_cast<int>(static_cast<const char *>(nl) - pending) : pending_len;
            memcpy(line, pending, static_cast<size_t>(end));
            line[end] = '\0';
            remove_bytes(0, nl ? end + 1 : end);
            scan_mark = 0;
            return true;
        }
        if (ended)
            return false;
        fill(true);
    }
}

bool input_at_end() { return ended; }
