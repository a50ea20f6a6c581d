// The manual page against the engine it describes: every option of
// `vexa --help`, every UCI option and every XBoard feature the modern
// search adds must be named in dist/vexa.6.in, so that a new setting
// cannot ship undocumented.
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "transcript.h"

namespace {

// The manual's text with the escapes that would hide a name taken out:
// "\-" is a minus, "\fB" and the like switch fonts, "\&" is nothing.
std::string manual_text()
{
    std::ifstream in(std::string(VEXA_SOURCE_DIR) + "/dist/vexa.6.in");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\&)"), "");
    // Macro lines (".BR name ,") keep their words apart with blanks.
    text = std::regex_replace(text, std::regex(R"(\n\.[A-Z]+ )"), "\n");
    return text;
}

// Every match of the pattern's first group in the text.
std::set<std::string> names_in(const std::string &text, const std::string &pattern)
{
    std::set<std::string> names;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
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
    const std::set<std::string> flags = names_in(help.output, R"((--[a-z][a-z-]*))");
    EXPECT_GE(flags.size(), 8u) << help.output;
    for (const std::string &flag : flags)
        EXPECT_NE(manual.find(flag), std::string::npos) << "the manual does not name " << flag;

    // 2. Every UCI option, by its whole name.
    const engine_test::SessionResult uci = run("uci\nquit\n", {});
    const std::set<std::string> options = names_in(uci.output, R"(option name (.+?) type )");
    EXPECT_GE(options.size(), 9u) << uci.output;
    for (const std::string &option : options)
        EXPECT_NE(manual.find(option), std::string::npos) << "the manual does not name the UCI option " << option;

    // 3. The XBoard features the modern search adds to the classic list.
    const std::string features = R"(feature ([a-z]+)=)";
    const std::set<std::string> classic = names_in(run("xboard\nprotover 2\nquit\n", {}).output, features);
    const std::set<std::string> modern =
        names_in(run("xboard\nprotover 2\nquit\n", {"--search", "modern"}).output, features);
    EXPECT_GE(classic.size(), 10u);
    for (const std::string &feature : modern) {
        if (classic.count(feature))
            continue;
        EXPECT_NE(manual.find(feature + "="), std::string::npos)
            << "the manual does not name the XBoard feature " << feature;
    }
}

}  // namespace
