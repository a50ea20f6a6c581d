// Move generation: the exact entries, their order and their ordering scores.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/movegen.h"
#include "search/ordering.h"
#include "support.h"

namespace {

struct Entry {
    const char *text;  // from, to and a promotion letter
    int flags;
    int score;
};

Move move_of(const Entry &e)
{
    int promotion = 0;
    if (strlen(e.text) > 4)
        promotion = static_cast<int>(strchr("pnbrqk", e.text[4]) - "pnbrqk");
    return make_move_value(square_of(e.text), square_of(e.text + 2), promotion, e.flags);
}

std::string describe(Move m, int score)
{
    std::string text = std::string(square_names[move_from(m)]) + square_names[move_to(m)];
    if (move_promotion(m))
        text += "pnbrqk"[move_promotion(m)];
    return text + " flags " + std::to_string(move_flags(m)) + " score " + std::to_string(score);
}

// The segment of ply p as text, one entry a line.
std::string segment(int ply)
{
    std::string text;
    for (int i = ply_first_move[ply]; i < ply_first_move[ply + 1]; i++)
        text += describe(move_list[i].move, move_list[i].order_score) + "\n";
    return text;
}

std::string listing(const std::vector<Entry> &entries)
{
    std::string text;
    for (const Entry &e : entries)
        text += describe(move_of(e), e.score) + "\n";
    return text;
}

// Sets up a position without letting set_position repair it.
void raw_position(const char *fen)
{
    load_position(START_FEN);  // keys made
    parse_fen(fen);
    halfmove_clock = 0;
    game_ply = 0;
    search_ply = 0;
    ply_first_move[0] = 0;
}

class MoveGeneration : public testing::Test {
protected:
    void SetUp() override { memset(history_score, 0, sizeof history_score); }
    void TearDown() override { memset(history_score, 0, sizeof history_score); }
};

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

void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

class MoveLists : public MoveGeneration, public testing::WithParamInterface<ListCase> {};

TEST_P(MoveLists, ExactEntriesInOrder)
{
    const ListCase &c = GetParam();
    load_position(c.fen);
    if (c.captures_only)
        generate_captures();
    EXPECT_EQ(ply_first_move[0], 0);
    EXPECT_EQ(segment(0), listing(c.expected)) << c.fen;
}

INSTANTIATE_TEST_SUITE_P(Positions, MoveLists,
                         testing::Values(
                             // Pawns in square order, each single push before its double push;
                             // the knights; then castling by the rights alone, scored as captures
                             // of the own knight (g1) and bishop (c1).
                             ListCase{"start",
                                      START_FEN,
                                      false,
                                      {{"a2a3", P, 0},
                                       {"a2a4", D, 0},
                                       {"b2b3", P, 0},
                                       {"b2b4", D, 0},
                                       {"c2c3", P, 0},
                                       {"c2c4", D, 0},
                                       {"d2d3", P, 0},
                                       {"d2d4", D, 0},
                                       {"e2e3", P, 0},
                                       {"e2e4", D, 0},
                                       {"f2f3", P, 0},
                                       {"f2f4", D, 0},
                                       {"g2g3", P, 0},
                                       {"g2g4", D, 0},
                                       {"h2h3", P, 0},
                                       {"h2h4", D, 0},
                                       {"b1a3", 0, 0},
                                       {"b1c3", 0, 0},
                                       {"g1f3", 0, 0},
                                       {"g1h3", 0, 0},
                                       {"e1g1", CASTLE, CAPTURE_SCORE_BASE + 5},
                                       {"e1c1", CASTLE, CAPTURE_SCORE_BASE + 15}}},
                             ListCase{"start_captures", START_FEN, true, {}},
                             // The pawn's captures come before its push; each is four promotions.
                             ListCase{"promotion",
                                      "3r3k/4P3/8/8/8/8/8/K7 w - -",
                                      false,
                                      {{"e7d8n", PROMO_C, 1000010},
                                       {"e7d8b", PROMO_C, 1000020},
                                       {"e7d8r", PROMO_C, 1000030},
                                       {"e7d8q", PROMO_C, 1000040},
                                       {"e7e8n", PROMO, 1000010},
                                       {"e7e8b", PROMO, 1000020},
                                       {"e7e8r", PROMO, 1000030},
                                       {"e7e8q", PROMO, 1000040},
                                       {"a1a2", 0, 0},
                                       {"a1b2", 0, 0},
                                       {"a1b1", 0, 0}}},
                             ListCase{"promotion_captures",
                                      "3r3k/4P3/8/8/8/8/8/K7 w - -",
                                      true,
                                      {{"e7d8n", PROMO_C, 1000010},
                                       {"e7d8b", PROMO_C, 1000020},
                                       {"e7d8r", PROMO_C, 1000030},
                                       {"e7d8q", PROMO_C, 1000040},
                                       {"e7e8n", PROMO, 1000010},
                                       {"e7e8b", PROMO, 1000020},
                                       {"e7e8r", PROMO, 1000030},
                                       {"e7e8q", PROMO, 1000040}}},
                             // Black: captures score 10 * victim - attacker over the base.
                             ListCase{"black_captures",
                                      "4k3/8/8/3q4/2P1N3/8/8/4K3 b - -",
                                      true,
                                      {{"d5c4", C, CAPTURE_SCORE_BASE + 10 * PAWN - QUEEN},
                                       {"d5e4", C, CAPTURE_SCORE_BASE + 10 * KNIGHT - QUEEN}}},
                             ListCase{"black_promotion",
                                      "4k3/8/8/8/8/8/6p1/4K2R b - -",
                                      false,
                                      {{"e8d8", 0, 0},
                                       {"e8f8", 0, 0},
                                       {"e8d7", 0, 0},
                                       {"e8e7", 0, 0},
                                       {"e8f7", 0, 0},
                                       {"g2h1n", PROMO_C, 1000010},
                                       {"g2h1b", PROMO_C, 1000020},
                                       {"g2h1r", PROMO_C, 1000030},
                                       {"g2h1q", PROMO_C, 1000040},
                                       {"g2g1n", PROMO, 1000010},
                                       {"g2g1b", PROMO, 1000020},
                                       {"g2g1r", PROMO, 1000030},
                                       {"g2g1q", PROMO, 1000040}}},
                             // No side to move, no moves.
                             ListCase{"no_side", "4k3/8/8/8/8/8/4P3/4K3", false, {}}),
                         [](const testing::TestParamInfo<ListCase> &param_info) {
                             return std::string(param_info.param.name);
                         });

struct PushCase {
    const char *fen;
    const char *pawn;
    std::vector<const char *> targets;
};

void PrintTo(const PushCase &c, std::ostream *os) { *os << c.fen << " " << c.pawn; }

class PawnPushes : public MoveGeneration, public testing::WithParamInterface<PushCase> {};

TEST_P(PawnPushes, NoDoublePushWhenBlocked)
{
    const PushCase &c = GetParam();
    load_position(c.fen);
    std::vector<std::string> found, expected;
    for (int i = ply_first_move[0]; i < ply_first_move[1]; i++)
        if (move_from(move_list[i].move) == square_of(c.pawn))
            found.push_back(square_names[move_to(move_list[i].move)]);
    for (const char *t : c.targets)
        expected.push_back(t);
    EXPECT_EQ(found, expected) << c.fen;
}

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

// En passant entries come last, the capture from the a-file side first, and
// score by history like a move to an empty square.
TEST_F(MoveGeneration, EnPassantFromBothSides)
{
    history_score[square_of("c5")][square_of("d6")] = 123;
    history_score[square_of("e5")][square_of("d6")] = 456;
    load_position("4k3/8/8/2PpP3/8/8/8/4K3 w - d6");
    ASSERT_EQ(ep_square, square_of("d6"));
    const int end = ply_first_move[1];
    ASSERT_GE(end, 2);
    EXPECT_EQ(describe(move_list[end - 2].move, move_list[end - 2].order_score),
              describe(move_of({"c5d6", EP, 123}), 123));
    EXPECT_EQ(describe(move_list[end - 1].move, move_list[end - 1].order_score),
              describe(move_of({"e5d6", EP, 456}), 456));
    generate_captures();
    EXPECT_EQ(segment(0), listing({{"c5d6", EP, 123}, {"e5d6", EP, 456}}));

    history_score[square_of("d4")][square_of("e3")] = 7;
    history_score[square_of("f4")][square_of("e3")] = 9;
    load_position("4k3/8/8/8/3pPp2/8/8/4K3 b - e3");
    ASSERT_EQ(ep_square, square_of("e3"));
    generate_captures();
    EXPECT_EQ(segment(0), listing({{"d4e3", EP, 7}, {"f4e3", EP, 9}}));
}

TEST_F(MoveGeneration, EnPassantOnTheEdgeFiles)
{
    load_position("4k3/8/8/pP6/8/8/8/4K3 w - a6");
    generate_captures();
    EXPECT_EQ(segment(0), listing({{"b5a6", EP, 0}}));
    load_position("4k3/8/8/8/6Pp/8/8/4K3 b - g3");
    generate_captures();
    EXPECT_EQ(segment(0), listing({{"h4g3", EP, 0}}));
    load_position("4k3/8/8/6Pp/8/8/8/4K3 w - h6");
    generate_captures();
    EXPECT_EQ(segment(0), listing({{"g5h6", EP, 0}}));
    // A pawn on the far file of the same rank is no neighbour.
    load_position("4k3/8/7P/p7/8/8/8/4K3 w - a6");
    ASSERT_EQ(ep_square, square_of("a6"));
    generate_captures();
    EXPECT_EQ(segment(0), "");
    load_position("4k3/8/8/8/7P/p7/8/4K3 b - h3");
    ASSERT_EQ(ep_square, square_of("h3"));
    generate_captures();
    EXPECT_EQ(segment(0), "");
}

struct CastleListCase {
    const char *fen;
    bool raw;  // parse_fen only: the rights stay whatever the board
    std::vector<const char *> castlings;
};

void PrintTo(const CastleListCase &c, std::ostream *os) { *os << c.fen << (c.raw ? " (as read)" : ""); }

class CastlingEntries : public MoveGeneration, public testing::WithParamInterface<CastleListCase> {};

// Castling is listed from the rights alone; make_move judges the rest.
TEST_P(CastlingEntries, ListedFromTheRightsAlone)
{
    const CastleListCase &c = GetParam();
    if (c.raw) {
        raw_position(c.fen);
        generate_moves();
    } else {
        load_position(c.fen);
    }
    std::vector<std::string> found, expected;
    for (int i = ply_first_move[0]; i < ply_first_move[1]; i++) {
        const Move m = move_list[i].move;
        if (move_flags(m) & MOVE_CASTLE) {
            EXPECT_EQ(move_flags(m), MOVE_CASTLE);
            found.push_back(std::string(square_names[move_from(m)]) + square_names[move_to(m)]);
        }
    }
    for (const char *t : c.castlings)
        expected.push_back(t);
    EXPECT_EQ(found, expected) << c.fen;
}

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

TEST_F(MoveGeneration, CastlingScoresByTheLandingSquare)
{
    // g1 empty: the history credit; c1 holds the own bishop: scored as if
    // the king captured it.
    history_score[square_of("e1")][square_of("g1")] = 31;
    history_score[square_of("e1")][square_of("c1")] = 17;
    load_position("r3k2r/8/8/8/8/8/8/R1B1K2R w KQkq -");
    std::vector<int> scores;
    for (int i = ply_first_move[0]; i < ply_first_move[1]; i++)
        if (move_flags(move_list[i].move) & MOVE_CASTLE)
            scores.push_back(move_list[i].order_score);
    EXPECT_EQ(scores, (std::vector<int>{31, CAPTURE_SCORE_BASE + 10 * BISHOP - KING}));
}

// Generating again, at the same ply or after moves made at deeper plies,
// writes the same segment in the same place.
TEST_F(MoveGeneration, GeneratingTwiceGivesTheSameSegment)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        const std::string first = segment(0);
        const int first_end = ply_first_move[1];
        generate_moves();
        EXPECT_EQ(ply_first_move[1], first_end) << fen;
        EXPECT_EQ(segment(0), first) << fen;
        // A ply-1 segment starts where ply 0 ends and leaves ply 0 alone.
        search_ply = 1;
        generate_moves();
        EXPECT_EQ(ply_first_move[1], first_end) << fen;
        EXPECT_GE(ply_first_move[2], first_end) << fen;
        search_ply = 0;
        EXPECT_EQ(segment(0), first) << fen;
        generate_captures();
        const std::string captures = segment(0);
        generate_captures();
        EXPECT_EQ(segment(0), captures) << fen;
    }
}
