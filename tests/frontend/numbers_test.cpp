// The one reader of numbers in commands, and what each front end makes of
// the same text: the console reads it from its stream, XBoard as many
// digits as follow, UCI only a number that fills its word.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_process.h"
#include "frontend/input.h"
#include "frontend/numbers.h"

namespace {

constexpr long long CAP = NUMBER_CAP;

// How one reading of a text turns out: a number or none, its value and the
// characters it took (blanks before it included).
struct Reading {
    bool ok;
    long long value;
    int length;
};
constexpr Reading NONE = {false, 0, 0};

struct NumberCase {
    std::string text;
    Reading prefix;  // NUMBER_PREFIX: the console's and XBoard's rule
    Reading word;    // NUMBER_WORD: UCI's rule
    // The console, reading the text followed by " next" from its stream
    // with perft's range [-1000, 1000]: the value, and the word it reads
    // next (what the number left in the stream).
    bool console_ok;
    int console_value;
    const char *console_next;
};

const std::string ZEROS(200, '0');

const std::vector<NumberCase> &number_cases()
{
    static const std::vector<NumberCase> cases = {
        // Nothing there.
        {"", NONE, NONE, false, 0, "next"},
        {"   ", NONE, NONE, false, 0, "next"},
        {"x12", NONE, NONE, false, 0, "x12"},
        // Blanks before the number, any kind of them (a line end too).
        {"7", {true, 7, 1}, {true, 7, 1}, true, 7, "next"},
        {"  42", {true, 42, 4}, {true, 42, 4}, true, 42, "next"},
        {"\t\n 9", {true, 9, 4}, {true, 9, 4}, true, 9, "next"},
        // Signs: one, right before the digits.
        {"+2", {true, 2, 2}, {true, 2, 2}, true, 2, "next"},
        {"-3", {true, -3, 2}, {true, -3, 2}, true, -3, "next"},
        {"-0", {true, 0, 2}, {true, 0, 2}, true, 0, "next"},
        {"00002", {true, 2, 5}, {true, 2, 5}, true, 2, "next"},
        // A sign without digits is no number; the console has read the sign.
        {"-", NONE, NONE, false, 0, "next"},
        {"-x", NONE, NONE, false, 0, "x"},
        {"- 5", NONE, NONE, false, 0, "5"},
        {"+-5", NONE, NONE, false, 0, "-5"},
        // What follows the digits: the prefix ends there, the word must end.
        {"2x", {true, 2, 1}, NONE, true, 2, "x"},
        {"2 x", {true, 2, 1}, {true, 2, 1}, true, 2, "x"},
        {"1.5", {true, 1, 1}, NONE, true, 1, ".5"},
        {"3-1", {true, 3, 1}, NONE, true, 3, "-1"},
        // Large numbers: exact up to the cap, the cap beyond it; the console
        // clamps to its range.
        {"2147483648", {true, 2147483648LL, 10}, {true, 2147483648LL, 10}, true, 1000, "next"},
        {"-2147483649", {true, -2147483649LL, 11}, {true, -2147483649LL, 11}, true, -1000, "next"},
        {"999999999999999", {true, CAP - 1, 15}, {true, CAP - 1, 15}, true, 1000, "next"},
        {"1000000000000000", {true, CAP, 16}, {true, CAP, 16}, true, 1000, "next"},
        {"1000000000000001", {true, CAP, 16}, {true, CAP, 16}, true, 1000, "next"},
        {"99999999999999999999999", {true, CAP, 23}, {true, CAP, 23}, true, 1000, "next"},
        {"-99999999999999999999999", {true, -CAP, 24}, {true, -CAP, 24}, true, -1000, "next"},
        {ZEROS + "1", {true, 1, 201}, {true, 1, 201}, true, 1, "next"},
    };
    return cases;
}

Reading read_text(const std::string &text, NumberEnd end)
{
    long long value = 0;
    const int length = parse_number(text.c_str(), end, value);
    return {length > 0, value, length};
}

void expect_reading(const Reading &got, const Reading &expected, const std::string &what)
{
    EXPECT_EQ(got.ok, expected.ok) << what;
    if (got.ok && expected.ok) {
        EXPECT_EQ(got.value, expected.value) << what;
        EXPECT_EQ(got.length, expected.length) << what;
    }
}

TEST(Numbers, PrefixAndWholeWordReadings)
{
    for (const NumberCase &c : number_cases()) {
        expect_reading(read_text(c.text, NUMBER_PREFIX), c.prefix, "prefix of [" + c.text + "]");
        expect_reading(read_text(c.text, NUMBER_WORD), c.word, "word of [" + c.text + "]");
    }
}

// A failed reading leaves the caller's value alone.
TEST(Numbers, NoNumberLeavesTheValue)
{
    long long value = 77;
    EXPECT_EQ(parse_number("2x", NUMBER_WORD, value), 0);
    EXPECT_EQ(parse_number("-", NUMBER_PREFIX, value), 0);
    EXPECT_EQ(value, 77);
}

TEST(Numbers, Clamping)
{
    EXPECT_EQ(clamp_number(5, -3, 9), 5);
    EXPECT_EQ(clamp_number(-4, -3, 9), -3);
    EXPECT_EQ(clamp_number(10, -3, 9), 9);
    EXPECT_EQ(clamp_number(CAP, INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ(clamp_number(-CAP, INT_MIN, INT_MAX), INT_MIN);
}

// The console's stream reader: the same numbers, and the character that
// ends one (or shows there is none) left for the next word.
TEST(Numbers, ConsoleStream)
{
    for (const NumberCase &c : number_cases()) {
        std::string input = c.text + " next";
        FILE *stream = fmemopen(input.data(), input.size(), "r");
        ASSERT_NE(stream, nullptr);
        set_command_input(stream);
        int value = 12345;
        const bool ok = read_number(value, -1000, 1000);
        char word[COMMAND_WORD_SIZE] = "";
        const bool more = read_word(word);
        set_command_input(stdin);
        fclose(stream);
        EXPECT_EQ(ok, c.console_ok) << "[" << c.text << "]";
        EXPECT_EQ(value, ok ? c.console_value : 12345) << "[" << c.text << "]";
        EXPECT_TRUE(more) << "[" << c.text << "]";
        EXPECT_STREQ(word, c.console_next) << "[" << c.text << "]";
    }
}

// XBoard's "ping N" answers with N as XBoard reads it (clamped to an int),
// and says nothing when there is no number.
TEST(Numbers, XBoardPing)
{
    std::string input = "xboard\n";
    std::vector<std::string> expected;
    for (const NumberCase &c : number_cases()) {
        if (c.text.find('\n') != std::string::npos)
            continue;
        input += "ping " + c.text + "\nping -424242\n";
        if (c.prefix.ok)
            expected.push_back("pong " + std::to_string(clamp_number(c.prefix.value, INT_MIN, INT_MAX)));
        expected.push_back("pong -424242");
    }
    input += "quit\n";
    const engine_test::SessionResult run = engine_test::run_session(input);
    ASSERT_TRUE(engine_test::ran_cleanly(run));
    std::vector<std::string> pongs;
    for (const std::string &l : run.lines)
        if (l.rfind("pong ", 0) == 0)
            pongs.push_back(l);
    EXPECT_EQ(pongs, expected);
}

// UCI's "go depth N" takes N only when it fills its word: a search bounded
// by nodes goes as deep as the depth read (clamped to 1..96) allows, or as
// the nodes allow when no depth was read.
TEST(Numbers, UciGoDepth)
{
    std::vector<const NumberCase *> probes;
    std::string input = "uci\nposition startpos\ngo nodes 3000\n";
    for (const NumberCase &c : number_cases()) {
        if (c.text.find('\n') != std::string::npos)
            continue;
        probes.push_back(&c);
        input += "go nodes 3000 depth " + c.text + "\n";
    }
    const engine_test::SessionResult run = engine_test::run_session(input, engine_test::classic_search());
    ASSERT_TRUE(engine_test::ran_cleanly(run));
    // The deepest depth of each search, in order.
    std::vector<int> depths;
    int deepest = 0;
    for (const std::string &l : run.lines) {
        if (l.rfind("info depth ", 0) == 0)
            deepest = std::stoi(l.substr(11));
        if (l.rfind("bestmove ", 0) == 0) {
            depths.push_back(deepest);
            deepest = 0;
        }
    }
    ASSERT_EQ(depths.size(), probes.size() + 1) << run.output;
    const int by_nodes = depths[0];
    ASSERT_GT(by_nodes, 2) << "the probes need a node budget deeper than their small depths";
    for (size_t k = 0; k < probes.size(); k++) {
        const Reading &word = probes[k]->word;
        const int depth = word.ok ? clamp_number(word.value, 1, 96) : 96;
        EXPECT_EQ(depths[k + 1], depth < by_nodes ? depth : by_nodes) << "go depth [" << probes[k]->text << "]";
    }
}

}  // namespace
