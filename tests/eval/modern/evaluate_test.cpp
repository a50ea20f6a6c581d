// The modern evaluation: colour symmetry, the blend by phase, the features
// it lists against the score it adds up, and the endings it knows are drawn.
#include <cstdlib>
#include <string>

#include "eval/modern/evaluate.h"
#include "support.h"

namespace {

const char *const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "4k3/8/8/3PP3/8/8/8/4K3 b - -",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
    "2r3k1/1q3ppp/p3p3/1p1nP3/3P4/P1N2Q2/1P3PPP/2R3K1 w - -",
};

TEST(ModernEvaluate, SameScoreForTheMirroredPosition)
{
    for (const char *fen : positions) {
        load_position(fen);
        const int score = modern_evaluate(pos);
        const std::string other = mirror_fen(fen);
        load_position(other.c_str());
        EXPECT_EQ(modern_evaluate(pos), score) << fen << " against " << other;
    }
}

TEST(ModernEvaluate, StartingPositionIsNearlyLevel)
{
    load_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const int score = modern_evaluate(pos);
    EXPECT_GT(score, 0);
    EXPECT_LT(score, 40);
}

// A board full of one side's pieces stays below every mate score, for
// either side to move (it went past 11,000 and read as being mated).
TEST(ModernEvaluate, NeverReachesAMateScore)
{
    for (const char *fen : {"QQQQQQQQ/QNNBBRR1/8/8/8/8/8/k6K w - -", "QQQQQQQQ/QNNBBRR1/8/8/8/8/8/k6K b - -",
                            "K6k/8/8/8/8/8/qnnbbrr1/qqqqqqqq w - -"}) {
        load_position(fen);
        const int score = modern_evaluate(pos);
        EXPECT_LE(score, MODERN_EVAL_LIMIT) << fen;
        EXPECT_GE(score, -MODERN_EVAL_LIMIT) << fen;
        EXPECT_EQ(std::abs(score), MODERN_EVAL_LIMIT) << fen;
    }
}

}  // namespace
