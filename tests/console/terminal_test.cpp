// The console at a terminal: a person's lines are edited (cursor keys,
// history) when standard input and output are both terminals, and the
// protocol drivers read the terminal plainly.  With either end not a
// terminal the engine prints exactly what it prints through pipes.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "transcript.h"

namespace {

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string AFTER_E2E4_FEN = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
const std::string UP = "\x1b[A", LEFT = "\x1b[D";
// Generous: the machine may be loaded.
constexpr int WAIT_MS = 30000;

int count_of(const std::string &text, const std::string &part)
{
    int n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size()))
        n++;
    return n;
}

// The engine with a pseudo-terminal for standard input, standard output or
// both; the other end is a pipe (input) or a file (output).
struct TerminalRun {
    pid_t pid = -1;
    int master = -1;   // the terminal as the person sees it
    int pipe_in = -1;  // standard input when it is no terminal
    bool input_on_terminal = false;
    bool output_on_terminal = false;
    std::string root;   // temporary folder: the engine's folder and its output file
    std::string shown;  // what the terminal showed so far
};

// raw_output: the terminal passes the engine's bytes through unchanged (no
// line-end translation), so that they can be compared with a pipe's.
bool start(TerminalRun &run, bool input_on_terminal, bool output_on_terminal, bool raw_output = false)
{
    run.input_on_terminal = input_on_terminal;
    run.output_on_terminal = output_on_terminal;
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexa-tty-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return false;
    run.root = pattern;
    if (mkdir((run.root + "/run").c_str(), 0700) != 0)
        return false;

    int slave = -1;
    if (openpty(&run.master, &slave, nullptr, nullptr, nullptr) != 0)
        return false;
    if (raw_output) {
        termios mode{};
        tcgetattr(slave, &mode);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(slave, TCSANOW, &mode);
    }
    int pipe_fds[2] = {-1, -1};
    if (!input_on_terminal && pipe(pipe_fds) != 0)
        return false;
    const std::string out_path = run.root + "/stdout.txt";

    run.pid = fork();
    if (run.pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        const int in_fd = input_on_terminal ? slave : pipe_fds[0];
        const int out_fd = output_on_terminal ? slave : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(slave, 2) < 0 ||
            chdir((run.root + "/run").c_str()) != 0)
            _exit(126);
        for (int fd = 3; fd < 256; fd++)
            close(fd);
        setenv("TERM", "xterm", 1);
        alarm(120);
        execl(VEXA_BINARY, VEXA_BINARY, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(slave);
    if (!input_on_terminal) {
        close(pipe_fds[0]);
        run.pipe_in = pipe_fds[1];
    }
    return run.pid > 0;
}

// Reads what the terminal shows for up to ms milliseconds; false once the
// engine has closed it.
bool read_terminal(TerminalRun &run, int ms)
{
    pollfd p{run.master, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0)
        return true;
    char buffer[4096];
    const ssize_t n = read(run.master, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    run.shown.append(buffer, static_cast<size_t>(n));
    return true;
}

// Waits until the terminal has shown `text` `count` times in all.
::testing::AssertionResult shows(TerminalRun &run, const std::string &text, int count = 1)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (count_of(run.shown, text) < count) {
        if (std::chrono::steady_clock::now() > deadline || !read_terminal(run, 100))
            return ::testing::AssertionFailure()
                   << "waited for " << count << " times \"" << text << "\"; the terminal showed: " << run.shown;
    }
    return ::testing::AssertionSuccess();
}

void type(TerminalRun &run, const std::string &keys)
{
    const int fd = run.input_on_terminal ? run.master : run.pipe_in;
    ASSERT_EQ(write(fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// Ends the input (the pipe's end, or the session's own "quit"), reads the
// terminal until the engine has closed it, and returns the engine's exit
// status (-1 when it was killed).  What it wrote to its output file, if
// any, goes to `file_output`.
int finish(TerminalRun &run, std::string *file_output = nullptr)
{
    if (run.pipe_in >= 0)
        close(run.pipe_in);
    while (read_terminal(run, 100)) {
    }
    int status = 0;
    waitpid(run.pid, &status, 0);
    if (file_output)
        *file_output = read_file(run.root + "/stdout.txt");
    close(run.master);
    std::error_code ignored;
    std::filesystem::remove_all(run.root, ignored);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tests of the line editor need it built in; a build without libedit
// reads the terminal plainly (TerminalPlain below).
#define SKIP_WITHOUT_LINE_EDITING()                                                                                    \
    do {                                                                                                               \
        if (!VEXA_LINE_EDITING)                                                                                        \
            GTEST_SKIP() << "built without line editing (libedit missing or switched off)";                            \
    } while (0)

}  // namespace

// Left arrow twice and two more characters turn "e4" into "e2e4".
TEST(TerminalEditing, CursorKeysEditTheLine)
{
    SKIP_WITHOUT_LINE_EDITING();
    TerminalRun run;
    ASSERT_TRUE(start(run, true, true));
    ASSERT_TRUE(shows(run, "vexa> "));
    type(run, "e4" + LEFT + LEFT + "e2\r");
    ASSERT_TRUE(shows(run, "vexa> ", 2));
    type(run, "fen\r");
    ASSERT_TRUE(shows(run, AFTER_E2E4_FEN));
    type(run, "quit\r");
    EXPECT_EQ(finish(run), 0);
    EXPECT_EQ(count_of(run.shown, "Illegal move."), 0) << run.shown;
    EXPECT_EQ(count_of(run.shown, "Error"), 0) << run.shown;
}

// The history: after "sd 1", "on" and "undo", Up twice brings back "on",
// and the engine searches one ply again.
TEST(TerminalEditing, HistoryBringsBackAnEarlierLine)
{
    SKIP_WITHOUT_LINE_EDITING();
    TerminalRun run;
    ASSERT_TRUE(start(run, true, true));
    ASSERT_TRUE(shows(run, "vexa> "));
    type(run, "sd 1\r");
    ASSERT_TRUE(shows(run, "vexa> ", 2));
    type(run, "on\r");
    ASSERT_TRUE(shows(run, "Computer's move: d2d4"));
    ASSERT_TRUE(shows(run, "vexa> ", 3));
    type(run, "undo\r");
    ASSERT_TRUE(shows(run, "vexa> ", 4));
    type(run, UP + UP + "\r");
    ASSERT_TRUE(shows(run, "Computer's move: d2d4", 2));
    ASSERT_TRUE(shows(run, "vexa> ", 5));
    type(run, "quit\r");
    EXPECT_EQ(finish(run), 0);
    // One ply each time: the depth-1 line twice, never a second ply.
    EXPECT_EQ(count_of(run.shown, "  1         21     48  d2d4"), 2) << run.shown;
    EXPECT_EQ(count_of(run.shown, "d2d4 d7d5"), 0) << run.shown;
}

// After "xboard" the terminal is read as it is: an Up arrow reaches the
// driver as its bytes instead of repeating the last line.
TEST(TerminalEditing, XboardReadsTheTerminalPlainly)
{
    SKIP_WITHOUT_LINE_EDITING();
    TerminalRun run;
    ASSERT_TRUE(start(run, true, true));
    ASSERT_TRUE(shows(run, "vexa> "));
    type(run, "xboard\r");
    type(run, "ping 1\n");
    ASSERT_TRUE(shows(run, "pong 1"));
    type(run, UP + "\n");
    ASSERT_TRUE(shows(run, "Error (unknown command): " + UP));
    type(run, "ping 2\nquit\n");
    EXPECT_EQ(finish(run), 0);
    EXPECT_EQ(count_of(run.shown, "pong 1"), 1) << run.shown;
    EXPECT_EQ(count_of(run.shown, "pong 2"), 1) << run.shown;
}

// What follows "xboard" or "uci" on the edited line is the driver's first
// input, as it is through a pipe.
TEST(TerminalEditing, RestOfTheLineGoesToTheDriver)
{
    SKIP_WITHOUT_LINE_EDITING();
    for (const bool uci : {false, true}) {
        const std::string line = uci ? "uci isready" : "xboard ping 3";
        const std::string answer = uci ? "readyok" : "pong 3";
        const engine_test::SessionResult piped = engine_test::run_session(line + "\nquit\n");
        ASSERT_TRUE(engine_test::ran_cleanly(piped));
        ASSERT_EQ(count_of(piped.output, answer), 1) << piped.output;

        TerminalRun run;
        ASSERT_TRUE(start(run, true, true));
        ASSERT_TRUE(shows(run, "vexa> "));
        type(run, line + "\r");
        ASSERT_TRUE(shows(run, answer));
        type(run, "quit\n");
        EXPECT_EQ(finish(run), 0);
    }
}

// Built without line editing, a person at a terminal types plain lines: the
// terminal's own line mode, and the same replies.
TEST(TerminalPlain, WithoutLineEditingTheTerminalReadsPlainLines)
{
    if (VEXA_LINE_EDITING)
        GTEST_SKIP() << "built with line editing (TerminalEditing tests it)";
    TerminalRun run;
    ASSERT_TRUE(start(run, true, true));
    ASSERT_TRUE(shows(run, "vexa> "));
    type(run, "e2e4\r");
    ASSERT_TRUE(shows(run, "vexa> ", 2));
    type(run, "fen\r");
    ASSERT_TRUE(shows(run, AFTER_E2E4_FEN));
    type(run, "quit\r");
    EXPECT_EQ(finish(run), 0);
    EXPECT_EQ(count_of(run.shown, "Error"), 0) << run.shown;
}

// With only one end on a terminal nothing is edited: the bytes written are
// those of the same session through pipes, prompts and all.
TEST(TerminalOrPipe, OneEndOnATerminalGivesThePipedBytes)
{
    const std::string session =
        "sd 2\ne2e4\non\nfen\nbogus e7e5\nsb 8/8/8/8/8/2k5/8/2rK4 w - - 0 1\nd1c1\nsd\n3\nhelp\nquit\n";
    const engine_test::SessionResult piped = engine_test::run_session(session);
    ASSERT_TRUE(engine_test::ran_cleanly(piped));
    ASSERT_NE(piped.output.find("Computer's move: "), std::string::npos) << piped.output;

    {
        // Typed at a terminal, written to a file.
        TerminalRun run;
        ASSERT_TRUE(start(run, true, false));
        type(run, session);
        std::string out;
        EXPECT_EQ(finish(run, &out), 0);
        EXPECT_EQ(out, piped.output);
    }
    {
        // Read from a pipe, shown on a terminal.
        TerminalRun run;
        ASSERT_TRUE(start(run, false, true, true));
        type(run, session);
        EXPECT_EQ(finish(run), 0);
        EXPECT_EQ(run.shown, piped.output);
    }
}
