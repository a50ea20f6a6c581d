// Polyglot books: the key of a position against the published test keys
// and against a book that polyglot's own make-book wrote, the move field
// (castling as the king taking its rook, promotions), the draw by weight
// and seed, and the books that are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "book/book.h"
#include "book/polyglot.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "position/san.h"
#include "support.h"

namespace {

// The fixture: games of the engine against itself (polyglot_games.pgn) and
// the book that `polyglot make-book -pgn polyglot_games.pgn -bin
// polyglot_games.bin -min-game 1 -max-ply 40` made of them, so that every
// move of the first 40 plies of every game has an entry.
const std::string FIXTURE_PGN = VEXA_TEST_DATA "/books/polyglot_games.pgn";
const std::string FIXTURE_BIN = VEXA_TEST_DATA "/books/polyglot_games.bin";
constexpr int FIXTURE_MAX_PLY = 40;

const char *const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

struct RawEntry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
};

// The entries of a book file, read here byte by byte without the engine's
// reader.
std::vector<RawEntry> read_raw_book(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::vector<RawEntry> entries;
    unsigned char b[16];
    while (in.read(reinterpret_cast<char *>(b), sizeof b)) {
        RawEntry e{0, 0, 0};
        for (int k = 0; k < 8; k++)
            e.key = e.key << 8 | b[k];
        e.move = static_cast<uint16_t>(b[8] << 8 | b[9]);
        e.weight = static_cast<uint16_t>(b[10] << 8 | b[11]);
        entries.push_back(e);
    }
    return entries;
}

std::string entry_bytes(uint64_t key, uint16_t move, uint16_t weight)
{
    std::string bytes(16, '\0');
    for (int k = 0; k < 8; k++)
        bytes[k] = static_cast<char>(key >> (56 - 8 * k));
    bytes[8] = static_cast<char>(move >> 8);
    bytes[9] = static_cast<char>(move);
    bytes[10] = static_cast<char>(weight >> 8);
    bytes[11] = static_cast<char>(weight);
    return bytes;
}

// The move field of coordinate text: "e1h1", "e7e8q".
uint16_t move_code(const char *text)
{
    const int from_file = text[0] - 'a', from_rank = text[1] - '1';
    const int to_file = text[2] - 'a', to_rank = text[3] - '1';
    const int promotion = text[4] ? static_cast<int>(strchr("nbrq", text[4]) - "nbrq") + 1 : 0;
    return static_cast<uint16_t>(to_file | to_rank << 3 | from_file << 6 | from_rank << 9 | promotion << 12);
}

// The SAN moves of each game of a PGN file as simple as the match runner
// writes: tag lines, then move numbers, moves and the result.
std::vector<std::vector<std::string>> read_games(const std::string &path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::vector<std::string>> games;
    std::string line;
    bool in_moves = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '[') {
            in_moves = false;
            continue;
        }
        if (!in_moves)
            games.emplace_back();
        in_moves = true;
        std::istringstream words(line);
        std::string w;
        while (words >> w)
            if (!isdigit(static_cast<unsigned char>(w[0])) && w != "*")
                games.back().push_back(w);
    }
    return games;
}

// A temporary file of the given bytes, removed at the end of the test.
class TempFile {
public:
    explicit TempFile(const std::string &bytes, const char *suffix = ".bin")
    {
        char name[] = "/tmp/vexa_polyglot_XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
        path_ = std::string(name) + suffix;
        EXPECT_EQ(rename(name, path_.c_str()), 0);
    }
    ~TempFile() { unlink(path_.c_str()); }
    const char *path() const { return path_.c_str(); }

private:
    std::string path_;
};

std::string fixture_bytes()
{
    std::ifstream in(FIXTURE_BIN, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

// The test keys that come with the format's definition: the start, pawn
// pushes with and without a pawn beside that could take en passant, lost
// castling rights.
TEST(PolyglotKey, PublishedTestKeys)
{
    const std::pair<const char *, uint64_t> cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cull},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ull},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ull},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ull},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ull},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ull},
        {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ull},
        {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ull},
        {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ull},
    };
    for (const auto &[fen, key] : cases) {
        SCOPED_TRACE(fen);
        load_position(fen);
        EXPECT_EQ(polyglot_key(pos), key);
    }
}

// Every position of the first 40 plies of the fixture's games, keyed by the
// engine, finds the entry polyglot wrote for the move played there, read
// back as that move; and every entry of the book is found so.  Keys and
// moves (castling included: the games castle) are read as polyglot writes
// them.
TEST(PolyglotKey, FindsEveryEntryOfABookPolyglotMade)
{
    std::multimap<uint64_t, uint16_t> book;
    for (const RawEntry &e : read_raw_book(FIXTURE_BIN))
        book.emplace(e.key, e.move);
    ASSERT_GT(book.size(), 100u);
    std::set<std::pair<uint64_t, uint16_t>> found;
    int castles = 0, positions = 0;
    const auto games = read_games(FIXTURE_PGN);
    ASSERT_GE(games.size(), 8u);
    for (size_t g = 0; g < games.size(); g++) {
        load_position(START_FEN);
        for (int ply = 0; ply < static_cast<int>(games[g].size()) && ply < FIXTURE_MAX_PLY; ply++) {
            const std::string &san = games[g][ply];
            SCOPED_TRACE("game " + std::to_string(g + 1) + " ply " + std::to_string(ply + 1) + " " + san);
            Move played;
            ASSERT_EQ(parse_san(pos, san.c_str(), played), SAN_FOUND);
            const uint64_t key = polyglot_key(pos);
            bool listed = false;
            const auto [first, last] = book.equal_range(key);
            for (auto it = first; it != last; ++it)
                if (polyglot_move(pos, it->second) == played) {
                    listed = true;
                    found.insert(*it);
                }
            EXPECT_TRUE(listed) << "no entry for the move played";
            castles += (move_flags(played) & MOVE_CASTLE) != 0;
            positions++;
            pos.search_ply = 0;
            ASSERT_TRUE(make_move(pos, played));
            pos.search_ply = 0;
            generate_moves(pos);
        }
    }
    EXPECT_GT(castles, 4);
    EXPECT_GE(positions, static_cast<int>(book.size()));
    EXPECT_EQ(found.size(), book.size()) << "entries no position of the games reached";
}

// The move field: castling stands as the king taking its own rook, and is
// read so only when the castling is legal; a promotion needs its piece; a
// field that names no legal move reads as none.
TEST(PolyglotMove, CastlingPromotionsAndMovesThatAreNotThere)
{
    struct Case {
        const char *fen;
        const char *code;  // the field as coordinate text
        const char *move;  // the engine's move, or "" for none
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1h1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1a1", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8h8", "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8a8", "e8c8"},
        // No right to castle: the king cannot take its own rook either.
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", "e1h1", ""},
        // Some books write the king's own move: that is the castling too.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1", "e1f1"},
        // A king beside its rook on h1, not on e1: an ordinary move.
        {"4k3/8/8/8/8/8/8/4RK1R w - -", "f1g1", "f1g1"},
        {"4k3/8/8/8/8/8/8/4RK1R w - -", "f1h1", ""},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8q", "a7a8q"},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8n", "a7a8n"},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8", ""},
        {"4k3/8/8/8/8/8/P7/4K3 w - -", "a2a3q", ""},
        {START_FEN, "e2e4", "e2e4"},
        {START_FEN, "e2e5", ""},
        {START_FEN, "e7e5", ""},
        // Legal in shape, but it leaves the king in check.
        {"4k3/8/8/8/8/8/3r4/4K3 w - -", "e1d1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.code);
        load_position(c.fen);
        const Move m = polyglot_move(pos, move_code(c.code));
        EXPECT_EQ(m == 0 ? std::string() : std::string(format_move(m).text), c.move);
    }
}

// A book of the start position among other positions' entries: moves are
// drawn in proportion to their weights, never one of weight 0 nor one that
// is not legal, the same move for the same seed, and none where the book
// has no entry.
TEST(PolyglotDraw, ByWeightAndReproducibleFromTheSeed)
{
    load_position(START_FEN);
    const uint64_t start = polyglot_key(pos);
    load_position(AFTER_E4);
    const uint64_t after_e4 = polyglot_key(pos);
    load_position(START_FEN);
    std::map<uint64_t, std::string> entries;  // sorted by key, as a book is
    for (uint64_t k = 1; k <= 200; k++)
        entries[k * 0x0123456789ABCDEFull] += entry_bytes(k * 0x0123456789ABCDEFull, move_code("a2a3"), 1);
    entries[start] = entry_bytes(start, move_code("e2e4"), 300) + entry_bytes(start, move_code("g1f3"), 0) +
                     entry_bytes(start, move_code("e1e2"), 5000) + entry_bytes(start, move_code("d2d4"), 60) +
                     entry_bytes(start, move_code("d2d4"), 40);
    entries[after_e4] = entry_bytes(after_e4, move_code("e7e5"), 1);
    std::string bytes;
    for (const auto &[key, text] : entries)
        bytes += text;
    const TempFile file(bytes);
    BookFile book;
    char why[128] = "";
    ASSERT_TRUE(open_book_at(book, file.path(), why, sizeof why)) << why;
    ASSERT_TRUE(book.polyglot);
    EXPECT_EQ(book.polyglot_entries, static_cast<long>(bytes.size() / 16));

    std::map<std::string, int> counts;
    constexpr int DRAWS = 4000;
    for (uint64_t seed = 0; seed < DRAWS; seed++) {
        const Move m = choose_polyglot_move(book.stream, book.polyglot_entries, seed, pos);
        ASSERT_NE(m, -1);
        EXPECT_EQ(choose_polyglot_move(book.stream, book.polyglot_entries, seed, pos), m);
        counts[format_move(m).text]++;
    }
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_NEAR(counts["e2e4"] / static_cast<double>(DRAWS), 0.75, 0.03);
    EXPECT_NEAR(counts["d2d4"] / static_cast<double>(DRAWS), 0.25, 0.03);

    // The game's rules for when a book answers hold for this book too: the
    // position after 1.e4 has its entry, but a game set up there from FEN
    // text gets no book move, while the game that played 1.e4 does.
    load_position(AFTER_E4);
    EXPECT_EQ(format_move(choose_polyglot_move(book.stream, book.polyglot_entries, 7, pos)).text, std::string("e7e5"));
    EXPECT_EQ(choose_book_move(book, pos), -1);
    load_position(START_FEN);
    pos.search_ply = 0;
    ASSERT_TRUE(make_move(pos, find_root_move("e2e4")));
    pos.search_ply = 0;
    generate_moves(pos);
    EXPECT_EQ(format_move(choose_book_move(book, pos)).text, std::string("e7e5"));
    load_position("rnbqkbnr/pppppppp/8/8/8/3P4/PPP1PPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(choose_polyglot_move(book.stream, book.polyglot_entries, 7, pos), -1);
    close_book_file(book);
}

// What is no whole, sorted book is refused with the reason; an empty book
// is a book without moves.  A name that does not end in ".bin" is a text
// book, whatever it holds.
TEST(PolyglotBook, RefusedFilesAndTheirReasons)
{
    const std::string good = fixture_bytes();
    ASSERT_EQ(good.size() % 16, 0u);
    ASSERT_GT(good.size(), 64u);
    // The first and the last entry exchanged.
    const std::string swapped = good.substr(good.size() - 16) + good.substr(16, good.size() - 32) + good.substr(0, 16);
    const std::string truncated_why =
        "its size (" + std::to_string(good.size() - 5) + " bytes) is not a whole number of 16-byte entries";
    const std::string unsorted_why =
        "its entries are not sorted by key (entry 2 of " + std::to_string(good.size() / 16) + ")";
    struct Case {
        const char *name;
        std::string bytes;
        const char *suffix;
        std::string why;  // "" when the book opens
    };
    const Case cases[] = {
        {"whole", good, ".bin", ""},
        {"upper_case_name", good, ".BIN", ""},
        {"empty", "", ".bin", ""},
        {"truncated", good.substr(0, good.size() - 5), ".bin", truncated_why},
        {"one_byte", "x", ".bin", "its size (1 bytes) is not a whole number of 16-byte entries"},
        {"unsorted", swapped, ".bin", unsorted_why},
        {"binary_as_text_book", swapped.substr(0, 17), ".txt", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(c.bytes, c.suffix);
        char why[128] = "";
        BookFile book;
        const bool opened = open_book_at(book, file.path(), why, sizeof why);
        EXPECT_EQ(opened, c.why.empty());
        EXPECT_EQ(opened ? "" : std::string(why), c.why);
        EXPECT_EQ(book.stream != nullptr, opened);
        EXPECT_EQ(book.polyglot, opened && strcmp(c.suffix, ".txt") != 0);
        EXPECT_EQ(check_book_file(file.path(), why, sizeof why), opened);
        close_book_file(book);
    }
    char why[128] = "";
    EXPECT_FALSE(check_book_file("/nonexistent.bin", why, sizeof why));
    EXPECT_STREQ(why, "No such file or directory");
    EXPECT_FALSE(check_book_file("/", why, sizeof why));
    EXPECT_STREQ(why, "Is a directory");
}
