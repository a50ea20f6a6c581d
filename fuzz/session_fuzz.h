// One console session per input: the bytes are the standard input of a
// freshly started engine.  Shared by the console and XBoard targets, which
// differ in the text put before the input and in how the modern search is
// chosen: by the console's "search modern", by the first byte for XBoard.
//
// The input is handed out one line per read of the stream, so that the
// position is checked each time the engine comes back for more input, that
// is between its commands, not only at the end of the session.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <vector>

#include "book/book.h"
#include "frontend/console.h"
#include "frontend/input.h"
#include "fuzz_support.h"

// An input of many slow commands (a thousand bytes of "bench" lines takes
// half a minute under the sanitizers) would run into the fuzzer's time-out
// without anything being wrong, so a session ends early, at a command
// boundary, once it has run this long.  A command that never comes back for
// input still trips the time-out.
constexpr int SESSION_BUDGET_MS = 2000;

struct SessionInput {
    std::vector<char> bytes;
    size_t next = 0;
    std::chrono::steady_clock::time_point start;
};

// The full check is slow (every square's attack test against the plain
// scan), so it runs only when the position differs from the one checked
// last; most lines of a fuzzed session change nothing.
inline void check_position_if_changed()
{
    static PositionCopy last_checked;
    if (last_checked.matches())
        return;
    check_position("between commands");
    last_checked.take();
}

inline ssize_t read_session_line(void *cookie, char *buffer, size_t size)
{
    SessionInput &input = *static_cast<SessionInput *>(cookie);
    if (input.next > 0)
        check_position_if_changed();
    const auto elapsed = std::chrono::steady_clock::now() - input.start;
    if (std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() > SESSION_BUDGET_MS)
        return 0;
    size_t n = 0;
    while (n < size && input.next < input.bytes.size()) {
        const char c = input.bytes[input.next++];
        buffer[n++] = c;
        if (c == '\n')
            break;
    }
    return static_cast<ssize_t>(n);
}

inline void set_up_session_fuzzing(const char *name)
{
    silence_stdout();
    enter_scratch_folder(name);
    // sd, st, bench, analyze, hint and the engine's own moves all search at
    // most 3 plies or 20 ms; perft goes at most 2 plies deep.
    bound_commands(3, 20, 2);
    start_fuzzed_modern_search();
}

inline void run_session(const char *prefix, const uint8_t *data, size_t size)
{
    static SessionInput input;
    input.bytes.assign(prefix, prefix + strlen(prefix));
    input.bytes.insert(input.bytes.end(), data, data + size);
    input.next = 0;
    input.start = std::chrono::steady_clock::now();

    close_book_file(engine.book);
    start_up();
    check_position("after start_up");
    cookie_io_functions_t functions = {};
    functions.read = read_session_line;
    set_command_input(fopencookie(&input, "r", functions));
    FUZZ_CHECK(command_input() != nullptr, "fopencookie");
    run_console_loop();
    fclose(command_input());
    set_command_input(stdin);
    check_position("at the end of the session");
    close_book_file(engine.book);
}
