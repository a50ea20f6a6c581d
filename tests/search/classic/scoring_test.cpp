// The ordering scores the search gives freshly generated moves: a
// promotion by the piece it becomes, whatever it captures; any other move
// to an occupied square (castling onto an own piece too) by victim and
// attacker; every other move, en passant included, by its history credit.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/movegen.h"
#include "search/classic/ordering.h"
#include "search/search.h"
#include "support.h"

namespace {

// The history table the scores read (with the other tables of the classic
// search, too big for the stack).
ClassicSearch search;

// A move as text: from, to and a promotion letter.
std::string text_of(Move m)
{
    std::string text = std::string(square_names[move_from(m)]) + square_names[move_to(m)];
    if (move_promotion(m))
        text += "pnbrqk"[move_promotion(m)];
    return text;
}

// The segment of ply p with its scores, one entry a line.
std::string scored_segment(int ply)
{
    std::string text;
    for (int i = pos.ply_first_move[ply]; i < pos.ply_first_move[ply + 1]; i++)
        text += text_of(pos.move_list[i].move) + " " + std::to_string(pos.move_list[i].order_score) + "\n";
    return text;
}

class Scoring : public testing::Test {
protected:
    void SetUp() override { memset(search.history_score, 0, sizeof search.history_score); }
    void TearDown() override { memset(search.history_score, 0, sizeof search.history_score); }
};

struct ScoreCase {
    const char *name;
    const char *fen;
    bool captures_only;
    // History credits by from-to text, set before scoring.
    std::vector<std::pair<const char *, int>> credits;
    // The score of each entry named here; every other entry scores 0.
    std::vector<std::pair<const char *, int>> scores;
};

void PrintTo(const ScoreCase &c, std::ostream *os) { *os << c.name; }

class ScoredLists : public Scoring, public testing::WithParamInterface<ScoreCase> {};

}  // namespace

TEST_P(ScoredLists, EveryEntryGetsItsScore)
{
    const ScoreCase &c = GetParam();
    for (const auto &[move, credit] : c.credits)
        search.history_score[square_of(move)][square_of(move + 2)] = credit;
    load_position(c.fen);
    if (c.captures_only)
        generate_scored_captures(pos, search);
    else
        generate_scored_moves(pos, search);

    std::map<std::string, int> named(c.scores.begin(), c.scores.end());
    std::string expected;
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
        const std::string text = text_of(pos.move_list[i].move);
        const auto found = named.find(text);
        expected += text + " " + std::to_string(found == named.end() ? 0 : found->second) + "\n";
        if (found != named.end())
            named.erase(found);
    }
    EXPECT_EQ(scored_segment(0), expected) << c.fen;
    for (const auto &[text, score] : named)
        ADD_FAILURE() << text << " (score " << score << ") was not generated";
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ScoredLists,
    testing::Values(
        // Castling is scored by its landing square: here the own knight
        // (g1) and bishop (c1), as if the king captured them.
        ScoreCase{"start", START_FEN, false, {}, {{"e1g1", CAPTURE_SCORE_BASE + 5}, {"e1c1", CAPTURE_SCORE_BASE + 15}}},
        // Promotions score by the piece they become, whether they capture
        // or not, and whatever history credit their squares have.
        ScoreCase{"promotion",
                  "3r3k/4P3/8/8/8/8/8/K7 w - -",
                  false,
                  {{"e7d8", 55}, {"e7e8", 66}},
                  {{"e7d8n", 1000010},
                   {"e7d8b", 1000020},
                   {"e7d8r", 1000030},
                   {"e7d8q", 1000040},
                   {"e7e8n", 1000010},
                   {"e7e8b", 1000020},
                   {"e7e8r", 1000030},
                   {"e7e8q", 1000040}}},
        ScoreCase{"promotion_captures",
                  "3r3k/4P3/8/8/8/8/8/K7 w - -",
                  true,
                  {},
                  {{"e7d8n", 1000010},
                   {"e7d8b", 1000020},
                   {"e7d8r", 1000030},
                   {"e7d8q", 1000040},
                   {"e7e8n", 1000010},
                   {"e7e8b", 1000020},
                   {"e7e8r", 1000030},
                   {"e7e8q", 1000040}}},
        // Black: captures score 10 * victim - attacker over the base, a
        // history credit notwithstanding.
        ScoreCase{
            "black_captures",
            "4k3/8/8/3q4/2P1N3/8/8/4K3 b - -",
            true,
            {{"d5c4", 77}},
            {{"d5c4", CAPTURE_SCORE_BASE + 10 * PAWN - QUEEN}, {"d5e4", CAPTURE_SCORE_BASE + 10 * KNIGHT - QUEEN}}},
        ScoreCase{"black_promotion",
                  "4k3/8/8/8/8/8/6p1/4K2R b - -",
                  false,
                  {},
                  {{"g2h1n", 1000010},
                   {"g2h1b", 1000020},
                   {"g2h1r", 1000030},
                   {"g2h1q", 1000040},
                   {"g2g1n", 1000010},
                   {"g2g1b", 1000020},
                   {"g2g1r", 1000030},
                   {"g2g1q", 1000040}}},
        // En passant lands on an empty square: scored by history, in the
        // full list and among the captures alike.
        ScoreCase{"en_passant_white",
                  "4k3/8/8/2PpP3/8/8/8/4K3 w - d6",
                  false,
                  {{"c5d6", 123}, {"e5d6", 456}},
                  {{"c5d6", 123}, {"e5d6", 456}}},
        ScoreCase{"en_passant_white_captures",
                  "4k3/8/8/2PpP3/8/8/8/4K3 w - d6",
                  true,
                  {{"c5d6", 123}, {"e5d6", 456}},
                  {{"c5d6", 123}, {"e5d6", 456}}},
        ScoreCase{"en_passant_black_captures",
                  "4k3/8/8/8/3pPp2/8/8/4K3 b - e3",
                  true,
                  {{"d4e3", 7}, {"f4e3", 9}},
                  {{"d4e3", 7}, {"f4e3", 9}}},
        // g1 empty: the history credit; c1 holds the own bishop: scored as
        // if the king captured it, its credit unread.  The rooks take rooks.
        ScoreCase{"castling_landing_square",
                  "r3k2r/8/8/8/8/8/8/R1B1K2R w KQkq -",
                  false,
                  {{"e1g1", 31}, {"e1c1", 17}},
                  {{"e1g1", 31},
                   {"e1c1", CAPTURE_SCORE_BASE + 10 * BISHOP - KING},
                   {"a1a8", CAPTURE_SCORE_BASE + 10 * ROOK - ROOK},
                   {"h1h8", CAPTURE_SCORE_BASE + 10 * ROOK - ROOK}}}),
    [](const testing::TestParamInfo<ScoreCase> &param_info) { return std::string(param_info.param.name); });

// Scoring the segment of another ply leaves this ply's scores alone, and
// the same position scores the same at any ply.
TEST_F(Scoring, EachPlyScoresItsOwnSegment)
{
    for (int from = 0; from < 64; from++)
        for (int to = 0; to < 64; to++)
            search.history_score[from][to] = 64 * from + to + 1;
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        generate_scored_moves(pos, search);
        const std::string first = scored_segment(0);
        pos.search_ply = 1;
        generate_scored_moves(pos, search);
        EXPECT_EQ(scored_segment(1), first) << fen;
        pos.search_ply = 0;
        EXPECT_EQ(scored_segment(0), first) << fen;
    }
}
