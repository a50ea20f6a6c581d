// The engine's move choice asks the book first: a book move is taken
// without a search and without a word printed; out of the book, or with the
// book left out, the engine searches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

#include "book/book.h"
#include "frontend/game.h"
#include "frontend/thinking.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "search/search.h"
#include "signatures.h"
#include "support.h"

namespace {

const std::string CONSOLE_HEADER = "ply      nodes  score  pv\n";

// Each test works in a fresh folder of its own, whose book.txt is the
// four-line fixture, opened; the installed book and any named one are kept
// out of sight.
class BookMove : public testing::Test {
protected:
    void SetUp() override
    {
        close_book_file(engine.book);
        saved_ = engine.book;
        engine.book.installed_path = nullptr;
        engine.book.path_from_binary = nullptr;
        engine.book.named_path = nullptr;
        previous_ = getcwd(nullptr, 0);
        ASSERT_NE(previous_, nullptr);
        ASSERT_NE(mkdtemp(folder_), nullptr);
        ASSERT_EQ(chdir(folder_), 0);
        std::ifstream fixture(VEXA_TEST_DATA "/books/four_lines.txt", std::ios::binary);
        ASSERT_TRUE(fixture.good());
        std::ofstream("book.txt", std::ios::binary) << fixture.rdbuf();
        EXPECT_EQ(printed_by([] { open_book_file(engine.book); }), "");
        ASSERT_NE(engine.book.stream, nullptr);
        load_position(START_FEN);
        engine.search.time_limit_ms = NO_TIME_LIMIT_MS;
        engine.search.depth_limit = 3;
    }

    void TearDown() override
    {
        close_book_file(engine.book);
        unlink("book.txt");
        EXPECT_EQ(chdir(previous_), 0);
        free(previous_);
        rmdir(folder_);
        engine.book = saved_;
        engine.search.depth_limit = 4;
    }

    char folder_[32] = "/tmp/vexa_bookmove_XXXXXX";
    char *previous_ = nullptr;
    BookFile saved_;  // the game's book as it was, closed
};

}  // namespace

// In the book, the move is the book's own draw (the same draw that
// choose_book_move makes from the same seed), a line of one with no
// completed iteration, even after a search had left one; nothing is
// printed at the console and in XBoard, UCI shows the move as a line and
// says it is the book's, and the game is left as it was.
TEST_F(BookMove, TakesTheBookMoveWithoutSearchingOrPrinting)
{
    EXPECT_EQ(printed_by([] { find_best_move(engine, OUTPUT_CONSOLE, false); }),
              CONSOLE_HEADER + signature::console_lines(signature::START, 3));
    ASSERT_EQ(engine.search.result.completed_depth, 3);

    std::set<std::string> seen;
    for (unsigned seed = 1; seed <= 20; seed++) {
        for (const OutputMode mode : {OUTPUT_CONSOLE, OUTPUT_POST, OUTPUT_UCI, OUTPUT_SILENT}) {
            srand(seed);
            const Move drawn = choose_book_move(engine.book, pos);
            ASSERT_NE(drawn, -1);
            const BoardSnapshot before = board_snapshot();
            srand(seed);
            bool from_book = false;
            const std::string printed = printed_by([mode, &from_book] { from_book = find_best_move(engine, mode); });
            const std::string text = format_move(drawn).text;
            EXPECT_EQ(printed, mode == OUTPUT_UCI
                                   ? "info depth 1 score cp 0 pv " + text + "\ninfo string book move " + text + "\n"
                                   : "")
                << "mode " << mode;
            EXPECT_TRUE(from_book);
            EXPECT_EQ(engine.search.result.move, drawn) << "seed " << seed;
            EXPECT_EQ(engine.search.result.line_length, 1);
            EXPECT_EQ(engine.search.result.completed_depth, 0);
            EXPECT_EQ(engine.search.result.completed_line_length, 0);
            EXPECT_TRUE(board_snapshot() == before) << "seed " << seed;
            seen.insert(format_move(engine.search.result.move).text);
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"d2d4", "e2e4"}));
}

// With the book left out the engine searches even where the book has a
// move; out of the book it searches by itself.
TEST_F(BookMove, SearchesWithTheBookLeftOutOrOutOfTheBook)
{
    EXPECT_EQ(printed_by([] { find_best_move(engine, OUTPUT_CONSOLE, false); }),
              CONSOLE_HEADER + signature::console_lines(signature::START, 3));
    EXPECT_EQ(engine.search.result.completed_depth, 3);
    EXPECT_EQ(engine.search.node_count, signature::START[2].nodes);

    // The line "e2e4 e7e5 g1f3" ends here: nothing follows in the book.
    ASSERT_TRUE(play("e2e4"));
    ASSERT_TRUE(play("e7e5"));
    ASSERT_TRUE(play("g1f3"));
    ASSERT_EQ(choose_book_move(engine.book, pos), -1);
    const std::string out = printed_by([] { find_best_move(engine, OUTPUT_CONSOLE); });
    EXPECT_EQ(out.rfind(CONSOLE_HEADER, 0), 0u) << out;
    std::istringstream printed(out);
    int lines = 0;
    for (std::string line; std::getline(printed, line);)
        lines++;
    EXPECT_EQ(lines, 4) << out;
    EXPECT_EQ(engine.search.result.completed_depth, 3);
    EXPECT_TRUE(is_legal_root_move(engine.search.result.move)) << format_move(engine.search.result.move).text;
}
