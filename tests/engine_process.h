// The built vexa binary as a child process, for every test that runs the
// engine as a person or a GUI would: it runs in a fresh temporary folder
// (with a book.txt only when the test gives one), standard input, output and
// error on pipes.  A test either writes a whole session at once
// (run_session) or talks to the engine step by step (send,
// next_line_matching) to time its commands against the engine's.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace engine_test {

inline long long now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Whole-line patterns: '*' stands for any text, '#' for one or more
// digits, "[a-h]" or "[78]" for one character of the class; every other
// character stands for itself.
inline bool line_matches(const char *pattern, const char *text)
{
    switch (*pattern) {
    case '\0': return *text == '\0';
    case '*':
        for (const char *t = text;; t++) {
            if (line_matches(pattern + 1, t))
                return true;
            if (!*t)
                return false;
        }
    case '#':
        if (*text < '0' || *text > '9')
            return false;
        while (text[1] >= '0' && text[1] <= '9')
            text++;
        return line_matches(pattern + 1, text + 1);
    case '[': {
        const char *p = pattern + 1;
        bool in = false;
        for (; *p && *p != ']'; p++) {
            if (p[1] == '-' && p[2] && p[2] != ']') {
                in = in || (*text >= p[0] && *text <= p[2]);
                p += 2;
            } else {
                in = in || *text == *p;
            }
        }
        return *text && in && *p == ']' && line_matches(p + 1, text + 1);
    }
    default: return *pattern == *text && line_matches(pattern + 1, text + 1);
    }
}

inline bool line_matches(const std::string &pattern, const std::string &text)
{
    return line_matches(pattern.c_str(), text.c_str());
}

// What the engine's folder holds: nothing, an opening book, or a directory
// named book.txt (which the engine must treat as no book).
enum class Book { none, file, directory };

struct EngineOptions {
    Book book = Book::none;
    std::string book_text;
    std::vector<std::string> args;  // the command line after the program name
    // Further files: a name in the engine's folder, and what it holds.
    std::vector<std::pair<std::string, std::string>> files;
    // Files of the engine's folder read back after the run (SessionResult::collected).
    std::vector<std::string> collect;
};

// What a finished engine left: its exit, everything it wrote, and the lines
// of its output.
struct SessionResult {
    int exit_status;  // -1 when it was killed for running too long
    int signal;       // the signal that ended it, or 0
    long long elapsed_ms;
    std::string output;
    std::string errors;
    std::vector<std::string> lines;      // after "uciok" (all lines without a handshake)
    std::vector<std::string> collected;  // the files of EngineOptions::collect ("" when missing)
};

// Options with a book.txt of this text, or none for nullptr.
inline EngineOptions with_book(const char *book_text)
{
    EngineOptions options;
    if (book_text) {
        options.book = Book::file;
        options.book_text = book_text;
    }
    return options;
}

// The same options with the classic search named on the command line: UCI
// starts with the modern search otherwise.  For the sessions that pin the
// classic search's figures.
inline EngineOptions classic_search(EngineOptions options = {})
{
    options.args.insert(options.args.begin(), {"--search", "classic"});
    return options;
}
inline EngineOptions classic_search(const char *book_text) { return classic_search(with_book(book_text)); }

class EngineProcess {
public:
    // A book.txt of this text, or none for nullptr.
    explicit EngineProcess(const char *book_text) : EngineProcess(with_book(book_text)) {}

    explicit EngineProcess(const EngineOptions &options = {})
    {
        ::signal(SIGPIPE, SIG_IGN);
        char dir_template[] = "/tmp/vexa_uci_test.XXXXXX";
        const char *dir = mkdtemp(dir_template);
        if (!dir) {
            ADD_FAILURE() << "mkdtemp: " << strerror(errno);
            return;
        }
        folder_ = dir;
        book_ = options.book;
        collect_ = options.collect;
        if (book_ == Book::file) {
            FILE *book = fopen((folder_ + "/book.txt").c_str(), "w");
            if (!book || fputs(options.book_text.c_str(), book) < 0 || fclose(book) != 0) {
                ADD_FAILURE() << "cannot write " << folder_ << "/book.txt";
                return;
            }
        } else if (book_ == Book::directory && mkdir((folder_ + "/book.txt").c_str(), 0700) != 0) {
            ADD_FAILURE() << "mkdir: " << strerror(errno);
            return;
        }
        for (const auto &[name, text] : options.files) {
            FILE *file = fopen((folder_ + "/" + name).c_str(), "w");
            if (!file || fputs(text.c_str(), file) < 0 || fclose(file) != 0) {
                ADD_FAILURE() << "cannot write " << folder_ << "/" << name;
                return;
            }
        }
        std::vector<char *> argv = {const_cast<char *>(VEXA_BINARY)};
        for (const std::string &a : options.args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        int in[2], out[2], err[2];
        if (pipe(in) || pipe(out) || pipe(err)) {
            ADD_FAILURE() << "pipe: " << strerror(errno);
            return;
        }
        started_ms_ = now_ms();
        pid_ = fork();
        if (pid_ == 0) {
            // The engine must not outlive a test run that is killed.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                close(fd);
            if (chdir(folder_.c_str()) == 0)
                execv(VEXA_BINARY, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        to_engine_ = in[1];
        from_engine_ = out[0];
        errors_ = err[0];
        fcntl(to_engine_, F_SETFL, O_NONBLOCK);
    }

    ~EngineProcess()
    {
        close_input();
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {from_engine_, errors_})
            if (fd >= 0)
                close(fd);
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    EngineProcess(const EngineProcess &) = delete;
    EngineProcess &operator=(const EngineProcess &) = delete;

    // Queues text for the engine's standard input; it is written as the
    // engine reads it, while its output is collected.
    void send(const std::string &text)
    {
        unsent_ += text;
        pump(0);
    }

    void close_input()
    {
        if (to_engine_ >= 0 && unsent_.empty()) {
            close(to_engine_);
            to_engine_ = -1;
        } else if (to_engine_ >= 0) {
            close_after_sending_ = true;
            pump(0);
        }
    }

    // Waits up to timeout_ms for the next complete output line (after the
    // last one looked at) that matches the pattern; the lines before it are
    // passed over.  False when none came in time or the output ended.
    bool next_line_matching(const std::string &pattern, int timeout_ms, std::string *line = nullptr)
    {
        const long long deadline = now_ms() + timeout_ms;
        for (;;) {
            size_t nl;
            while ((nl = out_.find('\n', read_pos_)) != std::string::npos) {
                const std::string l = out_.substr(read_pos_, nl - read_pos_);
                read_pos_ = nl + 1;
                if (line_matches(pattern, l)) {
                    if (line)
                        *line = l;
                    return true;
                }
            }
            const long long left = deadline - now_ms();
            if (left <= 0 || (eof_out_ && out_.find('\n', read_pos_) == std::string::npos))
                return false;
            pump(static_cast<int>(left > 50 ? 50 : left));
        }
    }

    // Waits for the process to end (closing its input first when asked);
    // the exit status, or -1 when it did not end in time (it is killed).
    int wait_exit(int timeout_ms)
    {
        const long long deadline = now_ms() + timeout_ms;
        while (!exited_) {
            int status;
            const pid_t r = pid_ > 0 ? waitpid(pid_, &status, WNOHANG) : -1;
            if (pid_ > 0 && r == pid_) {
                exited_ = true;
                elapsed_ms_ = now_ms() - started_ms_;
                signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + signal_;
                break;
            }
            if (pid_ <= 0 || now_ms() >= deadline) {
                if (pid_ > 0) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, nullptr, 0);
                }
                exited_ = true;
                timed_out_ = pid_ > 0;
                return -1;
            }
            // Once both outputs have ended there is nothing to wait on but
            // the exit itself.
            if (!pump(20))
                usleep(200);
        }
        while (!eof_out_ || !eof_err_)
            if (!pump(200))
                break;
        return exit_status_;
    }

    // Everything the engine wrote so far.
    const std::string &output() const { return out_; }
    const std::string &errors() const { return err_; }
    // After wait_exit: everything in one.
    SessionResult result() const
    {
        std::vector<std::string> collected;
        for (const std::string &name : collect_) {
            std::ifstream in(folder_ + "/" + name, std::ios::binary);
            collected.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return {timed_out_ ? -1 : exit_status_, signal_, elapsed_ms_, out_, err_, lines_after_handshake(), collected};
    }
    // After wait_exit: the signal that ended the engine (0 for none), whether
    // it was killed for running out of time, and how long it ran.
    int signal() const { return signal_; }
    bool timed_out() const { return timed_out_; }
    long long elapsed_ms() const { return elapsed_ms_; }

    // The output lines (complete ones) from the first line equal to "uciok"
    // on, or all lines when there is none.
    std::vector<std::string> lines_after_handshake() const
    {
        std::vector<std::string> lines;
        size_t start = 0, nl;
        bool seen = out_.find("\nuciok\n") == std::string::npos;
        while ((nl = out_.find('\n', start)) != std::string::npos) {
            const std::string l = out_.substr(start, nl - start);
            start = nl + 1;
            if (seen)
                lines.push_back(l);
            else if (l == "uciok")
                seen = true;
        }
        return lines;
    }

private:
    // One round of writing and reading, waiting up to timeout_ms for
    // something to happen.  False when nothing is left to wait for.
    bool pump(int timeout_ms)
    {
        pollfd fds[3];
        int n = 0;
        int out_i = -1, err_i = -1, in_i = -1;
        if (!eof_out_) {
            out_i = n;
            fds[n++] = {from_engine_, POLLIN, 0};
        }
        if (!eof_err_) {
            err_i = n;
            fds[n++] = {errors_, POLLIN, 0};
        }
        if (to_engine_ >= 0 && !unsent_.empty()) {
            in_i = n;
            fds[n++] = {to_engine_, POLLOUT, 0};
        }
        if (n == 0)
            return false;
        if (poll(fds, static_cast<nfds_t>(n), timeout_ms) <= 0)
            return true;
        char buffer[65536];
        if (out_i >= 0 && fds[out_i].revents) {
            const ssize_t r = read(from_engine_, buffer, sizeof buffer);
            if (r > 0)
                out_.append(buffer, static_cast<size_t>(r));
            else
                eof_out_ = true;
        }
        if (err_i >= 0 && fds[err_i].revents) {
            const ssize_t r = read(errors_, buffer, sizeof buffer);
            if (r > 0)
                err_.append(buffer, static_cast<size_t>(r));
            else
                eof_err_ = true;
        }
        if (in_i >= 0 && fds[in_i].revents) {
            const ssize_t w = write(to_engine_, unsent_.data(), unsent_.size());
            if (w > 0)
                unsent_.erase(0, static_cast<size_t>(w));
            else if (w < 0 && errno != EAGAIN)
                unsent_.clear();
        }
        if (close_after_sending_ && unsent_.empty() && to_engine_ >= 0) {
            close(to_engine_);
            to_engine_ = -1;
        }
        return true;
    }

    std::string folder_;
    Book book_ = Book::none;
    std::vector<std::string> collect_;
    pid_t pid_ = -1;
    long long started_ms_ = 0, elapsed_ms_ = -1;
    int signal_ = 0;
    bool timed_out_ = false;
    int to_engine_ = -1, from_engine_ = -1, errors_ = -1;
    bool eof_out_ = false, eof_err_ = false, exited_ = false, close_after_sending_ = false;
    int exit_status_ = -1;
    std::string unsent_, out_, err_;
    size_t read_pos_ = 0;
};

// The "go" lines of the text that end by themselves: those with a readable
// depth, node, move time or clock budget, and neither "infinite" nor
// "ponder".
inline int count_finite_go_lines(const std::string &text)
{
    int n = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        std::vector<std::string> words;
        for (size_t p = start; p < nl;) {
            while (p < nl && (text[p] == ' ' || text[p] == '\t'))
                p++;
            size_t e = p;
            while (e < nl && text[e] != ' ' && text[e] != '\t')
                e++;
            if (e > p)
                words.push_back(text.substr(p, e - p));
            p = e;
        }
        bool bounded = false, open = false;
        for (size_t k = 0; k < words.size(); k++) {
            const std::string &w = words[k];
            open = open || w == "infinite" || w == "ponder";
            if ((w == "depth" || w == "nodes" || w == "movetime" || w == "wtime" || w == "btime") &&
                k + 1 < words.size() && !words[k + 1].empty() &&
                words[k + 1].find_first_not_of("-+0123456789") == std::string::npos)
                bounded = true;
        }
        n += !words.empty() && words[0] == "go" && bounded && !open;
        start = nl + 1;
    }
    return n;
}

// Writes the whole input and collects everything until the engine exits
// (killed after timeout_ms).  The end of the input ends a UCI search, so a
// UCI session (one that begins with "uci") keeps its input open until every
// search that ends by itself has its bestmove, or the engine has ended;
// then it is closed.
inline SessionResult run_session(const std::string &input, const EngineOptions &options = {}, int timeout_ms = 120000)
{
    EngineProcess engine(options);
    engine.send(input);
    if (input.compare(0, 4, "uci\n") == 0) {
        const long long deadline = now_ms() + timeout_ms;
        for (int answered = 0, asked = count_finite_go_lines(input); answered < asked && now_ms() < deadline;
             answered++)
            if (!engine.next_line_matching("bestmove *", static_cast<int>(deadline - now_ms())))
                break;
    }
    engine.close_input();
    engine.wait_exit(timeout_ms);
    return engine.result();
}

// The same with a book.txt of this text, or none for nullptr.
inline SessionResult run_session(const std::string &input, const char *book_text, int timeout_ms = 20000)
{
    return run_session(input, with_book(book_text), timeout_ms);
}

// The session ended by itself with status 0 and wrote nothing on standard
// error.
inline ::testing::AssertionResult ran_cleanly(const SessionResult &run)
{
    if (run.exit_status == -1)
        return ::testing::AssertionFailure() << "killed after running for too long";
    if (run.signal != 0)
        return ::testing::AssertionFailure()
               << "killed by signal " << run.signal << " after " << run.elapsed_ms << " ms";
    if (run.exit_status != 0)
        return ::testing::AssertionFailure() << "exit status " << run.exit_status;
    if (!run.errors.empty())
        return ::testing::AssertionFailure() << "standard error: " << run.errors;
    return ::testing::AssertionSuccess();
}

// The "info depth" lines of a UCI output with the two clock-dependent fields
// (time, nps: the last before the line) taken out, and the bestmove lines:
// what must be equal between two runs of the same search.
inline std::vector<std::string> search_lines(const std::vector<std::string> &lines)
{
    std::vector<std::string> kept;
    for (std::string l : lines) {
        if (l.rfind("info depth ", 0) != 0 && l.rfind("bestmove ", 0) != 0)
            continue;
        const size_t time = l.find(" time "), pv = l.find(" pv");
        if (time != std::string::npos)
            l.erase(time, (pv == std::string::npos ? l.size() : pv) - time);
        kept.push_back(l);
    }
    return kept;
}

// The patterns must match output lines in this order (other lines may come
// between them); no line may match a forbidden pattern.
inline void expect_lines_in_order(const std::vector<std::string> &lines, const std::vector<std::string> &patterns,
                                  const std::vector<std::string> &forbidden, const std::string &name)
{
    size_t next = 0;
    for (const std::string &l : lines) {
        if (next < patterns.size() && line_matches(patterns[next], l))
            next++;
        for (const std::string &f : forbidden)
            EXPECT_FALSE(line_matches(f, l)) << name << ": unexpected line: " << l;
    }
    EXPECT_EQ(next, patterns.size()) << name << ": no line matching " << (next < patterns.size() ? patterns[next] : "")
                                     << " (in order) in:\n"
                                     << [&] {
                                            std::string all;
                                            for (const std::string &l : lines)
                                                all += l + "\n";
                                            return all;
                                        }();
}

inline int count_prefix(const std::vector<std::string> &lines, const char *prefix)
{
    int n = 0;
    for (const std::string &l : lines)
        n += l.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace engine_test
