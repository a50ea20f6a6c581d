// The tuner of the modern evaluation: the score it fits is the score the
// engine plays with, its gradient is the slope of its error, a few steps
// lower the error, and the header it writes holds the weights it was given.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "datagen.h"
#include "eval/modern/evaluate.h"
#include "support.h"
#include "tuner.h"

namespace {

// Endings in which the score is scaled down, each way round, and a few
// with pawns and pieces off, so that every path of the scale is taken.
const char *const scaled_endings[] = {
    "8/8/4k3/8/8/3NK3/8/8 w - -",            // a lone knight
    "8/8/4k3/8/8/3NNK2/8/8 b - -",           // two knights
    "8/8/3nk3/8/8/4K3/8/8 w - -",            // Black's lone knight
    "8/8/3rk3/8/8/3NK3/8/8 w - -",           // rook against knight
    "8/8/3RK3/8/8/3bk3/8/8 b - -",           // rook against bishop, White's
    "8/8/3rk3/8/8/3QK3/8/8 w - -",           // queen against rook
    "8/5p2/4bk2/8/8/2B1K3/5P2/8 w - -",      // bishops of opposite colours
    "8/5p2/3b1k2/6p1/8/2B1K3/5P2/8 b - -",   // the same, a pawn up for Black
    "8/4pp2/3b1k2/6p1/8/2B1K3/5P2/8 w - -",  // two pawns up: less scaled
    "8/8/8/4k3/8/8/2PK4/8 w - -",            // pawns: not scaled
};

// Every line of the perft suite, then a few random legal moves on from
// each (seeded), then the scaled endings.
std::vector<std::string> test_fens()
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    std::vector<std::string> fens = suite_fens(suite);
    const size_t from_suite = fens.size();
    std::mt19937 random(7);
    for (size_t s = 0; s < from_suite; s++) {
        load_position(fens[s].c_str());
        for (int step = 0; step < 3; step++) {
            std::vector<Move> legal;
            for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++)
                if (is_legal_root_move(pos.move_list[i].move))
                    legal.push_back(pos.move_list[i].move);
            if (legal.empty())
                break;
            make_move(pos, legal[random() % legal.size()]);
            char fen[FEN_TEXT_SIZE];
            write_fen(pos, fen);
            fens.push_back(fen);
            load_position(fen);
        }
    }
    for (const char *fen : scaled_endings)
        fens.push_back(fen);
    return fens;
}

std::vector<ModernWeight> random_weights(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-300, 300);
    std::vector<ModernWeight> w(MODERN_FEATURE_COUNT);
    for (ModernWeight &x : w)
        x = {static_cast<int16_t>(value(random)), static_cast<int16_t>(value(random))};
    return w;
}

TEST(Tuner, ScoreFromTheFeaturesIsTheEvaluations)
{
    const std::vector<std::string> fens = test_fens();
    ASSERT_GT(fens.size(), 300u);
    TuneSet set;
    for (const std::string &fen : fens)
        add_position(set, fen.c_str(), 0.5);
    ASSERT_EQ(set.size(), fens.size());

    // The engine's own weights, and weights where the middle game and the
    // end game, or one feature and the next, are never alike.
    const std::vector<ModernWeight> others = random_weights(11);
    const ModernWeight *const tables[] = {modern_default_weights(), others.data()};
    int scaled = 0;
    for (const ModernWeight *w : tables) {
        const TuneWeights real = tune_weights_of(w);
        for (size_t i = 0; i < fens.size(); i++) {
            load_position(fens[i].c_str());
            const int white_view = pos.side_to_move == BLACK ? -1 : 1;
            const int score = engine_score(set, i, w);
            ASSERT_EQ(white_view * score, modern_evaluate_with(pos, w)) << fens[i];
            // The real-number score differs only by the engine's two roundings.
            EXPECT_NEAR(tune_score(set, i, real), score, 2.0) << fens[i];
            if ((score > 0 ? set.scale[i] : set.scale_black[i]) < MODERN_SCALE_FULL && score != 0)
                scaled++;
        }
    }
    EXPECT_GT(scaled, 10) << "the positions hardly reach the scaled endings";
}

// A handful of positions with results that the starting weights do not
// predict well (the side that is better by material loses some of them),
// and endings whose score is scaled down.
TuneSet small_fixture()
{
    TuneSet set;
    const struct {
        const char *fen;
        double result;
    } games[] = {
        {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 0.5},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -", 1.0},
        {"rnbqkbnr/ppp2ppp/8/3pp3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", 0.0},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 1.0},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - -", 0.5},
        {"4k3/8/8/3PP3/8/8/8/4K3 b - -", 1.0},
        {"2r3k1/1q3ppp/p3p3/1p1nP3/3P4/P1N2Q2/1P3PPP/2R3K1 w - -", 0.0},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 0.0},
        // Scaled endings: the scale must reach the gradient too.
        {"8/5p2/3b1k2/6p1/8/2B1K3/5P2/8 b - -", 0.0},
        {"8/8/3rk3/8/8/3NK3/8/8 w - -", 0.0},
        {"8/8/3RK3/8/8/3bk3/8/8 b - -", 1.0},
    };
    for (const auto &g : games)
        add_position(set, g.fen, g.result);
    return set;
}

TEST(Tuner, GradientIsTheSlopeOfTheError)
{
    const TuneSet set = small_fixture();
    const std::vector<ModernWeight> start = random_weights(3);
    TuneWeights w = tune_weights_of(start.data());
    // Smaller weights keep the scores off the sigmoid's flat ends.
    for (double &x : w)
        x /= 10;
    const double k = 1.1;
    // With the pull towards other weights added.
    const std::vector<ModernWeight> other = random_weights(4);
    const TuneWeights anchor = tune_weights_of(other.data());
    const double lambda = 1e-7;
    auto error = [&] { return mean_error(set, w, k) + pull_error(w, anchor, lambda); };
    std::vector<double> gradient;
    error_gradient(set, w, k, {}, gradient);
    ASSERT_EQ(gradient.size(), w.size());
    add_pull_gradient(w, anchor, lambda, gradient);
    int checked = 0;
    for (size_t j = 0; j < w.size(); j++) {
        const double h = 1e-3, saved = w[j];
        w[j] = saved + h;
        const double up = error();
        w[j] = saved - h;
        const double down = error();
        w[j] = saved;
        const double slope = (up - down) / (2 * h);
        EXPECT_NEAR(gradient[j], slope, 1e-10 + 1e-4 * std::fabs(slope)) << "weight " << j;
        checked += slope != 0;
    }
    // The pull moves every weight, the error alone those of the features present.
    EXPECT_EQ(checked, static_cast<int>(w.size()));
}

TEST(Tuner, StepsLowerTheErrorAndLeaveFrozenWeights)
{
    const TuneSet set = small_fixture();
    TuneWeights w = tune_weights_of(modern_default_weights());
    const double k = 1.0;
    const double before = mean_error(set, w, k);
    Adam adam(w.size());
    const size_t pawn_mg = 2 * (MF_MATERIAL + PAWN);
    adam.frozen[pawn_mg] = true;
    std::vector<double> gradient;
    double last = before;
    for (int step = 1; step <= 30; step++) {
        error_gradient(set, w, k, {}, gradient);
        adam.step(w, gradient);
        if (step % 10 == 0) {
            const double now = mean_error(set, w, k);
            EXPECT_LT(now, last) << "after step " << step;
            last = now;
        }
    }
    EXPECT_LT(last, 0.8 * before);
    EXPECT_EQ(w[pawn_mg], modern_default_weights()[MF_MATERIAL + PAWN].mg);
    // Only the positions listed count.
    EXPECT_DOUBLE_EQ(mean_error(set, w, k, {3}),
                     std::pow(set.result[3] - expected_result(tune_score(set, 3, w), k), 2));
}

TEST(Tuner, FitsTheSigmoidsScale)
{
    // Results that are the sigmoid's own at K = 1.3: no other K fits as well.
    const TuneSet fixture = small_fixture();
    const TuneWeights w = tune_weights_of(modern_default_weights());
    TuneSet set;
    for (size_t i = 0; i < fixture.size(); i++) {
        ModernFeatures features{};
        for (uint32_t e = fixture.first[i]; e < fixture.first[i + 1]; e++)
            features.count[fixture.entries[e].feature] = fixture.entries[e].count;
        features.phase = fixture.phase[i];
        features.scale = fixture.scale[i];
        features.scale_black = fixture.scale_black[i];
        set.add(features, expected_result(tune_score(fixture, i, w), 1.3));
    }
    EXPECT_NEAR(fit_k(set, w), 1.3, 1e-3);
    // On a part of the set alone, too.
    EXPECT_NEAR(fit_k(set, w, {0, 2, 5, 7}), 1.3, 1e-3);
}

TEST(Tuner, ReadsPositionsAndNamesTheBadLine)
{
    TuneSet set;
    std::string error;
    std::istringstream good("4k3/8/8/8/8/8/8/R3K3 w - - 0 1;1.0\n\n4k3/8/8/8/8/8/8/R3K3 b - - 0 1;0.5\r\n"
                            "4k3/8/8/8/8/8/8/r3K3 w - - 0 1;0.0\n");
    ASSERT_TRUE(read_positions(good, set, error)) << error;
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(set.result, (std::vector<float>{1.0f, 0.5f, 0.0f}));
    // The rook is White's in the first two, Black's in the third.
    const ModernWeight *w = modern_default_weights();
    EXPECT_GT(engine_score(set, 0, w), 300);
    EXPECT_LT(engine_score(set, 2, w), -300);

    const char *const bad[] = {"4k3/8/8/8/8/8/8/R3K3 w - -", "4k3/8/8/8/8/8/8/R3K3 w - -;1-0",
                               "4k3/8/8/8/8/8/8/R3K3 w - -;0.7"};
    for (const char *line : bad) {
        TuneSet other;
        std::istringstream text(std::string("4k3/8/8/8/8/8/8/R3K3 w - -;0.5\n") + line + "\n");
        EXPECT_FALSE(read_positions(text, other, error)) << line;
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    }
}

TEST(Tuner, HeaderHoldsTheWeightsInOrder)
{
    const std::vector<ModernWeight> w = random_weights(5);
    const std::string text = weights_header(w.data(), "a note\non two lines");
    EXPECT_NE(text.find("// a note\n// on two lines\n"), std::string::npos);
    // It includes the header that declares what it defines, where that lies.
    const size_t include = text.find("#include \"");
    ASSERT_NE(include, std::string::npos);
    const std::string included = text.substr(include + 10, text.find('"', include + 10) - include - 10);
    EXPECT_EQ("eval/modern/evaluate.h", included);
    std::ifstream declared(std::string(VEXA_SOURCE_DIR) + "/src/" + included);
    EXPECT_TRUE(declared.good()) << included;
    EXPECT_NE(text.find("inline constexpr const ModernWeight *modern_weights = modern_weights_detail::table;"),
              std::string::npos);
    const std::string table = text.substr(text.find("table[] = {"));
    const std::regex pair(R"(\{(-?\d+), (-?\d+)\})");
    std::vector<ModernWeight> read;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), pair); it != std::sregex_iterator(); ++it)
        read.push_back({static_cast<int16_t>(std::stoi((*it)[1])), static_cast<int16_t>(std::stoi((*it)[2]))});
    ASSERT_EQ(read.size(), static_cast<size_t>(MODERN_FEATURE_COUNT));
    for (int f = 0; f < MODERN_FEATURE_COUNT; f++) {
        EXPECT_EQ(read[f].mg, w[f].mg) << "feature " << f;
        EXPECT_EQ(read[f].eg, w[f].eg) << "feature " << f;
    }
}

TEST(Tuner, RoundsToTheNearestAndClamps)
{
    TuneWeights real(2 * MODERN_FEATURE_COUNT, 0.0);
    real[0] = 89.6;
    real[1] = -10.4;
    real[2] = 1e6;
    real[3] = -1e6;
    const std::vector<ModernWeight> w = rounded_weights(real);
    EXPECT_EQ(w[0].mg, 90);
    EXPECT_EQ(w[0].eg, -10);
    EXPECT_EQ(w[1].mg, 32767);
    EXPECT_EQ(w[1].eg, -32768);
}

}  // namespace

// The board and side of FEN text with neither castling rights nor an
// en-passant square: what a training record keeps of a position.
std::string without_rights(const std::string &fen)
{
    const size_t board_end = fen.find(' ');
    return fen.substr(0, board_end + 2) + " - -";
}

TEST(TunerRecords, ReadsTheGeneratorsRecordsWithResultsScoresAndGames)
{
    // A record holds 32 pieces at most (the suite has a test position with 33).
    std::vector<std::string> fens;
    for (const std::string &fen : test_fens()) {
        load_position(fen.c_str());
        if (__builtin_popcountll(pos.colour_squares[WHITE] | pos.colour_squares[BLACK]) <= 32)
            fens.push_back(fen);
    }
    const std::string path = std::string("/tmp/vexa_tuner_records_") + std::to_string(getpid());
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    for (size_t i = 0; i < fens.size(); i++) {
        load_position(fens[i].c_str());
        const TrainingRecord r =
            encode_record(pos, static_cast<int>(i) - 200, static_cast<uint8_t>(i % 3), static_cast<uint32_t>(i / 5));
        ASSERT_EQ(1u, std::fwrite(&r, sizeof r, 1, f));
    }
    std::fclose(f);

    TuneSet set, expected;
    RecordInfo info;
    std::string error;
    ASSERT_TRUE(read_records(path.c_str(), 1.0, 1, set, info, error)) << error;
    ASSERT_EQ(fens.size(), set.size());
    ASSERT_EQ(fens.size(), info.game.size());
    const double results[3] = {0.0, 0.5, 1.0};
    for (size_t i = 0; i < fens.size(); i++)
        add_position(expected, without_rights(fens[i]).c_str(), results[i % 3]);
    EXPECT_EQ(expected.entries.size(), set.entries.size());
    for (size_t i = 0; i < fens.size(); i++) {
        SCOPED_TRACE(fens[i]);
        EXPECT_EQ(expected.result[i], set.result[i]);
        EXPECT_EQ(static_cast<int>(i) - 200, info.score[i]);
        EXPECT_EQ(i / 5, info.game[i]);
        EXPECT_EQ(engine_score(expected, i, modern_default_weights()), engine_score(set, i, modern_default_weights()));
    }

    // A sample: about the share asked for, the same for the same seed.
    TuneSet half, half_again, other;
    RecordInfo hi, hi_again, oi;
    ASSERT_TRUE(read_records(path.c_str(), 0.5, 1, half, hi, error));
    ASSERT_TRUE(read_records(path.c_str(), 0.5, 1, half_again, hi_again, error));
    ASSERT_TRUE(read_records(path.c_str(), 0.5, 2, other, oi, error));
    EXPECT_GT(half.size(), fens.size() * 4 / 10);
    EXPECT_LT(half.size(), fens.size() * 6 / 10);
    EXPECT_EQ(hi.score, hi_again.score);
    EXPECT_NE(hi.score, oi.score);

    // A broken record is named.
    f = std::fopen(path.c_str(), "ab");
    TrainingRecord bad{};
    bad.occupied = 1;
    bad.pieces[0] = 0x0f;
    std::fwrite(&bad, sizeof bad, 1, f);
    std::fclose(f);
    TuneSet rest;
    RecordInfo ri;
    EXPECT_FALSE(read_records(path.c_str(), 1.0, 1, rest, ri, error));
    EXPECT_NE(std::string::npos, error.find("record " + std::to_string(fens.size()))) << error;
    std::remove(path.c_str());
    EXPECT_FALSE(read_records(path.c_str(), 1.0, 1, rest, ri, error));
}

TEST(Tuner, ThreadsSumTheSameErrorAndGradient)
{
    // Enough positions for several threads' parts.
    const std::vector<std::string> fens = test_fens();
    TuneSet set;
    for (int copy = 0; set.size() < 90000; copy++)
        for (size_t i = 0; i < fens.size(); i++)
            add_position(set, fens[i].c_str(), (i + copy) % 3 * 0.5);
    const TuneWeights w = tune_weights_of(modern_default_weights());
    std::vector<uint32_t> some;
    for (uint32_t i = 0; i < set.size(); i += 2)
        some.push_back(i);
    for (const std::vector<uint32_t> &which : {std::vector<uint32_t>{}, some}) {
        set.threads = 1;
        std::vector<double> one, four;
        const double e1 = mean_error(set, w, 1.0, which);
        error_gradient(set, w, 1.0, which, one);
        set.threads = 4;
        const double e4 = mean_error(set, w, 1.0, which);
        error_gradient(set, w, 1.0, which, four);
        EXPECT_NEAR(e1, e4, 1e-12);
        ASSERT_EQ(one.size(), four.size());
        double largest = 0;
        for (size_t j = 0; j < one.size(); j++) {
            largest = std::max(largest, std::fabs(one[j]));
            EXPECT_NEAR(one[j], four[j], 1e-9 * (1 + std::fabs(one[j])));
        }
        EXPECT_GT(largest, 0.0);
    }
}
