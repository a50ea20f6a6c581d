// The modern search and the rules of the game: repetitions (of the game's
// history as well as of the search's own line), the fifty-move count, dead
// draws, mates found in the quiescence search, and mate distances read back
// from the table after the game has moved on.
#include "eval/modern/evaluate.h"
#include "position/gameend.h"
#include "search/modern/modern.h"
#include "search/search_support.h"

namespace {

struct Result {
    Move move;
    int score;
    std::string line;
};

struct ModernRules : testing::Test {
    SearchContext search;
    ModernSearch *ms = nullptr;

    void SetUp() override
    {
        ms = create_modern_search({});
        ASSERT_NE(ms, nullptr);
    }
    void TearDown() override { destroy_modern_search(ms); }

    // A fixed-depth search of the position as it stands (history and all).
    Result search_to(int depth)
    {
        search.depth_limit = depth;
        search.time_limit_ms = NO_TIME_LIMIT_MS;
        search.search_root_move_count = 0;
        modern_search_position(pos, search, *ms, ModernRequest{});
        EXPECT_EQ(search.result.completed_depth, depth);
        return {search.result.move, search.result.completed_score, search_tests::completed_line(search)};
    }
    // The same on a cleared table, from the position the text gives.  The
    // FEN reader keeps no move counters (a game's count starts with its
    // first move), so a count is set here as a game of that many quiet
    // plies before the position would leave it.
    Result fresh_search(const char *fen, int depth, int halfmove_clock = 0)
    {
        clear_modern_search(*ms);
        load_position(fen);
        pos.halfmove_clock = halfmove_clock;
        return search_to(depth);
    }
    void switch_off(unsigned parts)
    {
        ModernSettings s = modern_settings(*ms);
        s.disabled_parts = parts;
        ASSERT_TRUE(configure_modern_search(*ms, s));
    }
};

std::string text_of(Move m) { return format_move(m).text; }

int legal_move_count()
{
    int count = 0;
    generate_moves(pos);
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++)
        if (make_move(pos, pos.move_list[i].move)) {
            take_back(pos);
            count++;
        }
    return count;
}

// White is a queen and a rook down but checks for ever: Qe8+ Kh7 Qh5+ Kg8
// brings the start back, a draw.  At depth 2 the search sees it only by
// the repetition of the root position itself (four plies in, where the
// quiescence search stands).
const char *const perpetual = "6k1/6p1/8/7Q/8/2q5/1r4PP/7K w - - 0 1";

TEST_F(ModernRules, APerpetualCheckIsADraw)
{
    for (int depth : {2, 3, 6, 10}) {
        const Result r = fresh_search(perpetual, depth);
        EXPECT_EQ(r.score, 0) << "depth " << depth << ": " << r.line;
        EXPECT_EQ(text_of(r.move), "h5e8") << "depth " << depth;
    }
    // One ply short of the repetition the checks only delay the loss.
    EXPECT_LT(fresh_search(perpetual, 1).score, -250);
}

// The game has already been through the position after Qe8+ Kh7: a depth
// 1 search, which by itself cannot reach a repetition, sees the draw in
// the game's history.
TEST_F(ModernRules, ARepetitionOfTheGamesHistoryIsADraw)
{
    clear_modern_search(*ms);
    load_position(perpetual);
    for (const char *m : {"h5e8", "g8h7", "e8h5", "h7g8"})
        ASSERT_TRUE(play(m)) << m;
    const Result r = search_to(1);
    EXPECT_EQ(r.score, 0) << r.line;
    EXPECT_EQ(text_of(r.move), "h5e8");
}

// A position counts as repeated only with the same castling rights: after
// Rg1 Kd8 Rh1 the pieces stand as at the start, but White can no longer
// castle, so Ke8 is no repetition and Black, a rook down, is lost.
TEST_F(ModernRules, APositionWithOtherCastlingRightsIsNoRepetition)
{
    clear_modern_search(*ms);
    load_position("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    for (const char *m : {"h1g1", "e8d8", "g1h1"})
        ASSERT_TRUE(play(m)) << m;
    for (int depth : {1, 4}) {
        const Result r = search_to(depth);
        EXPECT_LT(r.score, -300) << "depth " << depth << ": " << r.line;
    }
    // With the rights lost before the first time, it is one.
    clear_modern_search(*ms);
    load_position("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    for (const char *m : {"h1g1", "e8d8", "g1h1"})
        ASSERT_TRUE(play(m)) << m;
    const Result r = search_to(1);
    EXPECT_EQ(r.score, 0) << r.line;
    EXPECT_EQ(text_of(r.move), "d8e8");
}

// White (knight, bishop) boxes the black king in on h8; Black has only its
// a-pawn to move.  With the fifty-move count at 99 every white move, none
// of them a capture or a pawn move, ends in the fifty-move draw, at every
// depth: at depth 1 the quiescence search sees it, deeper the main search,
// where Black's only moves (pawn moves) would otherwise start the count
// again.
TEST_F(ModernRules, TheFiftyMoveCountEndsAWonGameInADraw)
{
    const char *const boxed = "7k/p4K2/5N2/8/8/8/8/1B6 w - - 99 80";
    for (int depth : {1, 2, 3, 5}) {
        const Result r = fresh_search(boxed, depth, 99);
        EXPECT_EQ(r.score, 0) << "depth " << depth << ": " << r.line;
    }
    // With the count at 98 White's move leaves Black one move, and Black
    // can only move its pawn, which starts the count again.
    EXPECT_GT(fresh_search(boxed, 3, 98).score, 300);
    // Without the pawn most white moves stalemate Black: at a count of 99
    // those are draws twice over, and no mate.
    for (int depth : {1, 3})
        EXPECT_EQ(fresh_search("7k/5K2/5N2/8/8/8/8/1B6 w - - 99 80", depth, 99).score, 0) << depth;
    EXPECT_GT(fresh_search(boxed, 3, 0).score, 300);
}

// At a count of 99 only a pawn move or a capture keeps the win.
TEST_F(ModernRules, AtACountOf99OnlyAMoveThatResetsItKeepsTheWin)
{
    struct Case {
        const char *fen;
        const char *moves[2];
    } cases[] = {
        {"7k/p4K2/5N2/8/8/8/3P4/1B6 w - - 99 80", {"d2d3", "d2d4"}},
        {"7k/p4K2/5N2/8/8/8/2n5/1B6 w - - 99 80", {"b1c2", "b1c2"}},
    };
    for (const Case &c : cases) {
        for (int depth : {1, 4}) {
            const Result r = fresh_search(c.fen, depth, 99);
            SCOPED_TRACE(std::string(c.fen) + " depth " + std::to_string(depth));
            EXPECT_TRUE(text_of(r.move) == c.moves[0] || text_of(r.move) == c.moves[1]) << r.line;
            EXPECT_GT(r.score, 300);
        }
    }
}

// A mate ends the game before the fifty-move count can: Ra8 on the
// hundredth quiet ply mates, where any other move draws.
TEST_F(ModernRules, AMateOnTheHundredthPlyIsStillAMate)
{
    const char *const back_rank = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80";
    for (int depth : {1, 4}) {
        const Result r = fresh_search(back_rank, depth, 99);
        EXPECT_EQ(text_of(r.move), "a1a8") << "depth " << depth;
        EXPECT_EQ(r.score, MATE_SCORE - 1) << "depth " << depth << ": " << r.line;
    }
    // Without the extension for a side in check the mate is the
    // quiescence search's to see.
    switch_off(PART_CHECK_EXTENSION);
    const Result q = fresh_search(back_rank, 1, 99);
    EXPECT_EQ(text_of(q.move), "a1a8");
    EXPECT_EQ(q.score, MATE_SCORE - 1);
}

// No side can mate with a lone minor piece, nor with a bishop against a
// bishop on squares of the same colour: such a position is a draw whatever
// the evaluation thinks, and the search looks no further into it.  A
// bishop against a knight, or against a bishop on the other colour, can
// mate, with the defender's piece in its own king's way.
TEST_F(ModernRules, DeadPositionsAreDrawsAndOnlyThose)
{
    // The last: Bxc4 Kxc4 are captures the quiescence search would try.
    for (const char *fen : {"8/8/4k3/8/8/3NK3/8/8 w - - 0 1", "8/8/4k3/8/8/3BK3/8/8 b - - 0 1",
                            "6b1/8/4k3/8/8/3BK3/8/8 w - - 0 1", "8/8/8/2k5/2b5/3B4/8/7K w - - 0 1"}) {
        for (int depth : {1, 10}) {
            const Result r = fresh_search(fen, depth);
            EXPECT_EQ(r.score, 0) << fen;
            // Each iteration: the root and one node for each of its moves,
            // each a dead end.
            EXPECT_EQ(search.node_count, depth * (1 + legal_move_count())) << fen << " depth " << depth;
        }
    }
    struct Material {
        const char *fen;
        bool dead;
    } table[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},      {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/4Kb2 w - - 0 1", true},     {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
        {"4k1b1/8/8/8/8/8/8/2B1K3 w - - 0 1", false}, {"4kn2/8/8/8/8/8/8/2B1K3 w - - 0 1", false},
        {"4kn2/8/8/8/8/8/8/4KN2 w - - 0 1", false},   {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false},
        {"4kb2/8/8/8/8/8/8/2B1KN2 w - - 0 1", false}, {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4KR2 w - - 0 1", false},    {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false},
    };
    for (const Material &m : table) {
        load_position(m.fen);
        EXPECT_EQ(insufficient_material_one_bishop_a_side(pos), m.dead) << m.fen;
    }
    const Result mate = fresh_search("knB5/8/1K6/8/8/8/8/8 w - - 0 1", 2);
    EXPECT_EQ(text_of(mate.move), "c8b7");
    EXPECT_EQ(mate.score, MATE_SCORE - 1);
    // Bishops on squares of two colours: Bf3 mates, the black bishop in
    // its king's way and unable to cover a light square.
    const Result opposite = fresh_search("kb6/8/1K6/8/8/8/4B3/8 w - - 0 1", 2);
    EXPECT_EQ(text_of(opposite.move), "e2f3");
    EXPECT_EQ(opposite.score, MATE_SCORE - 1);
    EXPECT_GT(fresh_search("8/8/4k3/8/8/3RK3/8/8 w - - 0 1", 6).score, 300);
    EXPECT_GT(fresh_search("8/8/4k3/8/8/3PK3/8/8 w - - 0 1", 6).score, 50);
}

// Rxe8+ Bf8 Rxf8#: at depth 1 the main search ends after Bf8, and the
// quiescence search finds the mate: the capture Rxf8 gives check, Black in
// check has no move, three plies from the root.
TEST_F(ModernRules, TheQuiescenceSearchScoresAMateExactly)
{
    const Result r = fresh_search("4r2k/6pp/8/8/1b6/8/5PPP/4R1K1 w - - 0 1", 1);
    EXPECT_EQ(text_of(r.move), "e1e8");
    EXPECT_EQ(r.score, MATE_SCORE - 3) << r.line;
    // Without the extension for a side in check the mate after Qxf7 is
    // the quiescence search's already at the first ply.
    switch_off(PART_CHECK_EXTENSION);
    const Result q = fresh_search("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1);
    EXPECT_EQ(text_of(q.move), "h5f7");
    EXPECT_EQ(q.score, MATE_SCORE - 1);
}

// The table holds a mate as its distance from the node it was found at.
// After a search proves a mate, the game plays along its line and the next
// search, on the same table, must give the mate one move nearer: entries
// written plies away from the old root are now read nearer the new one.
TEST_F(ModernRules, AMateReadFromTheTableAfterTheGameMovesOnKeepsItsDistance)
{
    struct Case {
        const char *fen;
        int depth;
        int mate_plies;  // from the first position
    } cases[] = {
        {"2k5/8/1K6/8/8/8/8/1Q6 w - - 0 1", 8, 3},
        {"8/8/8/8/8/2k5/8/K1q5 w - - 0 1", 6, 2},
        {"k7/8/8/3K4/8/8/8/7R w - - 0 1", 13, 5},
        {"3k4/8/8/8/8/8/8/RR2K3 b - - 0 1", 12, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        Result r = fresh_search(c.fen, c.depth);
        for (int k = 0; k < c.mate_plies; k++) {
            const int left = c.mate_plies - k;
            EXPECT_EQ(r.score, left % 2 ? MATE_SCORE - left : -(MATE_SCORE - left)) << k << " plies on: " << r.line;
            if (left == 1)
                break;
            ASSERT_TRUE(play(text_of(r.move).c_str()));
            r = search_to(c.depth - k - 1);
        }
    }
}

// The fill count covers the entries of the last search only: a search of a
// few nodes after a long one finds the table nearly empty.
TEST_F(ModernRules, TheFillCountForgetsTheSearchesBefore)
{
    ModernSettings s = modern_settings(*ms);
    s.hash_mb = 1;
    ASSERT_TRUE(configure_modern_search(*ms, s));
    fresh_search("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8", 10);
    const int after_long = modern_hashfull(*ms);
    EXPECT_GT(after_long, 100);
    load_position("7k/8/8/8/8/8/8/K5RR w - - 0 1");
    search_to(1);
    EXPECT_LT(search.node_count, 100);
    EXPECT_LT(modern_hashfull(*ms), 10) << "after the long search: " << after_long;
}

}  // namespace
