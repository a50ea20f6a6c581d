// The bytes as the input of UCI mode, through a pipe, as the engine gets
// them from a GUI.
//
// The UCI loop reads its descriptor with read(2) and, during a search,
// polls it at the clock checks.  To reach that path the input is not handed
// over at once: a writer thread puts it into the pipe one line at a time,
// each line only once the engine has taken everything before it, so that
// the lines after a "go" mostly arrive while the search runs.  When the
// input is used up the writer closes the pipe, which also ends a search or
// a wait that only "stop" would end.
//
// What the engine writes goes to a memory file; after the session the
// position must be consistent and the output must hold no more "bestmove"
// lines than the input has "go" lines, and no more "readyok" lines than it
// has "isready" lines.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <thread>
#include <vector>

#include "book/book.h"
#include "frontend/console.h"
#include "frontend/input.h"
#include "frontend/interrupt.h"
#include "frontend/uci.h"
#include "fuzz_support.h"

namespace {

// An input of many searches would run into the fuzzer's time-out without
// anything being wrong, so the writer stops handing out lines, and closes
// the pipe, once the session has run this long; the engine then finishes
// the command it has.  A command that never ends still trips the time-out.
constexpr int SESSION_BUDGET_MS = 2000;

FILE *output_file;

// How many lines of the text have this first word.
int lines_starting_with(const std::string &text, const char *word)
{
    const size_t len = strlen(word);
    int n = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        size_t p = start;
        while (p < nl && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\f' || text[p] == '\v'))
            p++;
        // The word may end in a blank, the line end or a NUL (where the
        // engine's copy of the line ends): count generously, never less.
        if (nl - p >= len && !text.compare(p, len, word) && (nl - p == len || strchr(" \t\r\f\v", text[p + len])))
            n++;
        start = nl + 1;
    }
    return n;
}

// The bytes waiting in the pipe.
int unread_bytes(int fd)
{
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

// Writes the input line by line, each once the pipe is empty.  Gives up
// when the engine has stopped reading or the session's time is up.
void write_lines(int fd, const std::vector<char> &bytes, const std::atomic<bool> &engine_done)
{
    const auto start = std::chrono::steady_clock::now();
    const auto over_budget = [&] {
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(SESSION_BUDGET_MS);
    };
    size_t at = 0;
    while (at < bytes.size() && !engine_done && !over_budget()) {
        while (unread_bytes(fd) > 0 && !engine_done)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        size_t end = at;
        while (end < bytes.size() && bytes[end] != '\n')
            end++;
        if (end < bytes.size())
            end++;
        while (at < end && !engine_done) {
            const ssize_t w = write(fd, bytes.data() + at, end - at);
            if (w < 0 && errno != EINTR && errno != EAGAIN)
                return;
            if (w > 0)
                at += static_cast<size_t>(w);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    signal(SIGPIPE, SIG_IGN);
    enter_scratch_folder("uci");
    // Every search stops after 3 plies or 20 ms.
    bound_commands(3, 20, 2);
    start_fuzzed_modern_search();
    const int fd = memfd_create("uci-output", 0);
    output_file = fd >= 0 ? fdopen(fd, "w+") : nullptr;
    FUZZ_CHECK(output_file != nullptr, "memfd_create");
    stdout = output_file;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<char> bytes(data, data + size);
    const std::string text(bytes.begin(), bytes.end());

    rewind(output_file);
    FUZZ_CHECK(ftruncate(fileno(output_file), 0) == 0, "ftruncate");

    int fds[2];
    FUZZ_CHECK(pipe(fds) == 0, "pipe");
    FILE *input = fdopen(fds[0], "r");
    FUZZ_CHECK(input != nullptr, "fdopen");
    setvbuf(input, nullptr, _IONBF, 0);

    close_book_file(engine.book);
    // UCI starts with the modern search, as without "--search";
    // "setoption name Search" switches.
    reset_fuzzed_modern_search(false);
    start_up();
    set_command_input(input);
    std::atomic<bool> engine_done{false};
    std::thread writer([&] {
        write_lines(fds[1], bytes, engine_done);
        close(fds[1]);
    });
    run_uci_mode();
    engine_done = true;
    writer.join();
    fclose(input);
    set_command_input(stdin);
    check_position("at the end of the session");
    close_book_file(engine.book);

    fflush(output_file);
    const long length = ftell(output_file);
    std::string out(static_cast<size_t>(length > 0 ? length : 0), '\0');
    rewind(output_file);
    FUZZ_CHECK(fread(out.data(), 1, out.size(), output_file) == out.size(), "reading the output back");
    const int gos = lines_starting_with(text, "go"), bestmoves = lines_starting_with(out, "bestmove");
    FUZZ_CHECK(bestmoves <= gos, "%d bestmove lines for %d go lines", bestmoves, gos);
    const int readies = lines_starting_with(text, "isready"), readyoks = lines_starting_with(out, "readyok");
    FUZZ_CHECK(readyoks <= readies, "%d readyok lines for %d isready lines", readyoks, readies);
    return 0;
}
