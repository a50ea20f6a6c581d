#include "frontend/interrupt.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "search/clock.h"

#include "frontend/budget.h"
#include "frontend/game.h"
#include "frontend/words.h"

namespace {

// Waiting lines may fill the buffer up to here while a search listens.
constexpr int LISTENING_LIMIT = INPUT_BUFFER_SIZE - INPUT_RESERVE;
// Reads of one clock check, at most: a flood of input read one byte at a
// time must not hold the search for long.
constexpr int READS_PER_CHECK = 4096;

// The input is the process's one stream of commands, read through one
// buffer whichever front end listens: this state is kept here, for the
// process, and no other file sees it.
FILE *input_stream;
int input_fd = -1;
bool ended = true;

// Bytes read and not yet handed out, oldest first.  Lines before
// scan_mark have been looked at during the current search.
char pending[INPUT_BUFFER_SIZE];
int pending_len;
int scan_mark;
// Dropping the rest of a line that did not fit into the buffer.
bool discarding;
// A line that would only wait has been dropped during this search.
bool dropped_while_listening;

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

// Start of the unfinished line at the end of the buffer (pending_len when
// the buffer ends with a line end).
int unfinished_line_start()
{
    int start = pending_len;
    while (start > 0 && pending[start - 1] != '\n')
        start--;
    return start;
}

// New bytes arrived at pending[start..]: finish dropping an over-long line,
// and deal with an unfinished line that has reached the end of the buffer.
// One that fills the whole buffer is dropped in UCI and keeps what it has
// for XBoard (its rest is dropped).  One behind waiting lines can grow
// again once the front end has taken them, unless a search is listening:
// then it keeps what it has.
void settle_new_bytes(const Listener &listener, int start, bool listening)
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
    if (pending_len < INPUT_BUFFER_SIZE || pending[INPUT_BUFFER_SIZE - 1] == '\n')
        return;
    const int line_start = unfinished_line_start();
    if (line_start > 0 && !listening)
        return;
    if (line_start == 0 && listener.mode == LISTEN_UCI) {
        printf("info string input line longer than %d characters dropped\n", INPUT_BUFFER_SIZE - 1);
        fflush(stdout);
        pending_len = 0;
    } else {
        pending[INPUT_BUFFER_SIZE - 1] = '\n';
    }
    discarding = true;
}

// Moves input into the buffer with one read of the descriptor (or, for a
// stream without one, one character of it).  Without wait, returns false at
// once when nothing is there.  False too when the buffer has no room (it is
// full of lines that wait for the front end) or the input has ended.  While
// a search listens (listening), the reserve stays free: past the limit the
// read takes one byte.
bool fill(const Listener &listener, bool wait, bool listening)
{
    if (ended)
        return false;
    int room = INPUT_BUFFER_SIZE - pending_len;
    if (listening && room > 0)
        room = pending_len < LISTENING_LIMIT ? LISTENING_LIMIT - pending_len : 1;
    if (room == 0)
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
    settle_new_bytes(listener, start, listening);
    return true;
}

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

// What a line heard during a search does.
enum LineAction {
    KEEP,             // waits for the front end
    ANSWER_READY,     // "isready": answered and removed
    STOP_AND_REMOVE,  // ends the search and goes
    STOP_AND_KEEP,    // ends the search and waits for the front end
    PONDER_HIT,       // removed; the ponder search becomes a timed one
    PRINT_STATUS,     // XBoard "." in analysis: answered and removed
    XBOARD_REPLY,     // the reply XBoard's ponder search expects: removed
};

// The number after the first word of pending[from..to), or -1 when there is
// none (capped far beyond any clock).
int number_after_word(int from, int to)
{
    while (from < to && is_blank(pending[from]))
        from++;
    while (from < to && !is_blank(pending[from]))
        from++;
    while (from < to && is_blank(pending[from]))
        from++;
    long long n = -1;
    for (; from < to && pending[from] >= '0' && pending[from] <= '9'; from++) {
        n = (n < 0 ? 0 : n) * 10 + (pending[from] - '0');
        if (n > INT_MAX)
            n = INT_MAX;
    }
    return static_cast<int>(n);
}

bool ends_own_move_search(int from, int to)
{
    static const char *const words[] = {"?",      "quit",     "force", "new",   "result", "undo",
                                        "remove", "setboard", "white", "black", "analyze"};
    for (const char *word : words)
        if (first_word_is(from, to, word))
            return true;
    return false;
}

LineAction classify(Listener &listener, int from, int to)
{
    switch (listener.mode) {
    case LISTEN_UCI:
        if (first_word_is(from, to, "isready"))
            return ANSWER_READY;
        if (first_word_is(from, to, "stop"))
            return STOP_AND_REMOVE;
        if (first_word_is(from, to, "ponderhit"))
            return PONDER_HIT;
        if (first_word_is(from, to, "quit"))
            return STOP_AND_KEEP;
        return KEEP;
    case LISTEN_XBOARD_MOVE:
        if (ends_own_move_search(from, to)) {
            listener.move_now_requested = first_word_is(from, to, "?");
            return STOP_AND_KEEP;
        }
        return KEEP;
    case LISTEN_XBOARD_ANALYSIS: return first_word_is(from, to, ".") ? PRINT_STATUS : STOP_AND_KEEP;
    case LISTEN_XBOARD_PONDER:
        if (first_word_is(from, to, "time")) {
            const int clock = number_after_word(from, to);
            if (clock >= 0)
                listener.ponder_clock_cs = clock;
            return KEEP;
        }
        if (first_word_is(from, to, "otim"))
            return KEEP;
        return first_word_is(from, to, listener.ponder_reply) ? XBOARD_REPLY : STOP_AND_KEEP;
    }
    return KEEP;
}

// "ponderhit": the search goes on under the budgets of the timed search
// from now on.  A search already deeper than the depth budget ends with the
// iterations it has completed.
void hit_ponder(Listener &listener, SearchContext &search)
{
    if (!listener.pondering)
        return;
    listener.pondering = false;
    listener.answer_on_stop_only = listener.ponderhit_answer_on_stop_only;
    const int limit = listener.ponderhit_time_limit_ms < search.search_time_ceiling_ms
                          ? listener.ponderhit_time_limit_ms
                          : search.search_time_ceiling_ms;
    restart_search_clock(search, limit);
    search.depth_limit = listener.ponderhit_depth_limit;
    const long long nodes = listener.ponderhit_node_limit;
    listener.node_limit =
        nodes == NO_NODE_LIMIT || nodes > NO_NODE_LIMIT - search.node_count ? NO_NODE_LIMIT : search.node_count + nodes;
    if (search.iteration_depth > search.depth_limit)
        search.time_expired = true;
}

void print_status(SearchContext &search)
{
    printf("stat01: %lld %lld %d 0 0\n", static_cast<long long>((get_ms() - search.search_start_ms) / 10),
           search.node_count, search.iteration_depth);
    fflush(stdout);
}

// Looks at the lines that arrived since the last look, up to the first one
// that ends the search.  Lines after it are not looked at: they belong to
// what the front end does next.  A line that would only wait is dropped
// when it reaches into the reserve.
void scan(Listener &listener, SearchContext &search)
{
    int pos = scan_mark;
    while (!listener.stop_requested) {
        const void *nl = memchr(pending + pos, '\n', static_cast<size_t>(pending_len - pos));
        int end;
        if (nl)
            end = static_cast<int>(static_cast<const char *>(nl) - pending);
        else if (ended && pos < pending_len)
            end = pending_len;
        else
            break;
        const int next = nl ? end + 1 : end;
        switch (classify(listener, pos, end)) {
        case KEEP:
            if (next <= LISTENING_LIMIT) {
                pos = next;
                break;
            }
            remove_bytes(pos, next);
            if (!dropped_while_listening && listener.mode == LISTEN_UCI) {
                printf("info string input buffer full: commands sent during the search are dropped\n");
                fflush(stdout);
            }
            dropped_while_listening = true;
            break;
        case ANSWER_READY:
            printf("readyok\n");
            fflush(stdout);
            remove_bytes(pos, next);
            break;
        case STOP_AND_REMOVE:
            remove_bytes(pos, next);
            listener.stop_requested = true;
            break;
        case STOP_AND_KEEP:
            pos = next;
            listener.stop_requested = true;
            break;
        case PONDER_HIT:
            remove_bytes(pos, next);
            hit_ponder(listener, search);
            break;
        case PRINT_STATUS:
            remove_bytes(pos, next);
            print_status(search);
            break;
        case XBOARD_REPLY:
            // The reply on the board is the GUI's move now: the search is
            // the engine's own, under the budget of its clock.
            remove_bytes(pos, next);
            if (listener.ponder_clock_cs >= 0) {
                // As "time" sets the budget of a move.
                listener.ponderhit_time_limit_ms =
                    xboard_time_budget_ms(listener.ponder_clock_cs, listener.ponder_increment_ms);
                listener.ponderhit_depth_limit = TIMED_SEARCH_DEPTH;
            }
            listener.mode = LISTEN_XBOARD_MOVE;
            hit_ponder(listener, search);
            break;
        }
    }
    scan_mark = pos;
}

}  // namespace

void attach_input(Listener &listener, FILE *stream, InputListener mode)
{
    input_stream = stream;
    input_fd = stream ? fileno(stream) : -1;
    listener.mode = mode;
    ended = stream == nullptr;
    pending_len = 0;
    scan_mark = 0;
    discarding = false;
    listener.stop_requested = false;
    listener.move_now_requested = false;
}

void add_read_ahead(const char *text, int length)
{
    const int room = INPUT_BUFFER_SIZE - pending_len;
    const int n = length < room ? length : room;
    memcpy(pending + pending_len, text, static_cast<size_t>(n));
    pending_len += n;
}

void begin_search_input(Listener &listener)
{
    listener.stop_requested = false;
    listener.move_now_requested = false;
    dropped_while_listening = false;
    scan_mark = 0;
}

bool poll_input(Listener &listener, SearchContext &search)
{
    scan(listener, search);
    for (int reads = 0; !listener.stop_requested && reads < READS_PER_CHECK && fill(listener, false, true); reads++)
        scan(listener, search);
    return listener.stop_requested || (ended && listener.stop_at_input_end) || search.node_count >= listener.node_limit;
}

void wait_for_stop(Listener &listener, SearchContext &search)
{
    for (;;) {
        scan(listener, search);
        if (listener.stop_requested || ended || !listener.answer_on_stop_only)
            return;
        if (!fill(listener, true, true))
            return;
    }
}

bool read_input_line(const Listener &listener, char *line, bool *line_end)
{
    for (;;) {
        const void *nl = memchr(pending, '\n', static_cast<size_t>(pending_len));
        if (nl || (ended && pending_len > 0)) {
            const int end = nl ? static_cast<int>(static_cast<const char *>(nl) - pending) : pending_len;
            memcpy(line, pending, static_cast<size_t>(end));
            line[end] = '\0';
            const int used = nl ? end + 1 : end;
            remove_bytes(0, used);
            scan_mark = scan_mark > used ? scan_mark - used : 0;
            if (line_end)
                *line_end = nl != nullptr;
            return true;
        }
        if (ended)
            return false;
        fill(listener, true, false);
    }
}

int heard_line_count()
{
    int count = 0;
    for (int i = 0; i < scan_mark; i++)
        count += pending[i] == '\n';
    // A last line without a line end.
    if (ended && scan_mark == pending_len && scan_mark > 0 && pending[scan_mark - 1] != '\n')
        count++;
    return count;
}

bool input_at_end() { return ended; }

bool input_exhausted() { return ended && pending_len == 0; }
