// Annotation: a short game with a known blunder, judged at a fixed depth.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/annotate.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/types.h"
#include "search/search.h"
#include "support.h"

namespace {

// The names are fixed and the folder is shared, so a file from an earlier run may still be there;
// tests that depend on whether an output exists unlink it first.
std::string temp_path(const char *name) { return testing::TempDir() + "vexa_annotate_" + name; }

std::string read_text(const std::string &path)
{
    // A file that cannot be opened reads as an empty string, so a missing output shows up as a
    // failed comparison in the caller.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A new empty folder of the test's own, removed at the end of the scope.
struct Folder {
    std::string path;  // with the '/' at the end
    Folder()
    {
        std::string name = testing::TempDir() + "vexa_annotate_XXXXXX";
        // mkdtemp writes the new name over the six X's, so it needs the string's own writable
        // buffer. On failure the path stays empty and the expectation reports errno.
        path = mkdtemp(name.data()) ? name + "/" : "";
        EXPECT_FALSE(path.empty()) << strerror(errno);
    }
    ~Folder()
    {
        // The overload that takes an error code reports a failed removal there instead of
        // throwing, which a destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // The names it holds, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(path))
            found.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting lets the tests compare the whole list, so that a
        // leftover temporary file would show as an extra name.
        std::sort(found.begin(), found.end());
        return found;
    }
};

// 3...Nf6 allows the mate on f7; every other move is sound.
const char *const SCHOLARS_MATE =
    "[Event \"Blunder\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n[ECO \"C23\"]\n\n"
    "1. e4 e5 2. Bc4 Nc6 3. Qh5 {threatens mate} Nf6 (3... g6) 4. Qxf7# 1-0\n";

TEST(Annotate, MarksTheBlunderAndShowsTheBetterMove)
{
    const std::string in = temp_path("in.pgn"), out = temp_path("out.pgn");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before annotate_file opens it.
    std::ofstream(in) << SCHOLARS_MATE;
    unlink(out.c_str());

    load_position("4k3/8/8/8/8/8/8/4K3 w - -");  // the console's game, which must survive
    // Both limits differ from the budget passed below (no time, depth 4), so limits left behind by
    // the annotation would be noticed by the two checks after it.
    engine.search.time_limit_ms = 5000;
    engine.search.depth_limit = 7;
    bool done = false;
    const std::string progress = printed_by([&] { done = annotate_file(in.c_str(), out.c_str(), {0, 4}); });
    ASSERT_TRUE(done) << progress;
    // Progress counts half-moves: four by White and three by Black make 7.
    EXPECT_NE(progress.find("Annotating game 1, move 1/7\n"), std::string::npos) << progress;
    EXPECT_NE(progress.find("Annotating game 1, move 7/7\nAnnotated 1 game into "), std::string::npos) << progress;
    EXPECT_EQ(engine.search.time_limit_ms, 5000);
    EXPECT_EQ(engine.search.depth_limit, 7);
    char fen[FEN_TEXT_SIZE];
    write_fen(pos, fen);
    // The text loaded above had no move counters; write_fen supplies the 0 and 1.
    EXPECT_STREQ(fen, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");

    const std::string text = read_text(out);
    // The seven tags first, the others kept, the annotator named.
    EXPECT_EQ(text.find("[Event \"Blunder\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"A\"]\n"
                        "[Black \"B\"]\n[Result \"1-0\"]\n[ECO \"C23\"]\n[Annotator \"vexa, depth 4\"]\n\n"),
              0u)
        << text;
    // The blunder, the mate it allows, and the better move as a variation.
    EXPECT_NE(text.find("3... Nf6?? {+M1/"), std::string::npos) << text;
    // The closing brace straight after the mate shows that the comment's line ends there, and that
    // the variation replacing move 3 follows at once. Its move is left open, as the search may
    // prefer any of several sound ones.
    EXPECT_NE(text.find(" Qxf7#} (3... "), std::string::npos) << text;
    // No other move is marked; the mate ends the game as it was.
    const std::string movetext = text.substr(text.find("\n\n") + 2);
    EXPECT_EQ(std::count(movetext.begin(), movetext.end(), '?'), 2) << movetext;
    EXPECT_NE(text.find("4. Qxf7# 1-0\n"), std::string::npos) << text;
    for (const char *sound : {"1. e4", "1... e5", "2. Bc4", "2... Nc6", "3. Qh5"}) {
        const size_t at = movetext.find(sound);
        ASSERT_NE(at, std::string::npos) << sound << "\n" << text;
        // A mark such as ? or ! would stand directly after the move, so whitespace there means it
        // has none. The cast is needed because isspace is undefined for negative char values.
        EXPECT_TRUE(std::isspace(static_cast<unsigned char>(movetext[at + strlen(sound)]))) << sound;
    }
    // The comments hold a score, a depth and a line.
    EXPECT_NE(text.find("1. e4 {+"), std::string::npos) << text;
    EXPECT_NE(text.find("/4 "), std::string::npos) << text;
}

TEST(Annotate, EveryGameOfTheFileNumberedFromItsStart)
{
    const std::string in = temp_path("two.pgn"), out = temp_path("two_out.pgn");
    // The second game starts with Black to move, so its numbering has to begin with 1... and
    // White's first move is number 2. With the king on d7, castling long puts the rook on d1 and
    // gives check, hence the plus sign.
    std::ofstream(in) << "1. d4 d5 *\n\n[FEN \"4k3/8/8/8/8/8/8/R3K3 b Q - 0 1\"]\n\n1... Kd7 2. O-O-O+ *\n";
    load_position(START_FEN);
    bool done = false;
    const std::string progress = printed_by([&] { done = annotate_file(in.c_str(), out.c_str(), {0, 2}); });
    ASSERT_TRUE(done) << progress;
    EXPECT_NE(progress.find("Annotating game 2, move 2/2\nAnnotated 2 games into "), std::string::npos) << progress;
    const std::string text = read_text(out);
    // The input has a FEN tag but no SetUp tag, so the output must have added it. The position
    // found here is where the later searches start, which keeps the first game from satisfying
    // them.
    const size_t second = text.find("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/R3K3 b Q - 0 1\"]");
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_NE(text.find("1. d4 {"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\n1... Kd7 {", second), std::string::npos) << text;
    EXPECT_NE(text.find(" 2. O-O-O+ {", second), std::string::npos) << text;
}

TEST(Annotate, RefusesMalformedInputAndWritesNothing)
{
    const std::string in = temp_path("bad.pgn"), out = temp_path("bad_out.pgn");
    // The king on e1 cannot reach e3 in one move. The bad move is on the second line so that the
    // reported line number is tested as well.
    std::ofstream(in) << "1. e4 e5\n2. Ke3 *\n";
    unlink(out.c_str());
    load_position(START_FEN);
    // Starts as true, so that the false expected below has to come from the call.
    bool done = true;
    const std::string printed = printed_by([&] { done = annotate_file(in.c_str(), out.c_str(), {0, 2}); });
    EXPECT_FALSE(done);
    EXPECT_EQ(printed, "Error (malformed PGN): " + in + " line 2: illegal move Ke3\n");
    EXPECT_NE(access(out.c_str(), F_OK), 0) << "no output file";

    EXPECT_EQ(printed_by([&] {
                  done = annotate_file("/nonexistent/in.pgn", out.c_str(), {0, 2});
              }),
              "Error (cannot open file): /nonexistent/in.pgn: No such file or directory\n");
    EXPECT_FALSE(done);
}

TEST(Annotate, OneSideOnly)
{
    const std::string in = temp_path("side.pgn"), white = temp_path("white.pgn"), black = temp_path("black.pgn");
    std::ofstream(in) << SCHOLARS_MATE;
    load_position(START_FEN);
    printed_by([&] { annotate_file(in.c_str(), white.c_str(), {0, 3, WHITE}); });
    printed_by([&] { annotate_file(in.c_str(), black.c_str(), {0, 3, BLACK}); });
    const std::string w = read_text(white), b = read_text(black);
    EXPECT_NE(w.find("[Annotator \"vexa, depth 3, White's moves\"]"), std::string::npos) << w;
    EXPECT_NE(w.find("1. e4 {"), std::string::npos) << w;
    // Black's move is left bare but still has its number, here after White's comment and in
    // Black's file even straight after an uncommented 1. e4.
    EXPECT_NE(w.find("} 1... e5 2. Bc4 {"), std::string::npos) << w;
    EXPECT_EQ(w.find("??", w.find("\n\n")), std::string::npos) << "Black's blunder is not judged\n" << w;
    EXPECT_NE(b.find("1. e4 1... e5 {"), std::string::npos) << b;
    EXPECT_NE(b.find("3... Nf6?? {+M1/"), std::string::npos) << b;
}

// Writing OUT would empty IN before it is read: whatever path leads to the
// same file is refused, as a bad command line, and nothing is touched.
TEST(Annotate, RefusesToWriteOverItsInput)
{
    const Folder folder;
    const std::string in = folder.path + "in.pgn";
    std::ofstream(in) << "";
    ASSERT_EQ(link(in.c_str(), (folder.path + "hard.pgn").c_str()), 0) << strerror(errno);
    // The target is relative, so it is resolved from the link's own folder and leads to the same
    // in.pgn.
    ASSERT_EQ(symlink("in.pgn", (folder.path + "soft.pgn").c_str()), 0) << strerror(errno);
    const std::vector<std::string> names = {"hard.pgn", "in.pgn", "soft.pgn"};
    // Comparing the path texts would catch just the first of these; the others are a different
    // spelling, a second name for the same inode and a symbolic link.
    for (const std::string &out : {in, folder.path + "./in.pgn", folder.path + "hard.pgn", folder.path + "soft.pgn"}) {
        std::ofstream(in) << SCHOLARS_MATE;  // afresh: the same file under every name
        int status = 0;
        const std::string printed = printed_by([&] {
            status = annotate_for_command_line(in.c_str(), out.c_str(), {0, 1});
        });
        EXPECT_EQ(status, 2) << out;
        EXPECT_EQ(printed, "Error (output is the input file): " + out + "\n");
        EXPECT_EQ(read_text(in), SCHOLARS_MATE) << out;
        EXPECT_EQ(folder.names(), names) << out;
    }
}

// A write that fails halfway (here the size limit of files) is reported as
// a failure; the old OUT stays as it was and no partial file is left.
TEST(Annotate, AFailedWriteLeavesTheOldOutput)
{
    const Folder folder;
    const std::string in = folder.path + "in.pgn", out = folder.path + "out.pgn";
    // Long tags make the game outgrow the limit many times over while the
    // progress lines, captured in a file too, stay well within it.
    std::string game;
    // Each tag line is 211 or 212 bytes, about 4,200 together, against the limit of 1024 set
    // below.
    for (int i = 0; i < 20; i++)
        game += "[Note" + std::to_string(i) + " \"" + std::string(200, 'x') + "\"]\n";
    game += "\n1. e4 *\n";
    std::ofstream(in) << game;
    std::ofstream(out) << "old\n";

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Lowering the soft limit alone lets an unprivileged process raise it again afterwards.
    small.rlim_cur = 1024;
    // By default this signal ends the process; once it is ignored, the write beyond the limit
    // fails with EFBIG, the "File too large" expected below.
    void (*const saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0) << strerror(errno);
    load_position(START_FEN);
    bool done = true;
    const std::string printed = printed_by([&] { done = annotate_file(in.c_str(), out.c_str(), {0, 1}); });
    // Limit and handler belong to the whole process, so they are restored before the checks, which
    // may themselves write output.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);

    EXPECT_FALSE(done);
    EXPECT_EQ(printed, "Annotating game 1, move 1/1\nError (cannot write file): " + out + ": File too large\n");
    EXPECT_EQ(read_text(out), "old\n");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.pgn", "out.pgn"}));
}

// The file OUT becomes has the mode it had, or that of a file made anew.
TEST(Annotate, TheOutputKeepsItsMode)
{
    const Folder folder;
    const std::string in = folder.path + "in.pgn", old_out = folder.path + "old.pgn", new_out = folder.path + "new.pgn";
    std::ofstream(in) << "1. e4 *\n";
    std::ofstream(old_out) << "old\n";
    // Under the mask set next, a new file gets 0666 without 027, which is 0640. The old file's
    // 0604 differs from that, and its read bit for others would be lost if the mask were applied
    // to it.
    ASSERT_EQ(chmod(old_out.c_str(), 0604), 0);
    const mode_t saved_mask = umask(027);
    load_position(START_FEN);
    bool replaced = false, made = false;
    printed_by([&] {
        replaced = annotate_file(in.c_str(), old_out.c_str(), {0, 1});
        made = annotate_file(in.c_str(), new_out.c_str(), {0, 1});
    });
    // Restored before the assertion, which returns from the test when it fails.
    umask(saved_mask);
    ASSERT_TRUE(replaced && made);
    // The keyword is required, because the function stat hides the type of the same name.
    struct stat old_stat {
    }, new_stat{};
    ASSERT_EQ(stat(old_out.c_str(), &old_stat), 0);
    ASSERT_EQ(stat(new_out.c_str(), &new_stat), 0);
    EXPECT_EQ(old_stat.st_mode & 07777, 0604u);
    EXPECT_EQ(new_stat.st_mode & 07777, 0640u);
    EXPECT_EQ(read_text(old_out), read_text(new_out));
    EXPECT_NE(read_text(old_out).find("1. e4 {"), std::string::npos) << read_text(old_out);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.pgn", "new.pgn", "old.pgn"}));
}

// One command line's words and what they should give. The numbers count only where ok is true, and
// a side of -1 means that no side was named.
struct BudgetCase {
    std::vector<const char *> words;
    bool ok;
    int time_ms, depth, side = -1;
};

TEST(Annotate, ReadsTheBudget)
{
    // A bare number is seconds, so 0.25 becomes 250 ms, and with no number the time is 1000 ms. A
    // side has to come first: "black 0.25" is accepted, "2 white" is refused.
    const BudgetCase cases[] = {
        {{}, true, 1000, 0},
        {{"2"}, true, 2000, 0},
        {{"0.5"}, true, 500, 0},
        {{"depth", "6"}, true, 1000, 6},
        {{"0"}, false, 0, 0},
        {{"-1"}, false, 0, 0},
        {{"2s"}, false, 0, 0},
        {{"depth"}, false, 0, 0},
        {{"depth", "0"}, false, 0, 0},
        {{"depth", "x"}, false, 0, 0},
        {{"ply", "3"}, false, 0, 0},
        {{"1", "2", "3"}, false, 0, 0},
        {{"white"}, true, 1000, 0, WHITE},
        {{"black", "depth", "5"}, true, 1000, 5, BLACK},
        {{"black", "0.25"}, true, 250, 0, BLACK},
        {{"both"}, false, 0, 0},
        {{"2", "white"}, false, 0, 0},
    };
    for (const BudgetCase &c : cases) {
        AnnotateBudget budget{};
        EXPECT_EQ(read_annotate_budget(c.words.data(), static_cast<int>(c.words.size()), budget), c.ok)
            << (c.words.empty() ? "(none)" : c.words[0]);
        if (c.ok) {
            EXPECT_EQ(budget.depth, c.depth);
            EXPECT_EQ(budget.side, c.side);
            // With a depth given, the time is not compared, so the 1000 in those rows is not
            // tested.
            if (c.depth == 0) {
                EXPECT_EQ(budget.time_ms, c.time_ms);
            }
        }
    }
}

}  // namespace
