#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "eval/classic/evaluate.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "support.h"

namespace {

// The evaluation's pawn table (too big for the stack).
PawnTable pawn_table;

int evaluate_fen(const char *fen)
{
    load_position(fen);
    return evaluate(pos, pawn_table);
}

struct EvalCase {
    const char *fen;
    int expected;
    const char *why;
};

}  // namespace

// Whole evaluations worked out by hand, term by term.  Unless noted, the
// kings stand on e1 and e8 with no pieces on the board, so both use the
// end-game table (e1 and the mirrored e8 both read 30) and cancel out.
TEST(Evaluate, HandComputedPositions)
{
    const EvalCase cases[] = {
        {START_FEN, 0, "start position, White to move"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 0, "start position, Black to move"},
        // e2 reads -40, e4 reads 8: White gains 48; no pawn-structure term
        // changes (d2 and f2 are not ahead of e4, nothing is passed).
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", -48, "after e2e4, Black to move"},
        // White: pawn 90 - 40 (e2) - 20 (isolated) + 20 (passed, one step)
        // + king e1 30 = 80.  Black: king e5 reads e4 of the end-game table,
        // 60.  80 - 60 = 20.
        {"8/8/8/4k3/8/8/4P3/4K3 w - -", 20, "K e1 + P e2 against k e5"},
        {"8/8/8/4k3/8/8/4P3/4K3 b - -", -20, "the same, Black to move"},
        // a4: 90 + 2 - 20 (isolated: b-file and the file left of a empty)
        // + 60 (passed, three steps) = 132.
        {"4k3/8/8/8/P7/8/8/4K3 w - -", 132, "a-file pawn, isolated and passed"},
        {"4k3/8/8/8/7P/8/8/4K3 w - -", 132, "h-file pawn, isolated and passed"},
        // h4 as above, 132.  Black a6 (reads a3 = 1): 90 + 1 - 20 + 40
        // (passed, two steps) = 111.  The files beyond a and h do not wrap.
        {"4k3/8/p7/8/7P/8/8/4K3 w - -", 21, "a- and h-file pawns do not see each other"},
        {"4k3/8/8/8/P6P/8/8/4K3 w - -", 264, "a4 and h4 both isolated"},
        // h4: 90 + 2 + 60 (passed; g3 keeps it from being isolated, and
        // g3 is not ahead of it) = 152.  g3: 90 + 2 - 8 (backward: the
        // f-file is empty and h4 is ahead) + 40 (passed) = 124.
        {"4k3/8/8/8/7P/6P1/8/4K3 w - -", 276, "h-file pawn with a g-file neighbour"},
        // Black a7 (reads a2 = 0): 90 - 20, not passed (White b5 is past
        // it) = 70.  White b5 (6): 90 + 6 - 20, not passed (a7) = 76.
        {"4k3/p7/8/1P6/8/8/8/4K3 w - -", 6, "pawns on neighbouring files stop each other being passed"},
        // e2: 90 - 40 - 20 + 20 = 50; e3: 90 - 10 - 10 (doubled) - 20
        // + 40 = 90; e4: 90 + 8 - 10 (doubled) - 20 + 60 = 128.
        {"4k3/8/8/8/4P3/4P3/4P3/4K3 w - -", 268, "three white pawns on a file: the two front ones doubled"},
        {"3k4/3p4/3p4/3p4/8/8/8/3K4 w - -", -268, "three black pawns on a file: the two front ones doubled"},
        // Rook 500 + 15 (no pawn on the a-file) + 20 (seventh rank).  The
        // black king's opponent has 500 of piece material: end-game table.
        {"4k3/R7/8/8/8/8/8/4K3 w - -", 535, "white rook a7 on an empty file"},
        {"4k3/8/8/8/8/8/r7/4K3 w - -", -535, "black rook a2 on an empty file"},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 515, "white rook a1 on an empty file, not on the seventh"},
        // Rook 500 + 10 (half-open: only a black pawn) + 20 = 530; black a6
        // is 111 as above.  530 - 111 = 419.
        {"4k3/R7/p7/8/8/8/8/4K3 w - -", 419, "white rook a7 on a half-open file"},
        // Rook 500 + 20 (own pawn on the file: no file bonus); a2: 90 - 20
        // (isolated) + 20 (passed, one step) = 90.  610.
        {"4k3/R7/8/8/8/8/P7/4K3 w - -", 610, "white rook a7 behind its own pawn"},
    };
    for (const EvalCase &c : cases)
        EXPECT_EQ(evaluate_fen(c.fen), c.expected) << c.why << ": " << c.fen;
}

TEST(Evaluate, AfterE2E4PlayedOnTheBoard)
{
    load_position(START_FEN);
    ASSERT_EQ(evaluate(pos, pawn_table), 0);
    ASSERT_TRUE(make_move(pos, make_move_value(52, 36, 0, MOVE_PAWN | MOVE_PAWN_DOUBLE)));
    EXPECT_EQ(evaluate(pos, pawn_table), -48);
    take_back(pos);
    EXPECT_EQ(evaluate(pos, pawn_table), 0);
}

// A full hand count of the king-shield example.
//   Black: q b8, r c8, r d8, b b7, b c7, n d7 = 2800 of piece material;
//   pawns f7 g7 h7 = 270 and no positional term (each has a neighbour on
//   its own rank, none is passed); rooks on the clear c- and d-files +15
//   each; bishops b7 c7 and knight d7 read 0; king a8 (White has no
//   pieces: end-game table) reads 0.  Black = 2800 + 270 + 30 = 3100.
//   White: f2 0 - 8 (backward: e-file empty, g3 ahead), g3 2, h2 0 - 8
//   (backward: g3 ahead, nothing beyond h) = 270 - 14 = 256.
//   King g1: 40 + shield h (h2 home, h7 far) 0 + g (g3 one step) -10 +
//   f/2 (f2 home) 0 = 30, scaled by 2800/3100: 84000/3100 = 27.
//   White = 256 + 27 = 283.  283 - 3100 = -2817.
TEST(Evaluate, KingShieldExampleCountedInFull)
{
    EXPECT_EQ(evaluate_fen("kqrr4/1bbn1ppp/8/8/8/6P1/5P1P/6K1 w - -"), -2817);
    EXPECT_EQ(evaluate_fen("kqrr4/1bbn1ppp/8/8/8/6P1/5P1P/6K1 b - -"), 2817);
}

// The king term alone: a king adds no material, and nothing else in the
// evaluation looks at the king's square, so removing the king takes away
// exactly its term.  Each case is also checked with colours exchanged.
TEST(Evaluate, KingTermIsolatedByRemovingTheKing)
{
    struct KingCase {
        const char *with_king;
        const char *without_king;
        int king_term;
        const char *why;
    };
    const KingCase cases[] = {
        // g1 40, shield 0 - 10 + 0 = 30; 30 * 2800 / 3100 = 27.
        {"kqrr4/1bbn1ppp/8/8/8/6P1/5P1P/6K1 w - -", "kqrr4/1bbn1ppp/8/8/8/6P1/5P1P/8 w - -", 27,
         "king g1 behind f2 g3 h2, opponent 2800"},
        // No pawn on f, g, h: each file -25 (no own pawn) - 15 (no enemy
        // pawn) = -40; 40 - 40 - 40 - 20 = -60; -60 * 2800 / 3100 = -54.
        {"kqrr4/1bbn4/8/8/8/8/8/6K1 w - -", "kqrr4/1bbn4/8/8/8/8/8/8 w - -", -54, "king g1, no pawns on f g h"},
        // e1 reads 0; the d- and e-files are empty of pawns (-10 each), f is
        // not: -20 * 2800 / 3100 = -18.
        {"kqrr4/1bbn1ppp/8/8/8/6P1/5P1P/4K3 w - -", "kqrr4/1bbn1ppp/8/8/8/6P1/5P1P/8 w - -", -18,
         "king e1, two open files among d e f"},
        // b1 20; a: a2 home, a7 far: 0; b: b3 -10, no enemy b-pawn -15;
        // c: no own pawn -25, enemy c4 -5, halved -15.  -20 * 2800 / 3100
        // = -18.
        {"4rrqk/p4bbn/8/8/2p5/1P6/P7/1K6 w - -", "4rrqk/p4bbn/8/8/2p5/1P6/P7/8 w - -", -18,
         "king b1, queen-side shield"},
        // As above with the enemy c-pawn on c5 (no enemy term): c is -25,
        // halved -12; 20 + 0 - 25 - 12 = -17; -17 * 2800 / 3100 = -15.
        {"4rrqk/p4bbn/8/2p5/8/1P6/P7/1K6 w - -", "4rrqk/p4bbn/8/2p5/8/1P6/P7/8 w - -", -15,
         "king b1, halved c-file term rounds toward zero"},
        // Opponent piece material exactly 1200 (q + n): end-game table, g1
        // reads 10.
        {"kqn5/8/8/8/8/8/8/6K1 w - -", "kqn5/8/8/8/8/8/8/8 w - -", 10, "opponent material 1200: end-game table"},
        // 1300 (r + r + n): middle-game term, 40 - 100 = -60;
        // -60 * 1300 / 3100 = -25.
        {"krrn4/8/8/8/8/8/8/6K1 w - -", "krrn4/8/8/8/8/8/8/8 w - -", -25, "opponent material 1300: middle-game term"},
    };
    for (const KingCase &c : cases) {
        EXPECT_EQ(evaluate_fen(c.with_king) - evaluate_fen(c.without_king), c.king_term) << c.why;
        const std::string with_king = mirror_fen(c.with_king), without_king = mirror_fen(c.without_king);
        EXPECT_EQ(evaluate_fen(with_king.c_str()) - evaluate_fen(without_king.c_str()), c.king_term)
            << c.why << " (colours exchanged: " << with_king << ")";
    }
}

// The evaluation is written separately for each colour; a position and
// its colour-exchanged twin must score the same for their side to move,
// and exchanging only the side to move must negate the score.
TEST(Evaluate, ColourSymmetryOverThePerftSuite)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    int positions = 0;
    for (const std::string &fen : suite_fens(suite)) {
        const std::string twin = mirror_fen(fen);

        load_position(fen.c_str());
        const int score = evaluate(pos, pawn_table);
        int colour[64], piece[64];
        for (int sq = 0; sq < 64; sq++) {
            colour[sq] = pos.square_color[sq];
            piece[sq] = pos.square_piece[sq];
        }
        const int side = pos.side_to_move;
        pos.side_to_move ^= 1;
        pos.side_waiting ^= 1;
        EXPECT_EQ(evaluate(pos, pawn_table), -score) << "other side to move: " << fen;

        load_position(twin.c_str());
        ASSERT_EQ(pos.side_to_move, side ^ 1) << twin;
        for (int sq = 0; sq < 64; sq++) {
            const int m = mirror_square(sq);
            ASSERT_EQ(pos.square_piece[m], piece[sq]) << twin;
            ASSERT_EQ(pos.square_color[m], colour[sq] == EMPTY ? EMPTY : colour[sq] ^ 1) << twin;
        }
        EXPECT_EQ(evaluate(pos, pawn_table), score) << fen << " against " << twin;
        positions++;
    }
    EXPECT_EQ(positions, 128);
}

// The evaluation keeps working data (rearmost pawns, material) between
// calls; it must be rebuilt every time.  A lone e4 (90 + 8 - 20 isolated
// + 60 passed = 138) evaluated right after the three e-file pawns would be
// seen as doubled if e2 were still remembered.
TEST(Evaluate, DoesNotCarryStateBetweenCalls)
{
    EXPECT_EQ(evaluate_fen("4k3/8/8/8/4P3/4P3/4P3/4K3 w - -"), 268);
    EXPECT_EQ(evaluate_fen("4k3/8/8/8/4P3/8/8/4K3 w - -"), 138);
    EXPECT_EQ(evaluate(pos, pawn_table), 138);
    // Opponent material 2800 followed by none: the king table switches.
    EXPECT_EQ(evaluate_fen("kqrr4/1bbn4/8/8/8/8/8/6K1 w - -") - evaluate_fen("kqrr4/1bbn4/8/8/8/8/8/8 w - -"), -54);
    EXPECT_EQ(evaluate_fen("k7/8/8/8/8/8/8/6K1 w - -"), 10);
}

namespace {

// What the breakdown's rows of one colour add up to.
int sum_of_rows(const EvalTerms &t, int c)
{
    return t.material[c] + t.square_tables[c] + t.doubled_pawns[c] + t.isolated_pawns[c] + t.backward_pawns[c] +
           t.passed_pawns[c] + t.rook_files[c] + t.rook_seventh_rank[c] + t.king[c];
}

// The breakdown of the position on the board, checked against the fast
// evaluation: its rows make its totals and its totals make evaluate().
::testing::AssertionResult breakdown_adds_up(EvalTerms &t)
{
    evaluate_terms(pos, t);
    for (int c = 0; c < 2; c++)
        if (sum_of_rows(t, c) != t.total[c])
            return ::testing::AssertionFailure()
                   << "rows of colour " << c << " add to " << sum_of_rows(t, c) << ", total " << t.total[c];
    const int own = pos.side_to_move == WHITE ? WHITE : BLACK;
    if (t.score != t.total[own] - t.total[own ^ 1])
        return ::testing::AssertionFailure() << "score " << t.score << " is not the difference of the totals";
    if (t.score != evaluate(pos, pawn_table))
        return ::testing::AssertionFailure() << "score " << t.score << ", evaluate() " << evaluate(pos, pawn_table);
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(EvaluateTerms, AddUpToEvaluateOverThePerftSuite)
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    ASSERT_TRUE(suite.good());
    int positions = 0;
    for (const std::string &fen : suite_fens(suite)) {
        load_position(fen.c_str());
        EvalTerms t;
        EXPECT_TRUE(breakdown_adds_up(t)) << fen;
        pos.side_to_move ^= 1;
        pos.side_waiting ^= 1;
        EXPECT_TRUE(breakdown_adds_up(t)) << "other side to move: " << fen;
        positions++;
    }
    EXPECT_EQ(positions, 128);
}

// Each row worked out by hand (see the whole evaluations above).
TEST(EvaluateTerms, HandCountedRows)
{
    struct Rows {
        int material, square_tables, doubled, isolated, backward, passed, rook_files, rook_seventh, king;
    };
    struct BreakdownCase {
        const char *fen;
        Rows white, black;
        int score;
    };
    const BreakdownCase cases[] = {
        // Pawns -80 (d2, e2), knights -60, bishops -40; the kings' files
        // d, e and f all hold pawns.
        {START_FEN, {3820, -180, 0, 0, 0, 0, 0, 0, 0}, {3820, -180, 0, 0, 0, 0, 0, 0, 0}, 0},
        // The king-shield example: White's f2 and h2 backward, king g1
        // (40 - 10) * 2800 / 3100 = 27; Black's rooks on clear files.
        {"kqrr4/1bbn1ppp/8/8/8/6P1/5P1P/6K1 w - -",
         {270, 2, 0, 0, -16, 0, 0, 0, 27},
         {3070, 0, 0, 0, 0, 0, 30, 0, 0},
         -2817},
        // Rook a7 on a half-open file and the seventh rank; Black's a6
        // isolated and passed two steps; both kings on the end-game table.
        {"4k3/R7/p7/8/8/8/8/4K3 w - -", {500, 0, 0, 0, 0, 0, 10, 20, 30}, {90, 1, 0, -20, 0, 40, 0, 0, 30}, 419},
        // Three black pawns on the d-file, Black to move: d7, d6, d5 read
        // -40, -10 and 8; the two front ones doubled; all isolated and
        // passed (one, two and three steps).
        {"3k4/3p4/3p4/3p4/8/8/8/3K4 b - -", {0, 0, 0, 0, 0, 0, 0, 0, 30}, {270, -42, -20, -60, 0, 120, 0, 0, 30}, 268},
    };
    for (const BreakdownCase &c : cases) {
        load_position(c.fen);
        EvalTerms t;
        ASSERT_TRUE(breakdown_adds_up(t)) << c.fen;
        const Rows *expected[2] = {&c.white, &c.black};
        for (int colour = 0; colour < 2; colour++) {
            const Rows &e = *expected[colour];
            EXPECT_EQ(t.material[colour], e.material) << c.fen << " colour " << colour;
            EXPECT_EQ(t.square_tables[colour], e.square_tables) << c.fen << " colour " << colour;
            EXPECT_EQ(t.doubled_pawns[colour], e.doubled) << c.fen << " colour " << colour;
            EXPECT_EQ(t.isolated_pawns[colour], e.isolated) << c.fen << " colour " << colour;
            EXPECT_EQ(t.backward_pawns[colour], e.backward) << c.fen << " colour " << colour;
            EXPECT_EQ(t.passed_pawns[colour], e.passed) << c.fen << " colour " << colour;
            EXPECT_EQ(t.rook_files[colour], e.rook_files) << c.fen << " colour " << colour;
            EXPECT_EQ(t.rook_seventh_rank[colour], e.rook_seventh) << c.fen << " colour " << colour;
            EXPECT_EQ(t.king[colour], e.king) << c.fen << " colour " << colour;
        }
        EXPECT_EQ(t.score, c.score) << c.fen;
    }
    // How the king-shield example's White king term came about.
    load_position("kqrr4/1bbn1ppp/8/8/8/6P1/5P1P/6K1 w - -");
    EvalTerms t;
    evaluate_terms(pos, t);
    EXPECT_FALSE(t.king_endgame[WHITE]);
    EXPECT_EQ(t.king_table[WHITE], 40);
    EXPECT_EQ(t.king_shelter[WHITE], -10);
    EXPECT_EQ(t.piece_material[BLACK], 2800);
    EXPECT_TRUE(t.king_endgame[BLACK]);
}
