// Whole sessions of the console and the XBoard driver compared as
// transcripts: the engine run by engine_process.h, the figures that vary
// from run to run masked, the console's fixed texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine_process.h"

namespace e2e {

using engine_test::Book;

// Small matchers for the figures of a line (std::regex is avoided: with the
// sanitizer build it draws false uninitialised-use warnings from GCC).

// Digits only (at least one); with `sign`, a leading '-' is allowed.
inline bool is_number(const std::string &text, bool sign = false)
{
    size_t i = sign && !text.empty() && text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); i++)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// A coordinate move as the engine writes it: e2e4, e7e8q.
inline bool is_move(const std::string &text)
{
    if (text.size() != 4 && text.size() != 5)
        return false;
    for (int k = 0; k < 4; k++) {
        const char c = text[k];
        if (k % 2 == 0 ? (c < 'a' || c > 'h') : (c < '1' || c > '8'))
            return false;
    }
    return text.size() == 4 || std::string("nbrq").find(text[4]) != std::string::npos;
}

// Splits at single blanks: "a b  c" gives "a", "b", "", "c".
inline std::vector<std::string> split_blanks(const std::string &line)
{
    std::vector<std::string> fields;
    size_t pos = 0;
    for (;;) {
        const size_t blank = line.find(' ', pos);
        fields.push_back(line.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos));
        if (blank == std::string::npos)
            return fields;
        pos = blank + 1;
    }
}

// "<prefix><digits><suffix>" exactly.
inline bool is_figure_line(const std::string &line, const std::string &prefix, const std::string &suffix)
{
    return line.size() > prefix.size() + suffix.size() && line.compare(0, prefix.size(), prefix) == 0 &&
           line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           is_number(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
}

// Replaces the figures that differ from run to run with '#': the timings
// of perft and the benchmark ("Time: N ms", "Best time: N ms"), the
// benchmark's speed line and the centiseconds field of XBoard "post" lines
// ("depth score centiseconds nodes moves...").  Everything else is kept.
inline std::string mask_line(const std::string &line)
{
    for (const char *prefix : {"Time: ", "Best time: "})
        if (is_figure_line(line, prefix, " ms"))
            return std::string(prefix) + "# ms";

    const std::string speed = "Nodes per second: ";
    if (line.compare(0, speed.size(), speed) == 0) {
        const std::vector<std::string> f = split_blanks(line.substr(speed.size()));
        if (f.size() == 3 && is_number(f[0]) && f[1] == "(Score:" && f[2].size() >= 6 && f[2].back() == ')') {
            const std::string score = f[2].substr(0, f[2].size() - 1);
            const size_t point = score.find('.');
            if (point != std::string::npos && point + 4 == score.size() && is_number(score.substr(0, point)) &&
                is_number(score.substr(point + 1)))
                return speed + "# (Score: #)";
        }
    }

    std::vector<std::string> f = split_blanks(line);
    if (f.size() >= 4 && is_number(f[0], true) && is_number(f[1], true) && is_number(f[2]) && is_number(f[3])) {
        bool moves = true;
        for (size_t k = 4; k < f.size(); k++)
            moves = moves && is_move(f[k]);
        if (moves) {
            f[2] = "#";
            std::string masked = f[0];
            for (size_t k = 1; k < f.size(); k++)
                masked += " " + f[k];
            return masked;
        }
    }
    return line;
}

inline std::string mask_varying(const std::string &text)
{
    std::string result;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const bool has_end = end != std::string::npos;
        if (!has_end)
            end = text.size();
        result += mask_line(text.substr(pos, end - pos));
        if (has_end)
            result += '\n';
        pos = end + 1;
    }
    return result;
}

// The console's start-up text and prompt.
inline const std::string BANNER = "\n"
                                  "Brundell's Wendmoor (VEXA)\n"
                                  "version 1.81d, 5/7/10\n"
                                  "(fen and null move capabilities - Ostrey 3/5/05)\n"
                                  "(setboard and analysis capabilities - Quillon 5/7/10)\n"
                                  "Free software: play it, read it, change it.\n"
                                  "\n"
                                  "\"help\" displays a list of commands.\n"
                                  "\n";
inline const std::string NO_BOOK = "Opening book missing.\n";
inline const std::string PROMPT = "\nvexa> ";
// Everything up to the first prompt when the folder has no book.
inline const std::string START = BANNER + NO_BOOK + PROMPT;
// After "xboard" at the first prompt: the driver's blank line.
inline const std::string XBOARD_START = START + "\n";

inline const std::string START_FEN_TEXT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// One scripted session: its input and the whole expected output (masked).
struct Session {
    Session(const char *name_, std::string input_, std::string expected_, Book book_ = Book::none,
            std::string book_text_ = {})
        : name(name_), input(std::move(input_)), expected(std::move(expected_)), book(book_),
          book_text(std::move(book_text_))
    {}
    const char *name;
    std::string input;
    std::string expected;
    Book book;
    std::string book_text;
};

inline void PrintTo(const Session &session, std::ostream *os) { *os << session.name; }

// Names parameterised tests after their sessions.
struct SessionName {
    std::string operator()(const ::testing::TestParamInfo<Session> &info) const { return info.param.name; }
};

// Runs the session and compares the whole (masked) output.
inline void check_session(const Session &session)
{
    engine_test::EngineOptions options;
    options.book = session.book;
    options.book_text = session.book_text;
    const engine_test::SessionResult run = engine_test::run_session(session.input, options);
    ASSERT_TRUE(engine_test::ran_cleanly(run));
    EXPECT_EQ(mask_varying(run.output), session.expected);
}

}  // namespace e2e
