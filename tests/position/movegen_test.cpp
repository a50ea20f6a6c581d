// Move generation: the exact entries and their order (the ordering scores
// are the search's: tests/search/scoring_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/movegen.h"
#include "support.h"

namespace {

// One expected move written by hand. The flags must be given in full, since the tests compare the
// whole flag value and not single bits.
struct Entry {
    const char *text;  // from, to and a promotion letter
    int flags;
};

// The promotion code is the letter's index in "pnbrqk": "e7d8n" gives 1 and "e7e8q" gives 4. A
// four-character text leaves it at 0, which stands for no promotion, so the fifth character, when
// present, must be one of those six letters.
Move move_of(const Entry &e)
{
    int promotion = 0;
    if (strlen(e.text) > 4)
        promotion = static_cast<int>(strchr("pnbrqk", e.text[4]) - "pnbrqk");
    // Both calls pass the rest of the text, not a cut-out square: for "e7d8n" the second gets
    // "d8n". This relies on square_of reading two characters and ignoring what follows.
    return make_move_value(square_of(e.text), square_of(e.text + 2), promotion, e.flags);
}

// Moves are compared as text so that a failed test shows squares and flags instead of a packed
// number. The promotion letter comes from the same index as in move_of, so "e7d8q" survives the
// round trip.
std::string describe(Move m)
{
    std::string text = std::string(square_names[move_from(m)]) + square_names[move_to(m)];
    if (move_promotion(m))
        text += "pnbrqk"[move_promotion(m)];
    return text + " flags " + std::to_string(move_flags(m));
}

// The segment of ply p as text, one entry a line.
std::string segment(int ply)
{
    std::string text;
    // The segment is half open: ply_first_move[ply + 1] is both its end and the start of the next
    // ply's segment. Equal bounds mean no moves and give an empty string.
    for (int i = pos.ply_first_move[ply]; i < pos.ply_first_move[ply + 1]; i++)
        text += describe(pos.move_list[i].move) + "\n";
    return text;
}

// Expected entries go through move_of and describe, the same path that segment uses, so the two
// strings match only when the moves, their order and their number all match. An empty list gives
// "", like an empty segment.
std::string listing(const std::vector<Entry> &entries)
{
    std::string text;
    for (const Entry &e : entries)
        text += describe(move_of(e)) + "\n";
    return text;
}

// Sets up a position without letting set_position repair it.
void raw_position(const char *fen)
{
    load_position(START_FEN);  // keys made
    // Overwrites the start position with the fields just as they are read, so rights without a
    // king or rook in place survive.
    parse_fen(pos, fen);
    // The counters and the start of the list are reset by hand, so that the next generation writes
    // ply 0 from index 0. No moves are generated here: the list is stale until the caller runs
    // generate_moves.
    pos.halfmove_clock = 0;
    pos.game_ply = 0;
    pos.search_ply = 0;
    pos.ply_first_move[0] = 0;
}

// Flag sets as the generator is expected to write them. Pawn moves carry MOVE_PAWN beside their
// special flags, en passant also counts as a capture, and castling stands alone.
constexpr int P = MOVE_PAWN;
constexpr int D = MOVE_PAWN | MOVE_PAWN_DOUBLE;
constexpr int C = MOVE_CAPTURE;
constexpr int PROMO = MOVE_PAWN | MOVE_PROMOTION;
constexpr int PROMO_C = MOVE_PAWN | MOVE_PROMOTION | MOVE_CAPTURE;
constexpr int EP = MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN;
constexpr int CASTLE = MOVE_CASTLE;

}  // namespace

struct ListCase {
    const char *name;
    const char *fen;
    bool captures_only;
    std::vector<Entry> expected;
};

// GoogleTest finds this overload through the type's namespace, so it has to stay beside ListCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

class MoveLists : public testing::TestWithParam<ListCase> {};

TEST_P(MoveLists, ExactEntriesInOrder)
{
    const ListCase &c = GetParam();
    // Loading already generates the full move list at ply 0, which is why the other cases need no
    // call of their own.
    load_position(c.fen);
    // Writes over the full list just made, in the same ply 0 segment.
    if (c.captures_only)
        generate_captures(pos);
    EXPECT_EQ(pos.ply_first_move[0], 0);
    EXPECT_EQ(segment(0), listing(c.expected)) << c.fen;
}

// The order follows the board from the eighth rank down, not the kind of piece: in black_promotion
// the king on e8 comes before the pawn on g2, in promotion the pawn on e7 before the king on a1.
// Quiet promotions belong to the captures list too. The last argument turns each name into part of
// a test name, so names must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Positions, MoveLists,
    testing::Values(
        // Pawns in square order, each single push before its double push;
        // the knights; then castling by the rights alone, though the own
        // knight (g1) and bishop (c1) stand in the way.
        ListCase{"start", START_FEN, false, {{"a2a3", P},      {"a2a4", D},     {"b2b3", P}, {"b2b4", D}, {"c2c3", P},
                                             {"c2c4", D},      {"d2d3", P},     {"d2d4", D}, {"e2e3", P}, {"e2e4", D},
                                             {"f2f3", P},      {"f2f4", D},     {"g2g3", P}, {"g2g4", D}, {"h2h3", P},
                                             {"h2h4", D},      {"b1a3", 0},     {"b1c3", 0}, {"g1f3", 0}, {"g1h3", 0},
                                             {"e1g1", CASTLE}, {"e1c1", CASTLE}}},
        ListCase{"start_captures", START_FEN, true, {}},
        // The pawn's captures come before its push; each is four promotions.
        ListCase{"promotion",
                 "3r3k/4P3/8/8/8/8/8/K7 w - -",
                 false,
                 {{"e7d8n", PROMO_C},
                  {"e7d8b", PROMO_C},
                  {"e7d8r", PROMO_C},
                  {"e7d8q", PROMO_C},
                  {"e7e8n", PROMO},
                  {"e7e8b", PROMO},
                  {"e7e8r", PROMO},
                  {"e7e8q", PROMO},
                  {"a1a2", 0},
                  {"a1b2", 0},
                  {"a1b1", 0}}},
        ListCase{"promotion_captures",
                 "3r3k/4P3/8/8/8/8/8/K7 w - -",
                 true,
                 {{"e7d8n", PROMO_C},
                  {"e7d8b", PROMO_C},
                  {"e7d8r", PROMO_C},
                  {"e7d8q", PROMO_C},
                  {"e7e8n", PROMO},
                  {"e7e8b", PROMO},
                  {"e7e8r", PROMO},
                  {"e7e8q", PROMO}}},
        // Black: the queen's two captures, in the order of its rays.
        ListCase{"black_captures", "4k3/8/8/3q4/2P1N3/8/8/4K3 b - -", true, {{"d5c4", C}, {"d5e4", C}}},
        ListCase{"black_promotion",
                 "4k3/8/8/8/8/8/6p1/4K2R b - -",
                 false,
                 {{"e8d8", 0},
                  {"e8f8", 0},
                  {"e8d7", 0},
                  {"e8e7", 0},
                  {"e8f7", 0},
                  {"g2h1n", PROMO_C},
                  {"g2h1b", PROMO_C},
                  {"g2h1r", PROMO_C},
                  {"g2h1q", PROMO_C},
                  {"g2g1n", PROMO},
                  {"g2g1b", PROMO},
                  {"g2g1r", PROMO},
                  {"g2g1q", PROMO}}},
        // No side to move, no moves.
        ListCase{"no_side", "4k3/8/8/8/8/8/4P3/4K3", false, {}}),
    [](const testing::TestParamInfo<ListCase> &param_info) { return std::string(param_info.param.name); });

// The targets of one pawn in generation order. A promoting push appears once for each piece, so c2
// lists c1 four times.
struct PushCase {
    const char *fen;
    const char *pawn;
    std::vector<const char *> targets;
};

void PrintTo(const PushCase &c, std::ostream *os) { *os << c.fen << " " << c.pawn; }

class PawnPushes : public testing::TestWithParam<PushCase> {};

TEST_P(PawnPushes, NoDoublePushWhenBlocked)
{
    const PushCase &c = GetParam();
    load_position(c.fen);
    std::vector<std::string> found, expected;
    // Keeps the entries of the pawn under test; king and knight moves in the same segment are
    // skipped.
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++)
        if (move_from(pos.move_list[i].move) == square_of(c.pawn))
            found.push_back(square_names[move_to(pos.move_list[i].move)]);
    // Copied into strings so that the comparison looks at the characters and not at the pointers.
    for (const char *t : c.targets)
        expected.push_back(t);
    EXPECT_EQ(found, expected) << c.fen;
}

// A piece of either colour directly ahead stops both pushes, while one two squares ahead stops
// just the double push. The pawn on e3 has left its starting rank and gets a single push even with
// e5 empty.
INSTANTIATE_TEST_SUITE_P(Blocks, PawnPushes,
                         testing::Values(PushCase{"4k3/8/8/8/8/8/4P3/4K3 w - -", "e2", {"e3", "e4"}},
                                         PushCase{"4k3/8/8/8/8/4n3/4P3/4K3 w - -", "e2", {}},
                                         PushCase{"4k3/8/8/8/8/4N3/4P3/4K3 w - -", "e2", {}},
                                         PushCase{"4k3/8/8/8/4n3/8/4P3/4K3 w - -", "e2", {"e3"}},
                                         PushCase{"4k3/8/8/8/8/4P3/8/4K3 w - -", "e3", {"e4"}},
                                         PushCase{"4k3/4p3/8/8/8/8/8/4K3 b - -", "e7", {"e6", "e5"}},
                                         PushCase{"4k3/4p3/4N3/8/8/8/8/4K3 b - -", "e7", {}},
                                         PushCase{"4k3/4p3/8/4B3/8/8/8/4K3 b - -", "e7", {"e6"}},
                                         PushCase{"4k3/8/8/8/8/8/2p5/4K3 b - -", "c2", {"c1", "c1", "c1", "c1"}}));

// En passant entries come last, the capture from the a-file side first.
TEST(MoveGeneration, EnPassantFromBothSides)
{
    load_position("4k3/8/8/2PpP3/8/8/8/4K3 w - d6");
    // Checked first, so that a dropped en passant square shows up as such and not as missing
    // moves.
    ASSERT_EQ(pos.ep_square, square_of("d6"));
    const int end = pos.ply_first_move[1];
    // Guards the two reads below, which would otherwise index before the start of the list.
    ASSERT_GE(end, 2);
    EXPECT_EQ(describe(pos.move_list[end - 2].move), describe(move_of({"c5d6", EP})));
    EXPECT_EQ(describe(pos.move_list[end - 1].move), describe(move_of({"e5d6", EP})));
    // Nothing else can be taken here, so the captures list must hold these two entries alone.
    generate_captures(pos);
    EXPECT_EQ(segment(0), listing({{"c5d6", EP}, {"e5d6", EP}}));

    load_position("4k3/8/8/8/3pPp2/8/8/4K3 b - e3");
    ASSERT_EQ(pos.ep_square, square_of("e3"));
    generate_captures(pos);
    EXPECT_EQ(segment(0), listing({{"d4e3", EP}, {"f4e3", EP}}));
}

TEST(MoveGeneration, EnPassantOnTheEdgeFiles)
{
    // With the target on an edge file there is one neighbouring file, so at most one pawn can
    // capture.
    load_position("4k3/8/8/pP6/8/8/8/4K3 w - a6");
    generate_captures(pos);
    EXPECT_EQ(segment(0), listing({{"b5a6", EP}}));
    load_position("4k3/8/8/8/6Pp/8/8/4K3 b - g3");
    generate_captures(pos);
    EXPECT_EQ(segment(0), listing({{"h4g3", EP}}));
    load_position("4k3/8/8/6Pp/8/8/8/4K3 w - h6");
    generate_captures(pos);
    EXPECT_EQ(segment(0), listing({{"g5h6", EP}}));
    // A pawn on the far file of the same rank is no neighbour.
    load_position("4k3/8/7P/p7/8/8/8/4K3 w - a6");
    // The en passant square must still be set, or the empty list below would prove nothing. With
    // squares counted row by row, h6 lies seven after a6, the same step that leads from d6 to c5,
    // so a generator that ignored the board edge would take the h6 pawn for a capturer.
    ASSERT_EQ(pos.ep_square, square_of("a6"));
    generate_captures(pos);
    EXPECT_EQ(segment(0), "");
    load_position("4k3/8/8/8/7P/p7/8/4K3 b - h3");
    // The mirrored wrap for Black: a3 lies seven before h3, just as e4 lies seven before d3.
    ASSERT_EQ(pos.ep_square, square_of("h3"));
    generate_captures(pos);
    EXPECT_EQ(segment(0), "");
}

struct CastleListCase {
    const char *fen;
    bool raw;  // parse_fen only: the rights stay whatever the board
    std::vector<const char *> castlings;
};

void PrintTo(const CastleListCase &c, std::ostream *os) { *os << c.fen << (c.raw ? " (as read)" : ""); }

class CastlingEntries : public testing::TestWithParam<CastleListCase> {};

// Castling is listed from the rights alone; make_move judges the rest.
TEST_P(CastlingEntries, ListedFromTheRightsAlone)
{
    const CastleListCase &c = GetParam();
    if (c.raw) {
        raw_position(c.fen);
        // Needed because raw_position leaves the list unfilled; load_position in the other branch
        // does this itself.
        generate_moves(pos);
    } else {
        load_position(c.fen);
    }
    std::vector<std::string> found, expected;
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
        const Move m = pos.move_list[i].move;
        if (move_flags(m) & MOVE_CASTLE) {
            // A castling entry must carry no other flag, so equality is tested after the bit test
            // has picked it out.
            EXPECT_EQ(move_flags(m), MOVE_CASTLE);
            found.push_back(std::string(square_names[move_from(m)]) + square_names[move_to(m)]);
        }
    }
    for (const char *t : c.castlings)
        expected.push_back(t);
    EXPECT_EQ(found, expected) << c.fen;
}

// The king's side is listed before the queen's side. Just the side to move counts: "Qk" with White
// to move gives e1c1 alone, and White's rights give nothing when Black is to move.
INSTANTIATE_TEST_SUITE_P(Rights, CastlingEntries,
                         testing::Values(CastleListCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false, {"e1g1", "e1c1"}},
                                         CastleListCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", false, {"e8g8", "e8c8"}},
                                         CastleListCase{"r3k2r/8/8/8/8/8/8/R3K2R w Qk -", false, {"e1c1"}},
                                         // Blocked and in check: still listed.
                                         CastleListCase{"r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq -", false, {"e1g1", "e1c1"}},
                                         CastleListCase{"r3k2r/8/8/8/8/8/4r3/R3K2R w KQ -", false, {"e1g1", "e1c1"}},
                                         // Rights the board does not support, kept by the raw reader.
                                         CastleListCase{"4k3/8/8/8/8/8/8/4K3 w KQ -", true, {"e1g1", "e1c1"}},
                                         CastleListCase{"4k3/8/8/8/8/8/8/4K3 b kq -", true, {"e8g8", "e8c8"}},
                                         CastleListCase{"4k3/8/8/8/8/8/8/4K3 b KQ -", true, {}},
                                         CastleListCase{"4k3/8/8/8/8/8/8/4K3 w kq -", true, {}}));

// Generating again, at the same ply or after moves made at deeper plies,
// writes the same segment in the same place.
TEST(MoveGeneration, GeneratingTwiceGivesTheSameSegment)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    // Stops here if the file cannot be opened; otherwise the loop would run over nothing and the
    // test would pass.
    ASSERT_TRUE(suite.good());
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        const std::string first = segment(0);
        // Saved before anything is regenerated, as the mark that both later runs must reproduce.
        const int first_end = pos.ply_first_move[1];
        generate_moves(pos);
        EXPECT_EQ(pos.ply_first_move[1], first_end) << fen;
        EXPECT_EQ(segment(0), first) << fen;
        // A ply-1 segment starts where ply 0 ends and leaves ply 0 alone.
        pos.search_ply = 1;
        // No move has been made, so this is the same position generated one ply deeper. It must
        // start at first_end, and its own end may equal its start when there are no moves.
        generate_moves(pos);
        EXPECT_EQ(pos.ply_first_move[1], first_end) << fen;
        EXPECT_GE(pos.ply_first_move[2], first_end) << fen;
        // Back to ply 0 before the captures are generated, since search_ply selects the segment
        // that is written.
        pos.search_ply = 0;
        EXPECT_EQ(segment(0), first) << fen;
        // The captures list replaces the full one, so it is compared with its own second run and
        // not with the first listing.
        generate_captures(pos);
        const std::string captures = segment(0);
        generate_captures(pos);
        EXPECT_EQ(segment(0), captures) << fen;
    }
}
