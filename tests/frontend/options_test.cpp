// The command line: argument lists and what they ask for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/game.h"
#include "frontend/options.h"
#include "position/types.h"
#include "search/modern/modern.h"

namespace {

// One row of the table below: an argument list and what parse_options must make of it. Rows are
// filled by position, so a new field belongs at the end with a default, because one put in the
// middle would shift the values of the rows already written. The defaults stand for "not given",
// and a row spells out its fields just as far as the last one it needs.
struct CommandLineCase {
    std::vector<const char *> args;  // after the program name
    OptionsAction action;
    // Null and empty differ here: "--book=" must give an empty string, while a list without --book
    // must leave a null pointer.
    const char *book_file;  // expected --book value, or nullptr
    // For a list that parses this is "" and not nullptr, since the loop compares the text in every
    // row and EXPECT_STREQ tells the two apart.
    const char *error;      // expected error text for OPTIONS_BAD
    // The search named ("classic", "modern", or nullptr for none), and the
    // modern search's settings given (0: none).
    const char *search = nullptr;
    // 0 can mark an absent --hash or --threads because both ranges start at 1, and a given 0 is an
    // error.
    int hash_mb = 0;
    int threads = 0;
    // A mask of PART_ bits joined with |. Names read before a bad one stay in it: "table,,pvs"
    // fails at the empty name and still leaves PART_TABLE.
    unsigned disabled_parts = 0;  // --without
    // Here 0 is a value the user may give, so "not given" has to be -1.
    int move_overhead_ms = -1;    // --move-overhead (-1: not given)
};

// Puts each argument in its own brackets, so that an empty one or one with blanks can be seen in a
// failure message: {"--book", "b.txt"} becomes "vexa [--book] [b.txt]", and {""} becomes "vexa
// []".
std::string shown(const std::vector<const char *> &args)
{
    std::string text = "vexa";
    for (const char *a : args)
        text += std::string(" [") + a + "]";
    return text;
}

TEST(ParseOptions, ArgumentListsAndTheirOutcomes)
{
    // Two rules run through the rows. A repeated option takes its last value: "--hash 4096 --hash
    // +32" gives 32. An error ends the reading but keeps what came before it: "--threads 2 --hash
    // x" is OPTIONS_BAD with threads still 2, so error rows also state the settings already read.
    const CommandLineCase cases[] = {
        {{}, OPTIONS_PLAY, nullptr, ""},
        {{"--book", "b.txt"}, OPTIONS_PLAY, "b.txt", ""},
        {{"--book=b.txt"}, OPTIONS_PLAY, "b.txt", ""},
        {{"--book="}, OPTIONS_PLAY, "", ""},
        {{"--book", "a.txt", "--book", "b.txt"}, OPTIONS_PLAY, "b.txt", ""},
        // A required argument is taken even when it looks like an option.
        {{"--book", "--help"}, OPTIONS_PLAY, "--help", ""},
        {{"--help"}, OPTIONS_HELP, nullptr, ""},
        {{"-h"}, OPTIONS_HELP, nullptr, ""},
        {{"--version"}, OPTIONS_VERSION, nullptr, ""},
        // --help and --version end the reading: what follows is not looked at.
        {{"--help", "--bogus"}, OPTIONS_HELP, nullptr, ""},
        {{"--version", "--help"}, OPTIONS_VERSION, nullptr, ""},
        {{"--book", "b.txt", "--version"}, OPTIONS_VERSION, "b.txt", ""},
        // Errors, and the first one counts.
        {{"--bogus"}, OPTIONS_BAD, nullptr, "unknown option '--bogus'"},
        {{"--bogus", "--help"}, OPTIONS_BAD, nullptr, "unknown option '--bogus'"},
        {{"-x"}, OPTIONS_BAD, nullptr, "unknown option '-x'"},
        {{"--Book", "b.txt"}, OPTIONS_BAD, nullptr, "unknown option '--Book'"},
        {{"--boo", "b.txt"}, OPTIONS_BAD, nullptr, "unknown option '--boo'"},
        {{"--bookx=b.txt"}, OPTIONS_BAD, nullptr, "unknown option '--bookx=b.txt'"},
        {{"-h=1"}, OPTIONS_BAD, nullptr, "unknown option '-h=1'"},
        {{"--book"}, OPTIONS_BAD, nullptr, "option '--book' needs an argument (FILE)"},
        {{"--book", "b.txt", "--book"}, OPTIONS_BAD, "b.txt", "option '--book' needs an argument (FILE)"},
        {{"--help=yes"}, OPTIONS_BAD, nullptr, "option '--help' takes no argument"},
        {{"--version="}, OPTIONS_BAD, nullptr, "option '--version' takes no argument"},
        {{"xboard"}, OPTIONS_BAD, nullptr, "unexpected argument 'xboard'"},
        {{"-"}, OPTIONS_BAD, nullptr, "unexpected argument '-'"},
        {{""}, OPTIONS_BAD, nullptr, "unexpected argument ''"},
        {{"--book", "b.txt", "extra"}, OPTIONS_BAD, "b.txt", "unexpected argument 'extra'"},
        // --annotate: two files, then up to three words of side and budget.
        {{"--annotate", "in.pgn", "out.pgn"}, OPTIONS_ANNOTATE, nullptr, ""},
        {{"--annotate", "a", "b", "black", "depth", "3", "--book", "b.txt"}, OPTIONS_ANNOTATE, "b.txt", ""},
        {{"--annotate", "a"}, OPTIONS_BAD, nullptr, "option '--annotate' needs an argument (IN OUT [SIDE] [BUDGET])"},
        {{"--annotate", "a", "b", "2x"},
         OPTIONS_BAD,
         nullptr,
         "option '--annotate': after IN and OUT come white or black, then seconds or depth N"},
        {{"--annotate", "a", "b", "1", "2", "3", "4"},
         OPTIONS_BAD,
         nullptr,
         "option '--annotate': after IN and OUT come white or black, then seconds or depth N"},
        // The search and the modern search's settings.
        {{"--search", "classic"}, OPTIONS_PLAY, nullptr, "", "classic"},
        {{"--search=modern"}, OPTIONS_PLAY, nullptr, "", "modern"},
        {{"--search", "modern", "--search", "classic"}, OPTIONS_PLAY, nullptr, "", "classic"},
        {{"--hash", "64", "--threads=8"}, OPTIONS_PLAY, nullptr, "", nullptr, 64, 8},
        {{"--hash=1", "--threads", "64", "--search", "modern", "--book", "b.txt"},
         OPTIONS_PLAY,
         "b.txt",
         "",
         "modern",
         1,
         64},
        {{"--hash", "4096", "--hash", "+32"}, OPTIONS_PLAY, nullptr, "", nullptr, 32},
        {{"--search", "Modern"}, OPTIONS_BAD, nullptr, "option '--search': KIND must be classic or modern"},
        {{"--search="}, OPTIONS_BAD, nullptr, "option '--search': KIND must be classic or modern"},
        {{"--search"}, OPTIONS_BAD, nullptr, "option '--search' needs an argument (KIND)"},
        {{"--hash", "0"}, OPTIONS_BAD, nullptr, "option '--hash': N must be a number from 1 to 4096"},
        {{"--hash", "4097"}, OPTIONS_BAD, nullptr, "option '--hash': N must be a number from 1 to 4096"},
        {{"--hash=16MB"}, OPTIONS_BAD, nullptr, "option '--hash': N must be a number from 1 to 4096"},
        {{"--hash", "-16"}, OPTIONS_BAD, nullptr, "option '--hash': N must be a number from 1 to 4096"},
        {{"--hash"}, OPTIONS_BAD, nullptr, "option '--hash' needs an argument (N)"},
        {{"--threads", "0"}, OPTIONS_BAD, nullptr, "option '--threads': N must be a number from 1 to 64"},
        {{"--threads", "65"}, OPTIONS_BAD, nullptr, "option '--threads': N must be a number from 1 to 64"},
        {{"--threads=two"}, OPTIONS_BAD, nullptr, "option '--threads': N must be a number from 1 to 64"},
        {{"--threads", "2", "--hash", "x"},
         OPTIONS_BAD,
         nullptr,
         "option '--hash': N must be a number from 1 to 4096",
         nullptr,
         0,
         2},
        {{"--without", "nullmove,table"}, OPTIONS_PLAY, nullptr, "", nullptr, 0, 0, PART_NULL_MOVE | PART_TABLE},
        {{"--without=softtime"}, OPTIONS_PLAY, nullptr, "", nullptr, 0, 0, PART_SOFT_TIME},
        {{"--without", "null"},
         OPTIONS_BAD,
         nullptr,
         "option '--without': PARTS must be names of parts of the modern search, separated by commas"},
        {{"--move-overhead", "0"}, OPTIONS_PLAY, nullptr, "", nullptr, 0, 0, 0, 0},
        {{"--move-overhead=250", "--move-overhead", "5000"}, OPTIONS_PLAY, nullptr, "", nullptr, 0, 0, 0, 5000},
        {{"--move-overhead", "5001"},
         OPTIONS_BAD,
         nullptr,
         "option '--move-overhead': MS must be a number from 0 to 5000"},
        {{"--move-overhead", "-1"},
         OPTIONS_BAD,
         nullptr,
         "option '--move-overhead': MS must be a number from 0 to 5000"},
        {{"--without", "table,,pvs"},
         OPTIONS_BAD,
         nullptr,
         "option '--without': PARTS must be names of parts of the modern search, separated by commas",
         nullptr,
         0,
         0,
         PART_TABLE},
    };
    for (const CommandLineCase &c : cases) {
        // The program name takes the first place, as in main. No null pointer closes the list, so
        // the count alone tells the parser where it ends; rows such as a lone "--book" depend on
        // that.
        std::vector<const char *> argv = {"vexa"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Options o = parse_options(static_cast<int>(argv.size()), argv.data());
        // Adds the argument list to the message of any check that fails from here to the end of
        // this pass. The checks are EXPECT and not ASSERT, so one bad row shows all its
        // differences and the rows after it still run.
        SCOPED_TRACE(shown(c.args));
        EXPECT_EQ(o.action, c.action);
        if (c.book_file)
            EXPECT_STREQ(o.book_file, c.book_file);
        else
            EXPECT_EQ(o.book_file, nullptr);
        EXPECT_STREQ(o.error, c.error);
        EXPECT_EQ(o.search_named, c.search != nullptr);
        // Without --search the kind in o.search is not compared; search_named being false is all
        // that such a row asks for.
        if (c.search) {
            EXPECT_STREQ(search_name(o.search), c.search);
        }
        EXPECT_EQ(o.hash_mb, c.hash_mb);
        EXPECT_EQ(o.threads, c.threads);
        EXPECT_EQ(o.disabled_parts, c.disabled_parts);
        EXPECT_EQ(o.move_overhead_ms, c.move_overhead_ms);
    }
}

TEST(ParseOptions, AnnotateKeepsItsFilesAndBudget)
{
    const char *argv[] = {"vexa", "--annotate", "in.pgn", "out.pgn", "white", "0.5"};
    // The 6 is the number of elements in argv and has to change with it.
    const Options o = parse_options(6, argv);
    // Stops here on a wrong action, with the parser's own error text, as the fields below mean
    // something only for --annotate.
    ASSERT_EQ(o.action, OPTIONS_ANNOTATE) << o.error;
    EXPECT_STREQ(o.annotate_in, "in.pgn");
    EXPECT_STREQ(o.annotate_out, "out.pgn");
    // The budget is given in seconds and kept in milliseconds: "0.5" becomes 500. A budget in time
    // leaves the depth at 0.
    EXPECT_EQ(o.annotate_budget.time_ms, 500);
    EXPECT_EQ(o.annotate_budget.depth, 0);
    EXPECT_EQ(o.annotate_budget.side, WHITE);
}

// The help lists every option the parser knows, and the parser knows every
// option the help lists.
TEST(ParseOptions, HelpListsWhatTheParserAccepts)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    print_usage(out);
    // Closing the stream flushes it and brings text and size up to date, so it must come before
    // they are read. The buffer then belongs to the caller, who copies it and frees it.
    fclose(out);
    const std::string help(text, size);
    free(text);

    // These entries are written by hand, with their placeholders. The loop further down sees just
    // what the help prints, so an option dropped from the help is noticed only if it is named
    // here.
    for (const char *name :
         {"--book FILE", "--search KIND", "--hash N", "--threads N", "--move-overhead MS", "-h, --help", "--version"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    size_t at = 0;
    int listed = 0;
    // An entry starts on a new line after two blanks. Deeper indented lines match too, and then
    // the search for "--" may run on to a later entry, which does no harm beyond checking it
    // twice.
    while ((at = help.find("\n  ", at)) != std::string::npos) {
        // Steps over the newline and the two blanks, so that the next find moves on instead of
        // matching the same place again.
        at += 3;
        // Looks for the long name: "-h, --help" gives "--help", and "--book FILE" is cut at the
        // blank to "--book". Some "--" must follow each indented line, or dash is npos and substr
        // throws.
        const size_t dash = help.find("--", at);
        const size_t end = help.find_first_of(" \n", dash);
        const std::string name = help.substr(dash, end - dash);
        // The extra "x" serves options that need an argument.
        const char *argv[] = {"vexa", name.c_str(), "x"};
        const Options o = parse_options(3, argv);
        // Other errors are accepted: "--hash x" is out of range, yet it shows that the parser
        // knows --hash.
        EXPECT_EQ(std::string(o.error).find("unknown option"), std::string::npos) << name;
        listed++;
    }
    // Keeps the test from passing on a help text in which the loop found nothing to check.
    EXPECT_GE(listed, 3);

    // Where the book is looked for, with the installed book's path.
    EXPECT_NE(help.find("book.txt in the current folder"), std::string::npos);
    // A null path must end the test here, because the search in the help text below reads it as a
    // string.
    ASSERT_NE(engine.book.installed_path, nullptr);
    EXPECT_NE(help.find(engine.book.installed_path), std::string::npos);
    ASSERT_NE(engine.book.path_from_binary, nullptr);
    EXPECT_NE(help.find(std::string(engine.book.path_from_binary) + " from the folder that holds this program"),
              std::string::npos);
}

}  // namespace
