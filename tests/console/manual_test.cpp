// The manual page against the engine it describes: every option of
// `vexa --help`, every UCI option and every XBoard feature the modern
// search adds must be named in dist/vexa.6.in, so that a new setting
// cannot ship undocumented.
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "transcript.h"

namespace {

// Replaces every `from` in text by `to`.
void replace_all(std::string &text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The manual's text with the escapes that would hide a name taken out:
// "\-" is a minus, "\fB" and the like switch fonts, "\&" is nothing.
std::string manual_text()
{
    std::ifstream in(std::string(VEXA_SOURCE_DIR) + "/dist/vexa.6.in");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    replace_all(text, "\\-", "-");
    for (const char *font : {"\\fB", "\\fI", "\\fR", "\\fP", "\\&"})
        replace_all(text, font, "");
    return text;
}

// The words that follow `before` up to the first character `ends` holds
// (or to the end of the line), at every place `before` appears.
std::set<std::string> names_after(const std::string &text, const std::string &before, const std::string &ends)
{
    std::set<std::string> names;
    for (size_t at = text.find(before); at != std::string::npos; at = text.find(before, at + 1)) {
        const size_t from = at + before.size();
        const size_t to = text.find_first_of(ends + "\n", from);
        if (to != std::string::npos && to > from)
            names.insert(text.substr(from, to - from));
    }
    return names;
}

engine_test::SessionResult run(const std::string &input, std::vector<std::string> args)
{
    engine_test::EngineOptions options;
    options.args = std::move(args);
    return engine_test::run_session(input, options);
}

TEST(Manual, NamesEveryFlagUciOptionAndXboardFeature)
{
    const std::string manual = manual_text();
    ASSERT_GT(manual.size(), 1000u) << "dist/vexa.6.in not read";

    // 1. The command line's options as --help lists them.
    const engine_test::SessionResult help = run("", {"--help"});
    ASSERT_EQ(help.exit_status, 0);
    std::set<std::string> flags;
    for (const std::string &flag : names_after(help.output, " --", " =,.;:)]\"'"))
        flags.insert("--" + flag);
    EXPECT_GE(flags.size(), 7u) << help.output;
    for (const std::string &flag : flags)
        EXPECT_NE(manual.find(flag), std::string::npos) << "the manual does not name " << flag;

    // 2. Every UCI option, by its whole name.
    const engine_test::SessionResult uci = run("uci\nquit\n", {});
    std::set<std::string> options;
    std::istringstream lines(uci.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("option name ", 0) == 0 && line.find(" type ") != std::string::npos)
            options.insert(line.substr(12, line.find(" type ") - 12));
    EXPECT_GE(options.size(), 9u) << uci.output;
    for (const std::string &option : options)
        EXPECT_NE(manual.find(option), std::string::npos) << "the manual does not name the UCI option " << option;

    // 3. The XBoard features the modern search adds to the classic list.
    const std::set<std::string> classic = names_after(run("xboard\nprotover 2\nquit\n", {}).output, "feature ", "=");
    const std::set<std::string> modern =
        names_after(run("xboard\nprotover 2\nquit\n", {"--search", "modern"}).output, "feature ", "=");
    EXPECT_GE(classic.size(), 10u);
    for (const std::string &feature : modern) {
        if (classic.count(feature))
            continue;
        EXPECT_NE(manual.find(feature + "="), std::string::npos)
            << "the manual does not name the XBoard feature " << feature;
    }
}

}  // namespace
