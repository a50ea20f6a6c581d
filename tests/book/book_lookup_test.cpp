// Where the book comes from: the named file, else book.txt in the current
// folder, else the installed book.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "book/book.h"
#include "position/fen.h"
#include "position/movetext.h"
#include "support.h"

namespace {

enum class Place { none, file, directory };

// Each place holds a one-line book with its own first move, so the move
// drawn tells which file was opened.
const char *const CURRENT_MOVE = "e2e4";
const char *const INSTALLED_MOVE = "d2d4";
const char *const NAMED_MOVE = "c2c4";

struct LookupCase {
    const char *name;
    Place current;    // book.txt in the current folder
    Place installed;  // at book_.installed_path
    bool has_installed_path;
    Place named;  // at book_.named_path
    bool has_named_path;
    const char *expected;  // the book's move, or nullptr for "Opening book missing."
};

void PrintTo(const LookupCase &c, std::ostream *os) { *os << c.name; }

class BookLookup : public testing::TestWithParam<LookupCase> {
protected:
    void SetUp() override
    {
        close_book_file(book_);
        book_.path_from_binary = nullptr;
        previous_ = std::filesystem::current_path();
        ASSERT_NE(mkdtemp(root_), nullptr);
        run_ = std::string(root_) + "/run";
        ASSERT_TRUE(std::filesystem::create_directories(run_));
        ASSERT_TRUE(std::filesystem::create_directories(std::string(root_) + "/share/games/vexa"));
        installed_ = std::string(root_) + "/share/games/vexa/book.txt";
        named_ = std::string(root_) + "/mine.txt";
        std::filesystem::current_path(run_);
        load_position(START_FEN);
    }

    void TearDown() override
    {
        close_book_file(book_);
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    static void make(const std::string &path, Place place, const char *move)
    {
        if (place == Place::file)
            std::ofstream(path) << move << " e7e5\n";
        if (place == Place::directory)
            std::filesystem::create_directory(path);
    }

    char root_[32] = "/tmp/vexa_lookup_XXXXXX";
    std::string run_, installed_, named_;
    std::filesystem::path previous_;
    BookFile book_;
};

TEST_P(BookLookup, OpensTheFirstPlaceThatHoldsABook)
{
    const LookupCase &c = GetParam();
    make(run_ + "/book.txt", c.current, CURRENT_MOVE);
    make(installed_, c.installed, INSTALLED_MOVE);
    make(named_, c.named, NAMED_MOVE);
    book_.installed_path = c.has_installed_path ? installed_.c_str() : nullptr;
    book_.named_path = c.has_named_path ? named_.c_str() : nullptr;

    const std::string printed = printed_by([&] { open_book_file(book_); });
    if (!c.expected) {
        EXPECT_EQ(printed, "Opening book missing.\n");
        EXPECT_EQ(book_.stream, nullptr);
        EXPECT_EQ(choose_book_move(book_, pos), -1);
        return;
    }
    EXPECT_EQ(printed, "");
    ASSERT_NE(book_.stream, nullptr);
    const Move m = choose_book_move(book_, pos);
    ASSERT_NE(m, -1);
    EXPECT_STREQ(format_move(m).text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, BookLookup,
    testing::Values(
        // name, current folder, installed (path set), named (path set), book opened
        LookupCase{"current_folder_first", Place::file, Place::file, true, Place::none, false, CURRENT_MOVE},
        LookupCase{"current_folder_without_installed", Place::file, Place::none, true, Place::none, false,
                   CURRENT_MOVE},
        LookupCase{"installed_when_current_folder_has_none", Place::none, Place::file, true, Place::none, false,
                   INSTALLED_MOVE},
        LookupCase{"installed_when_book_txt_is_a_directory", Place::directory, Place::file, true, Place::none, false,
                   INSTALLED_MOVE},
        LookupCase{"installed_book_absent", Place::none, Place::none, true, Place::none, false, nullptr},
        LookupCase{"installed_book_a_directory", Place::none, Place::directory, true, Place::none, false, nullptr},
        LookupCase{"no_installed_path", Place::none, Place::file, false, Place::none, false, nullptr},
        LookupCase{"named_beats_both", Place::file, Place::file, true, Place::file, true, NAMED_MOVE},
        // Once named, only the named book counts: a file that vanished
        // after start-up (bench and setboard open the book again) gives no
        // book rather than another one.
        LookupCase{"named_gone_means_none", Place::file, Place::file, true, Place::none, true, nullptr}),
    [](const testing::TestParamInfo<LookupCase> &p) { return std::string(p.param.name); });

// An installation moved elsewhere as a whole: the path it was built for
// holds nothing, so the book is found from the binary's own folder (here the
// test binary's); a book at the built-for path still comes first.
TEST_F(BookLookup, MovedInstallationFindsItsBookFromTheBinary)
{
    const std::filesystem::path binary_folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string from_binary = std::filesystem::relative(installed_, binary_folder).string();
    const std::string built_for = std::string(root_) + "/built-for/book.txt";
    make(installed_, Place::file, INSTALLED_MOVE);
    book_.installed_path = built_for.c_str();
    book_.path_from_binary = from_binary.c_str();

    EXPECT_EQ(printed_by([&] { open_book_file(book_); }), "");
    ASSERT_NE(book_.stream, nullptr);
    EXPECT_STREQ(format_move(choose_book_move(book_, pos)).text, INSTALLED_MOVE);
    close_book_file(book_);

    std::filesystem::create_directories(std::string(root_) + "/built-for");
    make(built_for, Place::file, NAMED_MOVE);
    EXPECT_EQ(printed_by([&] { open_book_file(book_); }), "");
    ASSERT_NE(book_.stream, nullptr);
    EXPECT_STREQ(format_move(choose_book_move(book_, pos)).text, NAMED_MOVE);
}

TEST(OpenRegularFile, RefusesWhatIsNoFileWithItsReason)
{
    FILE *f = open_regular_file("/nonexistent/book.txt");
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(errno, ENOENT);

    f = open_regular_file("/");
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(errno, EISDIR);

    f = open_regular_file("/dev/null");
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(errno, ENODEV);

    f = open_regular_file(VEXA_SOURCE_DIR "/book.txt");
    ASSERT_NE(f, nullptr);
    char line[BOOK_LINE_SIZE];
    EXPECT_NE(fgets(line, sizeof line, f), nullptr);
    fclose(f);
}

}  // namespace
