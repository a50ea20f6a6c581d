// The network over UCI and the command line: EvalFile and --eval-file
// (a file that cannot be used named with its reason, the network in use
// kept), Evaluation and --evaluation choosing the evaluation, and
// UCI_ShowWDL's field.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine_process.h"

using engine_test::EngineOptions;
using engine_test::run_session;
using engine_test::search_lines;
using engine_test::SessionResult;

namespace {

std::string shipped_network()
{
    std::ifstream f(VEXA_SOURCE_DIR "/src/eval/network/vexa-2.nnue", std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The shipped network with every output bias raised: a network of its own
// that scores every position some 240 centipawns higher.
std::string other_network()
{
    std::string bytes = shipped_network();
    const int buckets = static_cast<unsigned char>(bytes[16]);
    for (int b = 0; b < buckets; b++) {
        const size_t at = bytes.size() - 4 * (buckets - b);
        bytes[at] = 0x10;
        bytes[at + 1] = 0x27;  // 10000
    }
    return bytes;
}

// The networks the sessions read, written where the engine finds them by
// their whole path (the engine's own folder takes text files only).
std::string network_path(const char *name)
{
    static const std::string dir = [] {
        const std::string d = ::testing::TempDir() + "/vexa_network_options";
        mkdir(d.c_str(), 0755);
        auto write = [&](const char *file, const std::string &bytes) {
            FILE *f = fopen((d + "/" + file).c_str(), "wb");
            EXPECT_NE(f, nullptr);
            if (f) {
                fwrite(bytes.data(), 1, bytes.size(), f);
                fclose(f);
            }
        };
        std::string broken = shipped_network();
        broken.resize(broken.size() - 2);
        write("other.nnue", other_network());
        write("short.nnue", broken);
        write("text.nnue", "not a network\n");
        return d;
    }();
    return dir + "/" + name;
}

const char *const SEARCH = "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\n"
                           "go depth 6\n";

SessionResult session(const std::string &setup, EngineOptions options = {})
{
    return run_session("uci\nsetoption name OwnBook value false\n" + setup + SEARCH + "isready\n", options);
}

EngineOptions with_args(std::vector<std::string> args)
{
    EngineOptions options;
    options.args = std::move(args);
    return options;
}

// The search's lines without the figures of the clock (nps, time, the
// moves named while the root is searched).
std::vector<std::string> search_figures(const SessionResult &r)
{
    std::vector<std::string> kept;
    for (std::string l : search_lines(r.lines)) {
        // A slow build also names the root move it searches.
        if (l.find(" currmove ") != std::string::npos)
            continue;
        for (const char *field : {" nps ", " time "}) {
            const size_t at = l.find(field);
            if (at == std::string::npos)
                continue;
            size_t end = at + strlen(field);
            while (end < l.size() && isdigit(static_cast<unsigned char>(l[end])))
                end++;
            l.erase(at, end - at);
        }
        kept.push_back(l);
    }
    return kept;
}

std::vector<std::string> lines_starting(const SessionResult &r, const char *prefix)
{
    std::vector<std::string> kept;
    for (const std::string &l : r.lines)
        if (l.rfind(prefix, 0) == 0)
            kept.push_back(l);
    return kept;
}

}  // namespace

TEST(UciNetwork, EvaluationChoosesTheNetworkAndEvalFileItsWeights)
{
    const std::string other_file = "setoption name EvalFile value " + network_path("other.nnue") + "\n";
    // The network unless the hand-written evaluation is chosen.
    const auto plain = search_figures(session(""));
    const auto hand = search_figures(session("setoption name Evaluation value hand-written\n"));
    const auto network = search_figures(session("setoption name Evaluation value network\n"));
    const auto flagged = search_figures(session("", with_args({"--evaluation", "hand-written"})));
    const auto other = search_figures(session(other_file + "setoption name Evaluation value network\n"));
    const auto back = search_figures(session(other_file + "setoption name EvalFile value <embedded>\n"
                                                          "setoption name Evaluation value network\n"));
    const auto other_flagged = search_figures(session("", with_args({"--eval-file", network_path("other.nnue")})));
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain, network);
    EXPECT_NE(hand, network);
    EXPECT_EQ(flagged, hand);
    EXPECT_NE(other, network);
    EXPECT_EQ(back, network);
    EXPECT_EQ(other_flagged, other);
    // The other network is taken with a line that says so.
    const SessionResult r = session(other_file);
    EXPECT_EQ(lines_starting(r, "info string"),
              std::vector<std::string>{"info string EvalFile " + network_path("other.nnue") + " in use"});
}

TEST(UciNetwork, AFileThatCannotBeUsedIsNamedWithItsReasonAndTheNetworkStays)
{
    const auto network = search_figures(session("setoption name Evaluation value network\n"));
    const std::string missing = network_path("missing.nnue"), short_file = network_path("short.nnue"),
                      text = network_path("text.nnue"), dir = network_path("");
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {missing, "cannot open " + missing + ": No such file or directory"},
        {short_file, std::to_string(shipped_network().size() - 2) + " bytes, a network of " +
                         std::to_string(static_cast<unsigned char>(shipped_network()[16])) + " buckets has " +
                         std::to_string(shipped_network().size())},
        {text, "14 bytes, too short for a network's header"},
        {dir, "cannot read " + dir},
    };
    for (const auto &c : cases) {
        const SessionResult r =
            session("setoption name EvalFile value " + c.file + "\nsetoption name Evaluation value network\n");
        EXPECT_TRUE(engine_test::ran_cleanly(r)) << c.file;
        EXPECT_EQ(lines_starting(r, "info string"),
                  std::vector<std::string>{"info string EvalFile " + c.file + " not used: " + c.reason +
                                           "; the network in use stays"})
            << c.file;
        EXPECT_EQ(search_figures(r), network) << c.file;
    }
    // On the command line such a file is a usage error.
    const SessionResult r = run_session("quit\n", with_args({"--eval-file", short_file}));
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.errors.find("vexa: cannot use the network " + short_file + ": " +
                            std::to_string(shipped_network().size() - 2) + " bytes"),
              std::string::npos)
        << r.errors;
    EXPECT_EQ(run_session("quit\n", with_args({"--evaluation", "learned"})).exit_status, 2);
}

TEST(UciNetwork, ShowWdlAddsChancesThatSumToAThousand)
{
    const char *const setup = "setoption name UCI_ShowWDL value true\n";
    const SessionResult plain = session("");
    for (const std::string &l : lines_starting(plain, "info depth"))
        EXPECT_EQ(l.find(" wdl "), std::string::npos) << l;

    for (const char *evaluation : {"hand-written", "network"}) {
        const SessionResult r = session(setup + std::string("setoption name Evaluation value ") + evaluation + "\n");
        int shown = 0;
        for (const std::string &l : lines_starting(r, "info depth")) {
            int cp, w, d, lo;
            const size_t at = l.find(" score cp ");
            if (at == std::string::npos)
                continue;
            const size_t wdl = l.find(" wdl ");
            ASSERT_NE(wdl, std::string::npos) << l;
            ASSERT_EQ(sscanf(l.c_str() + at, " score cp %d", &cp), 1) << l;
            ASSERT_EQ(sscanf(l.c_str() + wdl, " wdl %d %d %d", &w, &d, &lo), 3) << l;
            EXPECT_EQ(w + d + lo, 1000) << l;
            EXPECT_TRUE(w >= 0 && d >= 0 && lo >= 0) << l;
            // A better score never lowers the chance of a win.
            EXPECT_EQ(cp > 0, w > lo) << l;
            shown++;
        }
        EXPECT_GT(shown, 3) << evaluation;
    }

    // A mate: all win for the side that mates, all loss for the side mated.
    const SessionResult mating =
        run_session(std::string("uci\n") + setup + "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\ngo depth 4\n");
    const auto mate_lines = lines_starting(mating, "info depth 4");
    ASSERT_FALSE(mate_lines.empty());
    EXPECT_NE(mate_lines.back().find("score mate 1 wdl 1000 0 0"), std::string::npos) << mate_lines.back();
    const SessionResult mated =
        run_session(std::string("uci\n") + setup + "position fen k7/8/1K6/8/8/8/8/2Q5 b - - 0 1\ngo depth 6\n");
    const auto mated_lines = lines_starting(mated, "info depth");
    ASSERT_FALSE(mated_lines.empty());
    EXPECT_NE(mated_lines.back().find("wdl 0 0 1000"), std::string::npos) << mated_lines.back();
}
