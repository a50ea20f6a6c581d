// The command line through the built binary: what each argument list
// prints, where, and with which exit status.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transcript.h"

namespace {

using engine_test::Book;
using engine_test::EngineOptions;
using engine_test::SessionResult;

const std::string &P = e2e::PROMPT;

struct CommandLineRun {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;  // in the engine's folder
    std::string book_txt;                                    // book.txt there, if not empty
    std::string input;
    int exit_status;
    std::string out;
    std::string err;
};

SessionResult run(const CommandLineRun &c)
{
    EngineOptions options;
    options.args = c.args;
    options.files = c.files;
    if (!c.book_txt.empty()) {
        options.book = Book::file;
        options.book_text = c.book_txt;
    }
    return engine_test::run_session(c.input, options);
}

// What --help prints on standard output, and a bad command line on standard error.
std::string help_text()
{
    EngineOptions options;
    options.args = {"--help"};
    const SessionResult r = engine_test::run_session("", options);
    EXPECT_TRUE(engine_test::ran_cleanly(r));
    return r.output;
}

TEST(CommandLine, ArgumentListsAndWhatTheyDo)
{
    const std::string usage = help_text();
    ASSERT_EQ(usage.rfind("Usage: vexa [OPTION]...\n", 0), 0u) << usage;
    EXPECT_NE(usage.find(VEXA_INSTALLED_BOOK), std::string::npos) << usage;

    const std::vector<std::pair<std::string, std::string>> mine = {{"mine.txt", "d2d4 d7d5\n"}};
    const CommandLineRun cases[] = {
        {"version", {"--version"}, {}, "", "", 0, "vexa " VEXA_VERSION "\n", ""},
        {"help_before_anything_else", {"--help", "--bogus"}, {}, "", "", 0, usage, ""},
        {"unknown_option", {"--bogus"}, {}, "", "quit\n", 2, "", "vexa: unknown option '--bogus'\n\n" + usage},
        {"missing_argument",
         {"--book"},
         {},
         "",
         "quit\n",
         2,
         "",
         "vexa: option '--book' needs an argument (FILE)\n\n" + usage},
        {"bad_hash",
         {"--hash", "0"},
         {},
         "",
         "quit\n",
         2,
         "",
         "vexa: option '--hash': N must be a number from 1 to 4096\n\n" + usage},
        {"bad_search",
         {"--threads=2", "--search", "fast"},
         {},
         "",
         "quit\n",
         2,
         "",
         "vexa: option '--search': KIND must be classic or modern\n\n" + usage},
        // The console starts with the search named.
        {"search_named_for_the_console",
         {"--search=modern", "--hash", "8", "--threads", "2"},
         {},
         "",
         "search\n",
         0,
         e2e::START + "search: modern\n" + P,
         ""},
        {"unexpected_argument", {"xboard"}, {}, "", "quit\n", 2, "", "vexa: unexpected argument 'xboard'\n\n" + usage},
        // A named book that cannot be read stops the engine before its banner.
        {"book_that_does_not_exist",
         {"--book", "/nonexistent"},
         {},
         "e2e4\n",
         "quit\n",
         2,
         "",
         "vexa: cannot read the opening book /nonexistent: No such file or directory\n"},
        {"book_that_is_a_directory",
         {"--book", "."},
         {},
         "e2e4\n",
         "quit\n",
         2,
         "",
         "vexa: cannot read the opening book .: Is a directory\n"},
        // The named book is played, not the current folder's book.txt.
        {"named_book_beats_book_txt",
         {"--book", "mine.txt"},
         mine,
         "e2e4\n",
         "on\n",
         0,
         e2e::BANNER + P + "Computer's move: d2d4\n" + P,
         ""},
        {"named_book_with_equals",
         {"--book=mine.txt"},
         mine,
         "",
         "on\n",
         0,
         e2e::BANNER + P + "Computer's move: d2d4\n" + P,
         ""},
        // No arguments: book.txt of the current folder, as always.
        {"no_arguments", {}, mine, "e2e4\n", "on\n", 0, e2e::BANNER + P + "Computer's move: e2e4\n" + P, ""},
    };
    for (const CommandLineRun &c : cases) {
        SCOPED_TRACE(c.name);
        const SessionResult r = run(c);
        ASSERT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_status, c.exit_status);
        EXPECT_EQ(r.output, c.out);
        EXPECT_EQ(r.errors, c.err);
    }
}

// Annotating a file into itself is refused before anything is written, with
// the status of a bad command line; the file is as it was.
TEST(CommandLine, AnnotateRefusesToWriteOverItsInput)
{
    const std::string game = "[Event \"x\"]\n\n1. e4 e5 *\n";
    for (const std::string out : {"g.pgn", "./g.pgn"}) {
        SCOPED_TRACE(out);
        EngineOptions options;
        options.args = {"--annotate", "g.pgn", out, "depth", "1"};
        options.files = {{"g.pgn", game}};
        options.collect = {"g.pgn"};
        const SessionResult r = engine_test::run_session("", options);
        ASSERT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(r.output, "Error (output is the input file): " + out + "\n");
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(r.collected, std::vector<std::string>{game});
    }
}

// --version tells the version the banner shows.
TEST(CommandLine, VersionMatchesTheBanner)
{
    EXPECT_NE(e2e::BANNER.find("version " VEXA_VERSION ", "), std::string::npos);
}

}  // namespace
