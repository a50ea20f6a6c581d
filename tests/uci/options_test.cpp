// The options of the two searches: what "uci" lists, what "setoption" makes
// of them, and the classic search chosen again giving its old figures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "address_space.h"
#include "engine_process.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/uci.h"
#include "search/modern/modern.h"
#include "signatures.h"
#include "support.h"

using engine_test::count_prefix;
using engine_test::EngineOptions;
using engine_test::run_session;
using engine_test::search_lines;
using engine_test::SessionResult;

namespace {

// The "option" lines a session printed.
std::vector<std::string> option_lines(const std::string &output)
{
    std::vector<std::string> lines;
    size_t start = 0, nl;
    while ((nl = output.find('\n', start)) != std::string::npos) {
        const std::string l = output.substr(start, nl - start);
        if (l.rfind("option ", 0) == 0)
            lines.push_back(l);
        start = nl + 1;
    }
    return lines;
}

// Runs the UCI driver in this process on the input and returns what it
// printed.
std::string run_uci(const std::string &input)
{
    FILE *in = fmemopen(const_cast<char *>(input.data()), input.size(), "r");
    EXPECT_NE(in, nullptr);
    if (!in)
        return "";
    FILE *const previous = command_input();
    set_command_input(in);
    const std::string out = printed_by(run_uci_mode);
    set_command_input(previous);
    fclose(in);
    return out;
}

bool same_settings(const ModernSettings &a, const ModernSettings &b)
{
    return a.hash_mb == b.hash_mb && a.threads == b.threads && a.multipv == b.multipv &&
           a.limit_strength == b.limit_strength && a.elo == b.elo;
}

std::string shown(const ModernSettings &s)
{
    return "hash " + std::to_string(s.hash_mb) + " threads " + std::to_string(s.threads) + " multipv " +
           std::to_string(s.multipv) + " limit " + (s.limit_strength ? "true" : "false") + " elo " +
           std::to_string(s.elo);
}

}  // namespace

// The defaults shown are those the session starts with: the command line's
// search and settings, or the modern search with the default settings.
TEST(UciOptions, ListedWithTheStartingChoice)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> expected;  // after OwnBook and Ponder
    };
    const Case cases[] = {
        {{},
         {"option name Search type combo default modern var classic var modern",
          "option name Hash type spin default 16 min 1 max 4096",
          "option name Threads type spin default 1 min 1 max 64",
          "option name MultiPV type spin default 1 min 1 max 64", "option name Clear Hash type button",
          "option name Move Overhead type spin default 100 min 0 max 5000",
          "option name UCI_LimitStrength type check default false",
          "option name UCI_Elo type spin default 2600 min 1000 max 2600",
          "option name UCI_Chess960 type check default false", "option name UCI_ShowWDL type check default false",
          "option name EvalFile type string default <embedded>",
          "option name Evaluation type combo default network var network var hand-written"}},
        {{"--search", "classic", "--hash=64", "--threads", "3", "--move-overhead", "40", "--evaluation", "network",
          "--eval-file", VEXA_SOURCE_DIR "/src/eval/network/vexa-2.nnue"},
         {"option name Search type combo default classic var classic var modern",
          "option name Hash type spin default 64 min 1 max 4096",
          "option name Threads type spin default 3 min 1 max 64",
          "option name MultiPV type spin default 1 min 1 max 64", "option name Clear Hash type button",
          "option name Move Overhead type spin default 40 min 0 max 5000",
          "option name UCI_LimitStrength type check default false",
          "option name UCI_Elo type spin default 2600 min 1000 max 2600",
          "option name UCI_Chess960 type check default false", "option name UCI_ShowWDL type check default false",
          "option name EvalFile type string default " VEXA_SOURCE_DIR "/src/eval/network/vexa-2.nnue",
          "option name Evaluation type combo default network var network var hand-written"}},
        {{"--search=modern", "--evaluation=hand-written"},
         {"option name Search type combo default modern var classic var modern",
          "option name Hash type spin default 16 min 1 max 4096",
          "option name Threads type spin default 1 min 1 max 64",
          "option name MultiPV type spin default 1 min 1 max 64", "option name Clear Hash type button",
          "option name Move Overhead type spin default 100 min 0 max 5000",
          "option name UCI_LimitStrength type check default false",
          "option name UCI_Elo type spin default 2600 min 1000 max 2600",
          "option name UCI_Chess960 type check default false", "option name UCI_ShowWDL type check default false",
          "option name EvalFile type string default <embedded>",
          "option name Evaluation type combo default hand-written var network var hand-written"}},
    };
    for (const Case &c : cases) {
        EngineOptions options;
        options.args = c.args;
        const SessionResult r = run_session("uci\nquit\n", options);
        EXPECT_TRUE(engine_test::ran_cleanly(r));
        std::vector<std::string> expected = {"option name OwnBook type check default true",
                                             "option name BookFile type string default <empty>",
                                             "option name Ponder type check default false"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(option_lines(r.output), expected) << r.output;
    }
}

// setoption of each option of the modern search, read back from the
// search's settings: numbers out of range clamped, a value an option does
// not take refused with an info string and nothing changed, names in any
// case and with any blanks between their words.
TEST(UciOptions, SetoptionReachesTheModernSearch)
{
    ASSERT_TRUE(start_modern_search(ModernSettings{}));
    struct Case {
        const char *input;
        ModernSettings expected;
        SearchKind search;
        const char *reply;  // an "info string" line printed, or nullptr for none
        // An "info string" line printed before it (a Hash above the
        // largest table says so), or nullptr for none.
        const char *before_reply = nullptr;
    };
    const ModernSettings d;
    auto with = [&d](auto change) {
        ModernSettings s = d;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"", d, SEARCH_MODERN, nullptr},
        {"setoption name Hash value 64", with([](ModernSettings &s) { s.hash_mb = 64; }), SEARCH_MODERN, nullptr},
        {"setoption name hash value 0", with([](ModernSettings &s) { s.hash_mb = MODERN_MIN_HASH_MB; }), SEARCH_MODERN,
         nullptr},
        // Clamped to the largest table, and said so; which the address
        // space given to this case cannot hold (see below): the largest
        // half that fits is kept, and the answer names both.
        {"setoption name HASH value 99999999999999999999", with([](ModernSettings &s) { s.hash_mb = 256; }),
         SEARCH_MODERN, "info string Hash 4096 MB could not be had; using 256 MB",
         "info string Hash 99999999999999999999 MB is above the largest table: using 4096 MB"},
        {"setoption name Hash value 64x", d, SEARCH_MODERN, "info string bad value 64x for option Hash"},
        {"setoption name Hash", d, SEARCH_MODERN, "info string option Hash needs a value"},
        {"setoption name Threads value 4", with([](ModernSettings &s) { s.threads = 4; }), SEARCH_MODERN, nullptr},
        {"setoption name threads value -3", d, SEARCH_MODERN, nullptr},
        {"setoption name Threads value 1000", with([](ModernSettings &s) { s.threads = MODERN_MAX_THREADS; }),
         SEARCH_MODERN, nullptr},
        {"setoption name MultiPV value 3", with([](ModernSettings &s) { s.multipv = 3; }), SEARCH_MODERN, nullptr},
        {"setoption name multipv value many", d, SEARCH_MODERN, "info string bad value many for option MultiPV"},
        {"setoption name UCI_LimitStrength value true", with([](ModernSettings &s) { s.limit_strength = true; }),
         SEARCH_MODERN, nullptr},
        {"setoption name uci_limitstrength value TRUE\nsetoption name UCI_LimitStrength value false", d, SEARCH_MODERN,
         nullptr},
        {"setoption name UCI_LimitStrength value yes", d, SEARCH_MODERN,
         "info string bad value yes for option UCI_LimitStrength"},
        {"setoption name UCI_Elo value 1500", with([](ModernSettings &s) { s.elo = 1500; }), SEARCH_MODERN, nullptr},
        {"setoption name UCI_Elo value 10", with([](ModernSettings &s) { s.elo = MODERN_MIN_ELO; }), SEARCH_MODERN,
         nullptr},
        // The button takes no value and changes no setting.
        {"setoption name Hash value 32\nsetoption name Clear Hash", with([](ModernSettings &s) { s.hash_mb = 32; }),
         SEARCH_MODERN, nullptr},
        {"setoption name   clear    HASH  ", d, SEARCH_MODERN, nullptr},
        {"setoption name Search value classic", d, SEARCH_CLASSIC, nullptr},
        {"setoption name search value CLASSIC\nsetoption name Search value Modern", d, SEARCH_MODERN, nullptr},
        {"setoption name Search value classical", d, SEARCH_MODERN,
         "info string bad value classical for option Search"},
        {"setoption name Search", d, SEARCH_MODERN, "info string option Search needs a value"},
        // The settings stay for the classic search too; it just does not
        // use them.
        {"setoption name Search value classic\nsetoption name Threads value 2",
         with([](ModernSettings &s) { s.threads = 2; }), SEARCH_CLASSIC, nullptr},
    };
    for (const Case &c : cases) {
        // Each case from a new search, its table not yet made.
        destroy_modern_search(engine.modern);
        engine.modern = create_modern_search(ModernSettings{});
        ASSERT_NE(engine.modern, nullptr);
        // With the address space held to what the process uses and 300 MB
        // more, the maximum and its halves down to 512 MB fail at once, and
        // 256 MB (which the old table, freed first, leaves room for) is had.
        const bool near_maximum = strstr(c.input, "9999999999") != nullptr;
        // The sanitizers reserve address space of their own and stop the
        // program when an allocation fails: the release build checks this row.
        if (near_maximum && running_under_a_sanitizer)
            continue;
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
        if (near_maximum) {
            rlimit held = before;
            held.rlim_cur = address_space_in_use() + (300ull << 20);
            ASSERT_EQ(setrlimit(RLIMIT_AS, &held), 0);
        }
        const std::string out = run_uci(std::string(c.input) + "\nisready\n");
        if (near_maximum) {
            ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
        }
        EXPECT_NE(out.find("\nreadyok\n"), std::string::npos) << c.input << out;
        const ModernSettings &now = modern_settings(*engine.modern);
        EXPECT_TRUE(same_settings(now, c.expected)) << c.input << ": " << shown(now);
        // A new size or thread count makes the table at once; other
        // settings leave it to the first search.
        const bool sized = now.hash_mb != d.hash_mb || now.threads != d.threads;
        EXPECT_EQ(modern_search_built(*engine.modern), sized) << c.input;
        EXPECT_EQ(engine.search_kind, c.search) << c.input;
        const size_t info = out.find("info string");
        if (c.reply) {
            const size_t reply = out.find(std::string("\n") + c.reply + "\n");
            EXPECT_NE(reply, std::string::npos) << c.input << out;
            EXPECT_EQ(out.find("info string", out.find(c.reply) + 1), std::string::npos) << c.input << out;
            const std::string first = c.before_reply ? std::string(c.before_reply) + "\n" : std::string(c.reply);
            EXPECT_EQ(out.find(first), info) << c.input << out;
        } else {
            EXPECT_EQ(info, std::string::npos) << c.input << out;
        }
    }
    ASSERT_TRUE(configure_modern_search(*engine.modern, ModernSettings{}));
}

// Chosen again by setoption, the classic search prints exactly what it
// printed before there was a choice: its lines of every depth (time and
// speed aside), as when the command line names it.
TEST(UciOptions, ClassicSearchKeepsItsGoDepthLines)
{
    const std::string go = "position startpos\ngo depth 5\n";
    const SessionResult by_option = run_session("uci\nsetoption name Search value classic\n" + go);
    const SessionResult by_flag = run_session("uci\n" + go, engine_test::classic_search());
    ASSERT_TRUE(engine_test::ran_cleanly(by_option));
    ASSERT_TRUE(engine_test::ran_cleanly(by_flag));
    std::vector<std::string> expected;
    for (const signature::Iteration &it : signature::START)
        expected.push_back("info depth " + std::to_string(it.depth) + " score " + signature::uci_score(it) + " nodes " +
                           std::to_string(it.nodes) + " pv " + it.line);
    expected.push_back("bestmove " + signature::move_of(signature::START[4], 0) + " ponder " +
                       signature::move_of(signature::START[4], 1));
    EXPECT_EQ(search_lines(by_option.lines), expected) << by_option.output;
    EXPECT_EQ(search_lines(by_flag.lines), expected) << by_flag.output;
    // Every info line is the classic one: time and nps after the nodes.
    for (const std::string &l : by_option.lines)
        if (l.rfind("info depth ", 0) == 0) {
            EXPECT_TRUE(engine_test::line_matches("info depth # score cp # nodes # time # nps # pv *", l)) << l;
        }
    EXPECT_EQ(count_prefix(by_option.lines, "info string"), 0) << by_option.output;
}
