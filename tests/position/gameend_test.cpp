// Game end: how the game stands after a move (game_end, with the result
// line a front end prints for it), and the three questions of the
// repetition scan.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/gameend.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/verify.h"
#include "support.h"

namespace {

const std::string REPETITION = "1/2-1/2 {Draw by repetition}";
const std::string FIFTY = "1/2-1/2 {Draw by fifty move rule}";
const std::string STALEMATE = "1/2-1/2 {Stalemate}";

// The result line of the current position under the rules, empty while
// the game goes on.
std::string end_text(GameEndRules rules) { return game_end_text(game_end(pos, rules)); }

// Plays the moves and collects what is announced after each.
std::vector<std::string> announcements(const char *fen, const std::vector<const char *> &moves)
{
    load_position(fen);
    std::vector<std::string> lines;
    for (const char *m : moves) {
        if (!play(m)) {
            ADD_FAILURE() << "cannot play " << m;
            break;
        }
        const int ply = pos.game_ply;
        lines.push_back(end_text(PROTOCOL_RULES));
        EXPECT_EQ(pos.game_ply, ply) << "game_end changed the game";
        const char *why = nullptr;
        EXPECT_TRUE(position_is_consistent(pos, &why)) << m << ": " << why;
    }
    return lines;
}

// Gives the current position a quiet history of n plies whose positions
// all differ from it, as if n moves without capture or pawn move had been
// played (set directly: no series of moves is needed for the tests that
// use it).
void pretend_quiet_history(int n)
{
    for (int j = 0; j < n; j++) {
        pos.undo_stack[j].saved_hash = ~pos.position_hash;
        pos.undo_stack[j].castle_rights = pos.castle_rights;
    }
    pos.game_ply = n;
    pos.halfmove_clock = n;
}

}  // namespace

TEST(GameEnd, FoolsMate)
{
    const std::vector<std::string> lines = announcements(START_FEN, {"f2f3", "e7e5", "g2g4", "d8h4"});
    EXPECT_EQ(lines, (std::vector<std::string>{"", "", "", "0-1 {Black mates}"}));
    EXPECT_EQ(game_end(pos, PROTOCOL_RULES), GAME_BLACK_MATES);
    EXPECT_FALSE(has_legal_move(pos));
}

TEST(GameEnd, ScholarsMate)
{
    const std::vector<std::string> lines =
        announcements(START_FEN, {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"});
    EXPECT_EQ(lines, (std::vector<std::string>{"", "", "", "", "", "", "1-0 {White mates}"}));
    EXPECT_EQ(game_end(pos, CONSOLE_RULES), GAME_WHITE_MATES);
}

TEST(GameEnd, StalemateAfterAKingMove)
{
    // Kg6 leaves the black king on h8 without a move and not in check.
    const std::vector<std::string> lines = announcements("7k/5Q2/8/6K1/8/8/8/8 w - -", {"g5g6"});
    EXPECT_EQ(lines, (std::vector<std::string>{STALEMATE}));
}

struct PriorityCase {
    const char *fen;
    int quiet_plies;
    std::string expected;
};

void PrintTo(const PriorityCase &c, std::ostream *os) { *os << c.fen << " after " << c.quiet_plies << " quiet plies"; }

class GameEndPriority : public testing::TestWithParam<PriorityCase> {};

// Mate and stalemate come before the fifty-move rule; the rule starts at
// 100 plies.
TEST_P(GameEndPriority, ResultLine)
{
    load_position(GetParam().fen);
    pretend_quiet_history(GetParam().quiet_plies);
    EXPECT_EQ(end_text(PROTOCOL_RULES), GetParam().expected) << GetParam().fen << " clock " << GetParam().quiet_plies;
}

INSTANTIATE_TEST_SUITE_P(Clock, GameEndPriority,
                         testing::Values(PriorityCase{"7k/5Q2/6K1/8/8/8/8/8 b - -", 0, STALEMATE},
                                         PriorityCase{"7k/5Q2/6K1/8/8/8/8/8 b - -", 100, STALEMATE},
                                         PriorityCase{"7k/5Q2/6K1/8/8/8/8/8 b - -", 150, STALEMATE},
                                         PriorityCase{"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -", 100,
                                                      "0-1 {Black mates}"},
                                         PriorityCase{"7k/6Q1/6K1/8/8/8/8/8 b - -", 100, "1-0 {White mates}"},
                                         PriorityCase{"7k/8/6K1/8/8/8/8/8 b - -", 99, ""},
                                         PriorityCase{"7k/8/6K1/8/8/8/8/8 b - -", 100, FIFTY},
                                         PriorityCase{"7k/8/6K1/8/8/8/8/8 b - -", 101, FIFTY}));

TEST(GameEnd, KnightsOutAndBack)
{
    // The start position comes back after moves 4, 8 and 12; every position
    // of the cycle is announced on its third occurrence and not on its
    // fourth.
    const std::vector<std::string> lines = announcements(
        START_FEN, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
    const std::vector<std::string> expected = {"", "",         "",         "",         "",         "",
                                               "", REPETITION, REPETITION, REPETITION, REPETITION, ""};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(count_repetitions(pos), 3);
    EXPECT_EQ(count_game_repetitions(pos), 3);
    EXPECT_TRUE(position_repeated(pos));
}

TEST(GameEnd, PawnMoveStartsTheCountAfresh)
{
    // Two knight cycles around a pawn move: the positions after it are new,
    // so the line comes only on the third occurrence after it.
    const std::vector<std::string> lines =
        announcements(START_FEN, {"g1f3", "g8f6", "f3g1", "f6g8", "e2e3", "e7e6", "g1f3", "g8f6", "f3g1", "f6g8",
                                  "g1f3", "g8f6", "f3g1", "f6g8"});
    std::vector<std::string> expected(14, "");
    expected[13] = REPETITION;
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(pos.halfmove_clock, 8);
}

TEST(GameEnd, RookBackInItsCornerIsANewPosition)
{
    // The rooks step to g1/g8 and back: the same boards and hash, but the
    // first occurrences still had the king-side rights.
    const std::vector<std::string> lines =
        announcements("4k2r/8/8/8/8/8/8/4K2R w Kk -", {"h1g1", "h8g8", "g1h1", "g8h8", "h1g1", "h8g8", "g1h1", "g8h8"});
    EXPECT_EQ(lines, std::vector<std::string>(8, ""));
    EXPECT_EQ(pos.castle_rights, 0);
    // The start board for the third time: the search's count sees it, the
    // game's count leaves out the occurrence with rights.
    EXPECT_EQ(count_repetitions(pos), 2);
    EXPECT_EQ(count_game_repetitions(pos), 1);
    EXPECT_TRUE(position_repeated(pos));

    // The rook on g1 again: two earlier boards, one of them with the
    // black right still there.  Then both rooks on g1/g8: both earlier
    // occurrences had no rights either, so this is the first real third
    // occurrence.
    ASSERT_TRUE(play("h1g1"));
    EXPECT_EQ(end_text(PROTOCOL_RULES), "");
    EXPECT_EQ(count_repetitions(pos), 2);
    EXPECT_EQ(count_game_repetitions(pos), 1);
    ASSERT_TRUE(play("h8g8"));
    EXPECT_EQ(end_text(PROTOCOL_RULES), REPETITION);
    EXPECT_EQ(count_repetitions(pos), 2);
    EXPECT_EQ(count_game_repetitions(pos), 2);
}

// The three questions of the scan, on a forged history: eight plies, the
// last six without capture or pawn move (undo_stack[2..7] can repeat).
// Each row gives some earlier records the current key, with the current
// or other castling rights; every other record differs.
struct ScanCase {
    std::vector<int> same_key_same_rights, same_key_other_rights;
    int search_count, game_count;
    bool repeated;
};

TEST(GameEnd, RepetitionScanOverAForgedHistory)
{
    const ScanCase cases[] = {
        {{}, {}, 0, 0, false},
        // Same side to move (an even distance), inside the clock.
        {{6}, {}, 1, 1, true},
        {{2}, {}, 1, 1, true},
        {{6, 4, 2}, {}, 3, 3, true},
        // The other side to move: a collision of keys, which only the
        // scans of every ply see.
        {{7}, {}, 1, 1, false},
        {{7, 3}, {6}, 3, 2, false},
        // Other castling rights: the classic search's count alone sees it.
        {{}, {6}, 1, 0, false},
        {{4}, {6}, 2, 1, true},
        // Before the last irreversible move: never.
        {{1, 0}, {}, 0, 0, false},
    };
    for (const ScanCase &c : cases) {
        load_position("4k2r/8/8/8/8/8/8/4K2R w Kk -");
        for (int j = 0; j < 8; j++) {
            pos.undo_stack[j].saved_hash = ~pos.position_hash;
            pos.undo_stack[j].castle_rights = pos.castle_rights;
        }
        for (int j : c.same_key_same_rights)
            pos.undo_stack[j].saved_hash = pos.position_hash;
        for (int j : c.same_key_other_rights) {
            pos.undo_stack[j].saved_hash = pos.position_hash;
            pos.undo_stack[j].castle_rights = CASTLE_WHITE_KING;
        }
        pos.game_ply = 8;
        pos.halfmove_clock = 6;
        const std::string row = "row " + std::to_string(&c - cases);
        EXPECT_EQ(count_repetitions(pos), c.search_count) << row;
        EXPECT_EQ(count_game_repetitions(pos), c.game_count) << row;
        EXPECT_EQ(position_repeated(pos), c.repeated) << row;
        // A scan told to stop at the first match finds at most one.
        EXPECT_EQ(count_earlier_positions(pos, EVERY_PLY, ANY_RIGHTS, 1), c.search_count > 0 ? 1 : 0) << row;
    }
}

// 100 plies of king moves, no position repeated: nothing until the
// hundredth, then the fifty-move line.
TEST(GameEnd, FiftyMoveRuleAfterAHundredQuietPlies)
{
    load_position("8/8/3k4/8/8/3K4/8/8 w - -");
    std::set<int> seen = {pos.position_hash};
    for (int ply = 1; ply <= 100; ply++) {
        std::vector<Move> moves;
        for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++)
            moves.push_back(pos.move_list[i].move);
        bool moved = false;
        for (Move m : moves) {
            if (!make_move(pos, m))
                continue;
            if (seen.count(pos.position_hash)) {
                take_back(pos);
                continue;
            }
            seen.insert(pos.position_hash);
            moved = true;
            break;
        }
        ASSERT_TRUE(moved) << "no new position at ply " << ply;
        pos.search_ply = 0;
        generate_moves(pos);
        ASSERT_EQ(pos.halfmove_clock, ply);
        EXPECT_EQ(end_text(PROTOCOL_RULES), ply < 100 ? "" : FIFTY) << "ply " << ply;
    }
    const char *why = nullptr;
    EXPECT_TRUE(position_is_consistent(pos, &why)) << why;
}

TEST(GameEnd, HasLegalMoveLeavesThePositionAlone)
{
    load_position("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq -");
    const int hash = pos.position_hash, ply = pos.game_ply, first = pos.ply_first_move[0], end = pos.ply_first_move[1];
    pos.search_ply = 3;
    EXPECT_TRUE(has_legal_move(pos));
    EXPECT_EQ(pos.search_ply, 3);
    pos.search_ply = 0;
    EXPECT_EQ(pos.position_hash, hash);
    EXPECT_EQ(pos.game_ply, ply);
    EXPECT_EQ(pos.ply_first_move[0], first);
    EXPECT_EQ(pos.ply_first_move[1], end);
}

// Only the console's rules announce a dead position: after mate and
// stalemate, before repetition and the fifty-move rule.
TEST(GameEnd, DeadPositionUnderConsoleRules)
{
    const std::string DEAD = "1/2-1/2 {Insufficient material}";

    // Capturing the last rook leaves bare kings.
    load_position("8/8/8/8/8/2k5/8/2rK4 w - -");
    ASSERT_TRUE(play("d1c1"));
    EXPECT_EQ(end_text(CONSOLE_RULES), DEAD);
    EXPECT_EQ(end_text(PROTOCOL_RULES), "");

    // A stalemate stays a stalemate, whatever the material.
    load_position("7k/5K2/6B1/8/8/8/8/8 b - -");
    EXPECT_EQ(end_text(CONSOLE_RULES), STALEMATE);

    // The draw by material comes before the fifty-move rule and repetition.
    load_position("7k/8/6K1/8/8/8/8/8 b - -");
    pretend_quiet_history(120);
    EXPECT_EQ(end_text(CONSOLE_RULES), DEAD);
    EXPECT_EQ(end_text(PROTOCOL_RULES), FIFTY);

    // Where material remains, the console prints what the protocols print.
    const std::vector<std::string> lines =
        announcements(START_FEN, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_EQ(lines.back(), REPETITION);
    EXPECT_EQ(end_text(CONSOLE_RULES), REPETITION);
}
