#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "book/book.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "support.h"

namespace {

std::vector<std::string> words_of(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

std::string read_fixture(const char *name)
{
    std::ifstream in(std::string(VEXA_TEST_DATA "/books/") + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "fixture " << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test works in a fresh folder of its own, where book.txt is the
// fixture, read through a book of its own that is closed at the end.
// An installed book is kept out of sight.
class Book : public testing::Test {
protected:
    void SetUp() override
    {
        close_book_file(book_);
        book_.installed_path = nullptr;
        book_.path_from_binary = nullptr;
        previous_ = getcwd(nullptr, 0);
        ASSERT_NE(previous_, nullptr);
        ASSERT_NE(mkdtemp(folder_), nullptr);
        ASSERT_EQ(chdir(folder_), 0);
        load_position(START_FEN);
    }

    void TearDown() override
    {
        close_book_file(book_);
        unlink("book.txt");
        rmdir("book.txt");
        EXPECT_EQ(chdir(previous_), 0);
        free(previous_);
        rmdir(folder_);
    }

    // Writes book.txt, opens it, and returns what the opening printed.
    // The generator is then seeded with a fixed value, so the draws of
    // every test are repeatable.
    std::string open_book(const std::string &contents, unsigned seed = 1)
    {
        FILE *f = fopen("book.txt", "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            fwrite(contents.data(), 1, contents.size(), f);
            fclose(f);
        }
        const std::string printed = printed_by([&] { open_book_file(book_); });
        srand(seed);
        return printed;
    }

    // Plays the moves from the current position as a front end does.
    ::testing::AssertionResult play(const std::string &moves)
    {
        for (const std::string &w : words_of(moves)) {
            pos.search_ply = 0;
            generate_moves(pos);
            const int index = parse_coordinate_move(pos, w.c_str());
            if (index < 0)
                return ::testing::AssertionFailure() << w << " is not a move here";
            if (!make_move(pos, pos.move_list[index].move))
                return ::testing::AssertionFailure() << w << " is illegal here";
        }
        pos.search_ply = 0;
        generate_moves(pos);
        return ::testing::AssertionSuccess();
    }

    // Draws from the book `n` times: how often each answer came ("-1" for
    // none).  Every move drawn must be legal, and the position must be
    // left as it was.
    std::map<std::string, int> draw(int n)
    {
        std::map<std::string, int> counts;
        const int hash = pos.position_hash, ply = pos.game_ply, side = pos.side_to_move;
        for (int i = 0; i < n; i++) {
            const Move m = choose_book_move(book_, pos);
            if (m == -1) {
                counts["-1"]++;
                continue;
            }
            EXPECT_TRUE(is_legal_root_move(m)) << format_move(m).text;
            counts[format_move(m).text]++;
        }
        EXPECT_EQ(pos.position_hash, hash);
        EXPECT_EQ(pos.game_ply, ply);
        EXPECT_EQ(pos.side_to_move, side);
        EXPECT_EQ(pos.search_ply, 0);
        return counts;
    }

    char folder_[32] = "/tmp/vexa_book_XXXXXX";
    char *previous_ = nullptr;
    BookFile book_;
};

using Counts = std::map<std::string, int>;

double share(const Counts &counts, const std::string &move, int n)
{
    const auto it = counts.find(move);
    return it == counts.end() ? 0.0 : static_cast<double>(it->second) / n;
}

}  // namespace

// The example book of four lines.  From the start, three lines vote for
// e2e4 and one for d2d4; after e2e4, e7e5 has two votes and c7c5 one.
TEST_F(Book, FourLineBookWeighsContinuationsByVotes)
{
    EXPECT_EQ(open_book(read_fixture("four_lines.txt")), "");
    ASSERT_NE(book_.stream, nullptr);

    for (unsigned seed = 1; seed <= 5; seed++) {
        srand(seed);
        const Counts first = draw(1000);
        EXPECT_EQ(first.size(), 2u) << "seed " << seed;
        EXPECT_NEAR(share(first, "e2e4", 1000), 0.75, 0.07) << "seed " << seed;
        EXPECT_NEAR(share(first, "d2d4", 1000), 0.25, 0.07) << "seed " << seed;
    }

    ASSERT_TRUE(play("e2e4"));
    for (unsigned seed = 1; seed <= 5; seed++) {
        srand(seed);
        const Counts reply = draw(1000);
        EXPECT_EQ(reply.size(), 2u) << "seed " << seed;
        EXPECT_NEAR(share(reply, "e7e5", 1000), 2.0 / 3, 0.07) << "seed " << seed;
        EXPECT_NEAR(share(reply, "c7c5", 1000), 1.0 / 3, 0.07) << "seed " << seed;
    }

    ASSERT_TRUE(play("e7e5"));
    const Counts third = draw(2000);
    EXPECT_EQ(third.size(), 2u);
    EXPECT_NEAR(share(third, "g1f3", 2000), 0.5, 0.06);
    EXPECT_NEAR(share(third, "f1c4", 2000), 0.5, 0.06);

    // The game now equals a whole line: nothing follows it.
    ASSERT_TRUE(play("g1f3"));
    EXPECT_EQ(draw(20), (Counts{{"-1", 20}}));
}

TEST_F(Book, FourLineBookOtherBranches)
{
    open_book(read_fixture("four_lines.txt"));
    struct BranchCase {
        const char *game;
        const char *only_answer;
    };
    const BranchCase cases[] = {
        {"d2d4", "d7d5"},         {"d2d4 d7d5", "-1"}, {"e2e4 c7c5", "-1"},
        {"e2e4 e7e5 f1c4", "-1"}, {"g1f3", "-1"},  // out of the book at once
        {"e2e4 e7e6", "-1"},                       // out of the book at the reply
        {"d2d4 g8f6", "-1"},
    };
    for (const BranchCase &c : cases) {
        load_position(START_FEN);
        ASSERT_TRUE(play(c.game)) << c.game;
        EXPECT_EQ(draw(30), (Counts{{c.only_answer, 30}})) << c.game;
    }
}

// The book is consulted while at most 25 plies have been played.  The
// fixture is one line of 30 plies: after 0..25 plies its next move is the
// only answer, after 26..29 there is none.
TEST_F(Book, ConsultedUpToTwentyFivePlies)
{
    const std::string line = read_fixture("thirty_plies.txt");
    const std::vector<std::string> moves = words_of(line);
    ASSERT_EQ(moves.size(), 30u);
    open_book(line);
    for (int ply = 0; ply < 30; ply++) {
        ASSERT_EQ(pos.game_ply, ply);
        const Counts answers = draw(5);
        if (ply <= 25) {
            EXPECT_EQ(answers, (Counts{{moves[ply], 5}})) << "after " << ply << " plies";
        } else {
            EXPECT_EQ(answers, (Counts{{"-1", 5}})) << "after " << ply << " plies";
        }
        ASSERT_TRUE(play(moves[ply])) << "ply " << ply + 1;
    }
}

// A line that ends where the game is, or goes on only with spaces, adds
// nothing; its earlier moves still count.
TEST_F(Book, LineEqualToTheGameOrFollowedBySpacesGivesNothing)
{
    open_book(read_fixture("ends_and_trailing_spaces.txt"));
    EXPECT_EQ(draw(10), (Counts{{"e2e4", 10}}));
    ASSERT_TRUE(play("e2e4"));
    EXPECT_EQ(draw(10), (Counts{{"e7e5", 10}}));
    ASSERT_TRUE(play("e7e5"));
    EXPECT_EQ(draw(10), (Counts{{"g1f3", 10}}));
    ASSERT_TRUE(play("g1f3"));
    EXPECT_EQ(draw(10), (Counts{{"-1", 10}}));
}

// Moves are separated by single spaces.  A line that begins with a space
// never offers anything, and a double space ends a line's use at that
// point: " e2e4 e7e5" gives nothing, "e2e4  e7e5 g1f3" only its first
// move, "e2e4 e7e5  g1f3" its first two.
TEST_F(Book, StraySpacesNeverMatchAGame)
{
    open_book(read_fixture("stray_spaces.txt"));
    const Counts first = draw(3000);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_NEAR(share(first, "e2e4", 3000), 2.0 / 3, 0.05);
    EXPECT_NEAR(share(first, "d2d4", 3000), 1.0 / 3, 0.05);
    ASSERT_TRUE(play("e2e4"));
    EXPECT_EQ(draw(20), (Counts{{"e7e5", 20}}));
    ASSERT_TRUE(play("e7e5"));
    EXPECT_EQ(draw(20), (Counts{{"-1", 20}}));
}

// 1. e4 d5 2. exd5 c6 3. dxc6 Nf6 4. cxb7 Nbd7 and a pawn promotes on a8
// or c8.  The game text writes promotions with a lower-case letter, so a
// book line with "b7a8Q" offers the queen promotion (the move reader takes
// either case) but never matches the game once it is played.
TEST_F(Book, PromotionsInTheBookAndInTheGameText)
{
    const std::string book = read_fixture("promotions.txt");
    std::istringstream lines(book);
    std::string line;
    while (std::getline(lines, line)) {
        load_position(START_FEN);
        ASSERT_TRUE(play(line)) << line;
    }
    load_position(START_FEN);
    open_book(book);

    const std::string before_promotion = "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 b8d7";
    ASSERT_TRUE(play(before_promotion));
    const Counts promotions = draw(4000);
    EXPECT_EQ(promotions.size(), 3u);
    EXPECT_NEAR(share(promotions, "b7a8q", 4000), 0.5, 0.05);
    EXPECT_NEAR(share(promotions, "b7a8n", 4000), 0.25, 0.05);
    EXPECT_NEAR(share(promotions, "b7c8r", 4000), 0.25, 0.05);

    const Move m = choose_book_move(book_, pos);
    EXPECT_TRUE(move_flags(m) & MOVE_PROMOTION) << format_move(m).text;

    struct AfterCase {
        const char *promotion;
        const char *only_answer;
    };
    const AfterCase cases[] = {
        {"b7a8q", "d7b6"},  // not e7e5: the "b7a8Q" line does not match
        {"b7a8n", "d8c7"}, {"b7c8r", "d8c8"}, {"b7a8b", "-1"}, {"b7a8r", "-1"},
    };
    for (const AfterCase &c : cases) {
        load_position(START_FEN);
        ASSERT_TRUE(play(before_promotion + " " + c.promotion)) << c.promotion;
        EXPECT_EQ(draw(20), (Counts{{c.only_answer, 20}})) << c.promotion;
    }
}

// The reader takes at most 255 characters at a time: the rest of a longer
// line is read as a line of its own.  Here the first line's tail begins
// "d2d4 d7d5" at character 256, so d2d4 is offered from the start and
// d7d5 after it; a line of exactly 255 characters leaves its line end
// alone, which offers nothing.
TEST_F(Book, LinesLongerThan255CharactersAreReadInPieces)
{
    std::string first = "e2e4 e7e5 ";
    first += std::string(BOOK_LINE_SIZE - 1 - first.size(), 'x');
    ASSERT_EQ(first.size(), 255u);
    std::string exact = "g1f3 ";
    exact += std::string(BOOK_LINE_SIZE - 1 - exact.size(), 'y');
    ASSERT_EQ(exact.size(), 255u);
    open_book(first + "d2d4 d7d5\n" + exact + "\nc2c4\n");

    const Counts start = draw(4000);
    EXPECT_EQ(start.size(), 4u);
    for (const char *m : {"e2e4", "d2d4", "g1f3", "c2c4"})
        EXPECT_NEAR(share(start, m, 4000), 0.25, 0.04) << m;

    ASSERT_TRUE(play("e2e4"));
    EXPECT_EQ(draw(10), (Counts{{"e7e5", 10}}));
    load_position(START_FEN);
    ASSERT_TRUE(play("d2d4"));
    EXPECT_EQ(draw(10), (Counts{{"d7d5", 10}}));
}

// Whatever book.txt holds, the book answers -1 or a legal move.
TEST_F(Book, BadBookFilesNeverGiveIllegalMoves)
{
    // Lines that are not moves, moves of the wrong side, castling that is
    // listed by the rights but not allowed, upper-case squares.
    open_book(read_fixture("not_moves.txt"));
    EXPECT_EQ(draw(20), (Counts{{"e2e4", 20}}));
    ASSERT_TRUE(play("e2e4"));
    EXPECT_EQ(draw(20), (Counts{{"-1", 20}}));
    close_book_file(book_);

    load_position(START_FEN);
    EXPECT_EQ(open_book(""), "");
    ASSERT_NE(book_.stream, nullptr);
    EXPECT_EQ(draw(5), (Counts{{"-1", 5}}));
    close_book_file(book_);

    // Binary garbage: NUL bytes, line ends, long runs without a line end,
    // and the odd move-shaped piece.
    std::mt19937 noise(20240607);
    for (int round = 0; round < 8; round++) {
        std::string bytes;
        const int size = 1000 + static_cast<int>(noise() % 20000);
        for (int i = 0; i < size; i++) {
            const unsigned r = noise() % 100;
            if (r < 5)
                bytes += '\n';
            else if (r < 8)
                bytes += '\0';
            else if (r < 10)
                bytes += "e2e4 ";
            else if (r < 11)
                bytes += "e7e5 ";
            else
                bytes += static_cast<char>(noise() % 256);
        }
        load_position(START_FEN);
        open_book(bytes, round + 1);
        draw(20);
        ASSERT_TRUE(play("e2e4"));
        draw(20);
        ASSERT_TRUE(play("e7e5"));
        draw(20);
        close_book_file(book_);
    }
}

TEST_F(Book, DirectoryNamedBookTxtCountsAsMissing)
{
    ASSERT_EQ(mkdir("book.txt", 0700), 0);
    EXPECT_EQ(printed_by([&] { open_book_file(book_); }), "Opening book missing.\n");
    EXPECT_EQ(book_.stream, nullptr);
    EXPECT_EQ(choose_book_move(book_, pos), -1);
}

TEST_F(Book, MissingBookTxt)
{
    EXPECT_EQ(printed_by([&] { open_book_file(book_); }), "Opening book missing.\n");
    EXPECT_EQ(book_.stream, nullptr);
    EXPECT_EQ(choose_book_move(book_, pos), -1);
}

// Only the first 50 distinct continuations get votes.  After this game
// White has 59 legal moves, and a line for each of the first 55 follows
// the game.
TEST_F(Book, MoreThanFiftyDistinctContinuations)
{
    const std::string game =
        "e2e3 f7f6 d1g4 b8a6 f1b5 e7e5 g4e6 f8e7 d2d4 a6b4 e1e2 b4a6 g1f3 g7g5 e3e4 b7b6 f3e5 h7h5";
    ASSERT_TRUE(play(game));
    std::vector<std::string> legal;
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++)
        if (is_legal_root_move(pos.move_list[i].move))
            legal.push_back(format_move(pos.move_list[i].move).text);
    ASSERT_EQ(legal.size(), 59u);

    std::string book;
    for (int i = 0; i < 55; i++)
        book += game + " " + legal[i] + "\n";
    open_book(book);
    const Counts spread = draw(20000);
    EXPECT_EQ(spread.size(), 50u);
    for (int i = 0; i < 50; i++)
        EXPECT_GT(spread.count(legal[i]), 0u) << legal[i];
    for (int i = 50; i < 55; i++)
        EXPECT_EQ(spread.count(legal[i]), 0u) << legal[i] << " is the continuation number " << i + 1;
    close_book_file(book_);

    // Further lines for a move already in the table still vote: 51 of the
    // 100 votes go to the first move.
    for (int i = 0; i < 45; i++)
        book += game + " " + legal[0] + "\n";
    load_position(START_FEN);
    ASSERT_TRUE(play(game));
    open_book(book);
    const Counts heavy = draw(10000);
    EXPECT_EQ(heavy.size(), 50u);
    EXPECT_NEAR(share(heavy, legal[0], 10000), 46.0 / 100, 0.03);
    for (int i = 50; i < 55; i++)
        EXPECT_EQ(heavy.count(legal[i]), 0u) << legal[i];
}

// After 1. e4 f5 2. Qh5+ the black king is in check, so the book's e7e5
// and e7e6 are generated but illegal: they must not come out, with or
// without another line to choose.
TEST_F(Book, IllegalBookMoveIsSkipped)
{
    const std::string game = "e2e4 f7f5 d1h5 ";
    ASSERT_TRUE(play(game));
    open_book(game + "e7e5 a2a3\n" + game + "e7e6\n");
    EXPECT_EQ(draw(20), (Counts{{"-1", 20}}));
    close_book_file(book_);

    open_book(game + "e7e5 a2a3\n" + game + "g7g6 h5g6\n" + game + "e7e6\n");
    EXPECT_EQ(draw(20), (Counts{{"g7g6", 20}}));
}

// The book's lines begin at the initial position, so it answers only games
// that began there: after any other set-up it has nothing to offer, even
// where its lines' moves could be played.  The move counters do not matter.
TEST_F(Book, AnswersOnlyGamesFromTheInitialPosition)
{
    struct Case {
        const char *fen;
        const char *moves;   // played after the set-up
        const char *answer;  // the only answer, "-1" for none
    };
    const Case cases[] = {
        {START_FEN, "", "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 17 40", "", "e2e4"},
        // An en-passant square that no pawn can have passed over is dropped.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1", "", "e2e4"},
        {START_FEN, "e2e4", "e7e5"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQk - 0 1", "", "-1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "", "-1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "", "-1"},
        {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1", "", "-1"},
        // The position after 1. e4, set up: Black's e7e5 is a first move of
        // no line, and e2e4 is no move of Black's.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "", "-1"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", "", "-1"},
        {"4k3/4p3/8/8/8/8/4P3/4K3 w - -", "e2e4", "-1"},
    };
    for (const Case &c : cases) {
        load_position(c.fen);
        ASSERT_TRUE(play(c.moves)) << c.fen;
        open_book("e2e4 e7e5\ne7e5\n");
        EXPECT_EQ(draw(10), (Counts{{c.answer, 10}})) << c.fen << " " << c.moves;
        close_book_file(book_);
    }
    // A new game from the initial position consults the book again.
    load_position("4k3/8/8/8/8/8/4P3/4K3 w - -");
    load_position(START_FEN);
    open_book("e2e4 e7e5\n");
    EXPECT_EQ(draw(10), (Counts{{"e2e4", 10}}));
}
