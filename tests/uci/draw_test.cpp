// Draws that the search must see inside its tree, in games given move by
// move: the fifty-move rule after 99 quiet plies, and a position that
// occurred once before.  The side that is behind steers into the draw; the
// side that is ahead steps out of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

using engine_test::line_matches;
using engine_test::run_session;
using engine_test::SessionResult;

namespace {

// 99 plies without a capture or a pawn move, and without a position
// repeated, from "k7/8/8/3q4/8/8/8/7K b": Black's king and queen against a
// lone king, ending in 2k5/8/4q3/1K6/8/8/8/8 w with the count at 99.  No
// position one ply on has occurred before.
const char *const LONE_KING_GAME =
    "position fen k7/8/8/8/3q4/8/8/7K b - - 0 1 moves "
    "d4d6 h1g1 a8b8 g1f2 b8a8 f2f3 a8a7 f3e4 a7b7 e4e3 b7a8 e3e4 a8b8 e4f5 b8a8 f5g4 a8a7 g4g5 a7a8 g5f5 "
    "d6c7 f5e6 a8b8 e6d5 b8a8 d5d4 a8b8 d4e3 c7f7 e3d4 b8b7 d4e3 b7a8 e3e2 a8b8 e2e3 b8a7 e3e4 a7a8 e4d4 "
    "f7e8 d4c5 a8a7 c5b4 e8d8 b4c5 d8g8 c5b4 g8f7 b4b5 a7b8 b5a6 b8c8 a6b6 c8d8 b6c5 f7g8 c5d6 g8h8 d6c6 "
    "d8e8 c6b7 e8f8 b7c7 f8e8 c7b8 h8f8 b8b7 e8d8 b7a8 d8c8 a8a7 f8e8 a7a8 e8g8 a8a7 c8c7 a7a6 g8e8 a6a7 "
    "e8d8 a7a6 d8g8 a6a7 g8f8 a7a6 f8b8 a6a5 b8d8 a5b5 d8f8 b5a5 f8h8 a5a4 h8g8 a4a5 g8e6 a5b5 c7c8\n";

// The same with a black pawn on h7 that never moves, from
// "k7/7p/8/8/3q4/8/8/K7 w", ending in 2q5/7p/5k2/8/1K6/8/8/8 b with the
// count at 99: every quiet move draws, the pawn's move keeps the queen.
const char *const PAWN_KEPT_GAME =
    "position fen k7/7p/8/8/3q4/8/8/K7 w - - 0 1 moves "
    "a1a2 d4c5 a2b3 a8b8 b3a4 b8c8 a4b3 c8d8 b3b2 d8e8 b2b3 c5e7 b3a4 e8d8 a4a5 d8e8 a5b6 e8f8 b6a6 f8g7 "
    "a6b6 e7e8 b6a7 e8h8 a7b7 g7f7 b7a7 h8e8 a7b6 e8c8 b6a7 c8c4 a7a8 f7g7 a8b8 g7h6 b8a7 h6g6 a7a8 g6f6 "
    "a8b7 f6e7 b7b8 e7f8 b8a8 f8g8 a8b7 g8g7 b7a7 c4c8 a7b6 c8a8 b6b5 a8c8 b5a4 c8h8 a4b5 h8d8 b5a4 d8c8 "
    "a4b5 c8a8 b5c5 a8h8 c5b6 h8g8 b6a6 g8b8 a6a5 b8c8 a5b4 c8h8 b4c4 h8f8 c4d4 f8e8 d4d5 e8c8 d5e5 c8a8 "
    "e5d6 a8e8 d6c7 e8e6 c7b8 g7f6 b8a7 e6c8 a7b6 c8a8 b6c5 a8g8 c5b4 g8c8 b4a5 c8b8 a5a4 b8c8 a4b4\n";

// White's king on h1 against king and queen; the king steps to h2 and back
// while the queen goes to c4 and back, so that h1h2 now repeats the
// position after the first move.
const char *const ONE_REPETITION_GAME = "position fen k7/8/8/8/3q4/8/8/7K w - - 0 1 moves h1h2 d4c4 h2h1 c4d4\n";

struct DrawCase {
    const char *name;
    std::string input;
    std::vector<std::string> expected;  // in this order, other lines between
    const char *forbidden;              // no line may match this
};

std::vector<DrawCase> draw_cases()
{
    // Depth 1 hands the replies to the quiescence search, which knows no
    // draws; from depth 2 on the reply is a full node.
    return {
        {"the lone king reaches the fiftieth move",
         std::string(LONE_KING_GAME) + "go depth 3\n",
         {"info depth 1 score cp -* pv *", "info depth 2 score cp 0 *", "info depth 3 score cp 0 *",
          "bestmove b5[a-c][4-6] *"},
         "info depth [23] score cp -*"},
        {"the queen's side moves the pawn before the fiftieth move",
         std::string(PAWN_KEPT_GAME) + "go depth 3\n",
         {"info depth 2 score cp # * pv h7h[56] *", "info depth 3 score cp # * pv h7h[56] *", "bestmove h7h[56] *"},
         "info depth * score cp 0 *"},
        {"the same position without its history is lost",
         "position fen 2k5/8/4q3/1K6/8/8/8/8 w - - 0 1\ngo depth 3\n",
         {"info depth 3 score cp -* pv *", "bestmove *"},
         "info depth * score cp 0 *"},
        {"the lone king repeats a position once",
         std::string(ONE_REPETITION_GAME) + "go depth 3\n",
         {"info depth 2 score cp 0 * pv h1h2", "info depth 3 score cp 0 * pv h1h2", "bestmove h1h2*"},
         "info depth [23] score cp -*"},
        {"without the earlier visit the lone king is lost",
         "position fen k7/8/8/8/3q4/8/8/7K w - - 0 1\ngo depth 3\n",
         {"info depth 3 score cp -* pv *", "bestmove *"},
         "info depth * score cp 0 *"},
    };
}

void PrintTo(const DrawCase &c, std::ostream *os) { *os << c.name; }

}  // namespace

class SearchDraws : public testing::TestWithParam<DrawCase> {};

TEST_P(SearchDraws, SeenInsideTheTree)
{
    const DrawCase &c = GetParam();
    const SessionResult r = run_session("uci\n" + c.input, engine_test::classic_search());
    ASSERT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.errors, "");
    size_t next = 0;
    std::string all;
    for (const std::string &l : r.lines) {
        all += l + "\n";
        EXPECT_FALSE(line_matches(c.forbidden, l)) << l;
        if (next < c.expected.size() && line_matches(c.expected[next], l))
            next++;
    }
    EXPECT_EQ(next, c.expected.size()) << "no line matching " << (next < c.expected.size() ? c.expected[next] : "")
                                       << " (in order) in:\n"
                                       << all;
}

INSTANTIATE_TEST_SUITE_P(Games, SearchDraws, testing::ValuesIn(draw_cases()),
                         [](const testing::TestParamInfo<DrawCase> &param) {
                             std::string name;
                             for (const char *p = param.param.name; *p; p++)
                                 if (isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                                 else if (!name.empty() && name.back() != '_')
                                     name += '_';
                             return name;
                         });
