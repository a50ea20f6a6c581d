// The network trainer: records decode into the features of the board they
// came from, the gradient is the slope of the loss, a few steps lower the
// loss, runs repeat and resume exactly, the split keeps games whole, and the
// quantised file has the network's layout and, read back by a reader of
// the test's own, gives the float network's output.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "eval/modern/evaluate.h"
#include "support.h"
#include "trainer.h"

namespace {

// The perft suite and a few random legal plies on from each (seeded),
// scored by the modern evaluation; the result follows the score's sign
// (draws near 0), and every four positions make one game.
struct Fixture {
    std::vector<std::string> fens;
    std::vector<TrainingRecord> records;
};

const Fixture &fixture()
{
    static Fixture f;
    if (!f.records.empty())
        return f;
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
    for (size_t i = 0; i < fens.size(); i++) {
        load_position(fens[i].c_str());
        if (__builtin_popcountll(pos.colour_squares[WHITE] | pos.colour_squares[BLACK]) > TRAIN_PIECES_MAX)
            continue;
        const int mine = modern_evaluate(pos);
        const int white = pos.side_to_move == WHITE ? mine : -mine;
        const int result = white > 150 ? 2 : white < -150 ? 0 : 1;
        f.fens.push_back(fens[i]);
        f.records.push_back(record_of_position(pos, white, result, static_cast<uint32_t>(i / 4)));
    }
    return f;
}

std::vector<TrainSample> fixture_samples()
{
    std::vector<TrainSample> samples;
    for (const TrainingRecord &r : fixture().records) {
        TrainSample s;
        EXPECT_TRUE(decode_record(r, s));
        samples.push_back(s);
    }
    return samples;
}

double mean_sample_loss(const std::vector<float> &params, const std::vector<TrainSample> &samples,
                        const LossSettings &loss)
{
    double sum = 0;
    for (const TrainSample &s : samples)
        sum += output_loss(network_output(params.data(), s), sample_target(s, loss), loss);
    return sum / samples.size();
}

// A network trained a little on the fixture, so that its hidden layer is
// not the starting draw.
std::vector<float> trained_network()
{
    TrainData data;
    data.training = fixture().records;
    TrainSettings settings;
    settings.epochs = 8;
    settings.batch = 64;
    settings.rate = 0.01;
    settings.threads = 2;
    TrainState state;
    init_state(state, 5);
    train(settings, data, state, nullptr, nullptr);
    return state.params;
}

}  // namespace

// Each record gives the pieces of its board as format.h numbers them, from
// both sides' views, the score and the result turned to the side to move.
TEST(Trainer, RecordsDecodeIntoTheBoardsFeatures)
{
    const Fixture &f = fixture();
    ASSERT_GT(f.records.size(), 400u);
    int black_to_move = 0;
    for (size_t i = 0; i < f.records.size(); i++) {
        load_position(f.fens[i].c_str());
        TrainSample s;
        ASSERT_TRUE(decode_record(f.records[i], s)) << f.fens[i];
        std::multiset<int> mine, theirs, expected_mine, expected_theirs;
        for (int sq = 0; sq < 64; sq++)
            if (pos.square_color[sq] != EMPTY) {
                const int stm = pos.side_to_move;
                expected_mine.insert(network_feature(stm, pos.square_color[sq], pos.square_piece[sq], sq));
                expected_theirs.insert(network_feature(stm ^ 1, pos.square_color[sq], pos.square_piece[sq], sq));
            }
        for (int k = 0; k < s.count; k++) {
            mine.insert(s.mine[k]);
            theirs.insert(s.theirs[k]);
        }
        EXPECT_EQ(mine, expected_mine) << f.fens[i];
        EXPECT_EQ(theirs, expected_theirs) << f.fens[i];
        const int white = f.records[i].score;
        EXPECT_EQ(s.score, pos.side_to_move == WHITE ? white : -white) << f.fens[i];
        const float white_result = f.records[i].result / 2.0f;
        EXPECT_EQ(s.result, pos.side_to_move == WHITE ? white_result : 1 - white_result) << f.fens[i];
        black_to_move += pos.side_to_move == BLACK;
    }
    EXPECT_GT(black_to_move, 50);

    // A white pawn on e2 seen from White is the pawn's square 12; from
    // Black it is an enemy pawn on the seventh rank from Black's side.
    load_position("4k3/8/8/8/8/8/4P3/4K3 b - -");
    TrainSample s;
    ASSERT_TRUE(decode_record(record_of_position(pos, 35, 2, 0), s));
    EXPECT_EQ(s.score, -35);
    EXPECT_EQ(s.result, 0.0f);
    EXPECT_EQ(std::set<int>(s.theirs, s.theirs + s.count), (std::set<int>{0 * 64 + 12, 5 * 64 + 4, 384 + 5 * 64 + 60}));

    // Records that cannot be positions are refused.
    TrainingRecord bad = record_of_position(pos, 0, 1, 0);
    bad.pieces[0] = 0xc0 | (bad.pieces[0] & 15);
    EXPECT_FALSE(decode_record(bad, s));
    bad = record_of_position(pos, 0, 3, 0);
    EXPECT_FALSE(decode_record(bad, s));
    bad = record_of_position(pos, 0, 1, 0);
    bad.side_to_move = 2;
    EXPECT_FALSE(decode_record(bad, s));
}

// The gradient of every kind of parameter against central differences of
// the mean loss, at a trained network and at a low k so that the slopes
// are steep.
TEST(Trainer, GradientMatchesFiniteDifferences)
{
    std::vector<TrainSample> samples = fixture_samples();
    samples.resize(48);
    const LossSettings loss{150, 0.5};
    std::vector<float> params = trained_network();
    std::vector<float> grad(TRAIN_PARAMETERS, 0.0f);
    for (const TrainSample &s : samples)
        add_sample_gradient(params.data(), s, loss, 1.0f / samples.size(), grad.data());

    // The parameters checked: feature weights of pieces on the first
    // boards of both views and the steepest of each checked neuron, every
    // feature bias and output weight in steps, the output bias.
    std::vector<int> checked;
    for (int j = 0; j < NETWORK_HIDDEN; j += 37) {
        int steepest = TRAIN_FEATURE_WEIGHTS + j;
        for (int f = 0; f < NETWORK_INPUTS; f++) {
            const int i = TRAIN_FEATURE_WEIGHTS + f * NETWORK_HIDDEN + j;
            if (std::fabs(grad[i]) > std::fabs(grad[steepest]))
                steepest = i;
        }
        checked.push_back(steepest);
        checked.push_back(TRAIN_FEATURE_WEIGHTS + samples[0].mine[j % samples[0].count] * NETWORK_HIDDEN + j);
        checked.push_back(TRAIN_FEATURE_WEIGHTS + samples[1].theirs[j % samples[1].count] * NETWORK_HIDDEN + j);
        checked.push_back(TRAIN_FEATURE_BIAS + j);
        checked.push_back(TRAIN_OUTPUT_WEIGHTS + j);
        checked.push_back(TRAIN_OUTPUT_WEIGHTS + NETWORK_HIDDEN + j);
    }
    checked.push_back(TRAIN_OUTPUT_BIAS);

    constexpr float EPSILON = 1e-3f;
    int steep = 0;
    for (int i : checked) {
        std::vector<float> p = params;
        p[i] = params[i] + EPSILON;
        const double up = mean_sample_loss(p, samples, loss);
        p[i] = params[i] - EPSILON;
        const double down = mean_sample_loss(p, samples, loss);
        const double numeric = (up - down) / (2 * EPSILON);
        EXPECT_NEAR(grad[i], numeric, 1e-6 + 0.01 * std::fabs(numeric)) << "parameter " << i;
        steep += std::fabs(numeric) > 1e-5;
    }
    EXPECT_GT(steep, static_cast<int>(checked.size()) * 2 / 3);
}

// A few epochs on the fixture lower the loss on it, and every weight stays
// inside the clip even at a step far too large.
TEST(Trainer, StepsLowerTheLossAndKeepWeightsClipped)
{
    TrainData data;
    data.training = fixture().records;
    TrainSettings settings;
    settings.epochs = 6;
    settings.batch = 64;
    settings.rate = 0.005;
    settings.threads = 3;
    TrainState state;
    init_state(state, 11);
    const double before = mean_loss(state.params.data(), data.training, settings.loss, 1);
    train(settings, data, state, nullptr, nullptr);
    const double after = mean_loss(state.params.data(), data.training, settings.loss, 1);
    EXPECT_LT(after, 0.7 * before) << before << " -> " << after;

    settings.rate = 5;
    settings.epochs = 8;
    train(settings, data, state, nullptr, nullptr);
    for (int i = 0; i < TRAIN_OUTPUT_BIAS; i++)
        ASSERT_LE(std::fabs(state.params[i]), NETWORK_WEIGHT_CLIP) << "parameter " << i;
}

// The same seed gives the same network whatever the number of threads,
// and a run stopped at a checkpoint and resumed ends where one run without
// a stop ends.
TEST(Trainer, RunsRepeatAndResumeExactly)
{
    TrainData data;
    data.training = fixture().records;
    TrainSettings settings;
    settings.epochs = 3;
    settings.batch = 50;
    settings.threads = 3;
    settings.seed = 9;
    TrainState whole;
    init_state(whole, settings.seed);
    train(settings, data, whole, nullptr, nullptr);

    TrainState first;
    init_state(first, settings.seed);
    settings.epochs = 1;
    train(settings, data, first, nullptr, nullptr);
    const std::string path = testing::TempDir() + "vexa_trainer_test.ckpt";
    ASSERT_TRUE(write_checkpoint(path, first));
    TrainState resumed;
    std::string error;
    ASSERT_TRUE(read_checkpoint(path, resumed, error)) << error;
    EXPECT_EQ(resumed.epoch, 1);
    EXPECT_EQ(resumed.step, first.step);
    settings.epochs = 3;
    train(settings, data, resumed, nullptr, nullptr);
    EXPECT_EQ(resumed.step, whole.step);
    EXPECT_TRUE(resumed.params == whole.params);
    EXPECT_TRUE(resumed.second_moment == whole.second_moment);

    TrainState one_thread;
    init_state(one_thread, settings.seed);
    settings.threads = 1;
    train(settings, data, one_thread, nullptr, nullptr);
    EXPECT_TRUE(one_thread.params == whole.params);

    TrainState other;
    init_state(other, settings.seed + 1);
    EXPECT_FALSE(other.params == whole.params);
    std::remove(path.c_str());
}

// Reading record files: all of a game's positions fall on one side of the
// split, both sides get some, the limit holds, and a part of a record at
// the end of a file (still being written) is left out.
TEST(Trainer, SplitKeepsGamesWhole)
{
    const std::vector<TrainingRecord> &records = fixture().records;
    const std::string path = testing::TempDir() + "vexa_trainer_test.bin";
    FILE *out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(records.data(), sizeof(TrainingRecord), records.size(), out);
    std::fwrite("partial", 1, 7, out);
    std::fclose(out);

    TrainData data;
    std::string error;
    ASSERT_TRUE(read_records({path, path}, 0.3, 1, 0, data, error)) << error;
    EXPECT_EQ(data.training.size() + data.validation.size(), 2 * records.size());
    EXPECT_GT(data.validation.size(), records.size() / 3);
    EXPECT_GT(data.training.size(), records.size());
    std::set<uint32_t> training_games, validation_games;
    for (const TrainingRecord &r : data.training)
        training_games.insert(r.game);
    for (const TrainingRecord &r : data.validation)
        validation_games.insert(r.game);
    // The two copies are split apart: a game's number is only one key
    // together with its file.
    std::vector<uint32_t> both;
    std::set_intersection(training_games.begin(), training_games.end(), validation_games.begin(),
                          validation_games.end(), std::back_inserter(both));
    EXPECT_FALSE(both.empty());

    TrainData one;
    ASSERT_TRUE(read_records({path}, 0.3, 1, 0, one, error)) << error;
    std::set<uint32_t> seen;
    for (const TrainingRecord &r : one.training)
        seen.insert(r.game);
    for (const TrainingRecord &r : one.validation)
        EXPECT_EQ(seen.count(r.game), 0u) << "game " << r.game << " on both sides";

    TrainData few;
    ASSERT_TRUE(read_records({path}, 0.3, 1, 100, few, error)) << error;
    EXPECT_EQ(few.training.size() + few.validation.size(), 100u);
    EXPECT_FALSE(read_records({path + ".missing"}, 0.3, 1, 0, few, error));
    std::remove(path.c_str());
}

namespace {

// The test's own reader of the network file: the integers of format.h.
struct QuantisedNetwork {
    int32_t header[7];
    std::vector<int16_t> feature_weights, feature_bias, output_weights;
    int32_t output_bias;
};

int32_t get32(const uint8_t *p) { return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }
int16_t get16(const uint8_t *p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

QuantisedNetwork read_network(const std::vector<uint8_t> &bytes)
{
    QuantisedNetwork q;
    const uint8_t *p = bytes.data() + 4;
    for (int32_t &h : q.header) {
        h = get32(p);
        p += 4;
    }
    auto take = [&](std::vector<int16_t> &v, size_t n) {
        for (size_t i = 0; i < n; i++, p += 2)
            v.push_back(get16(p));
    };
    take(q.feature_weights, NETWORK_INPUTS * NETWORK_HIDDEN);
    take(q.feature_bias, NETWORK_HIDDEN);
    take(q.output_weights, 2 * NETWORK_HIDDEN);
    q.output_bias = get32(p);
    return q;
}

// Centipawns from the side to move's view, as format.h computes them.
int quantised_centipawns(const QuantisedNetwork &q, const TrainSample &s)
{
    int64_t sum = q.output_bias;
    for (int v = 0; v < 2; v++)
        for (int j = 0; j < NETWORK_HIDDEN; j++) {
            int acc = q.feature_bias[j];
            for (int k = 0; k < s.count; k++)
                acc += q.feature_weights[(v == 0 ? s.mine[k] : s.theirs[k]) * NETWORK_HIDDEN + j];
            sum += std::clamp(acc, 0, NETWORK_QA) * q.output_weights[v * NETWORK_HIDDEN + j];
        }
    return static_cast<int>(sum * NETWORK_SCALE / (NETWORK_QA * NETWORK_QB));
}

}  // namespace

// The file is exactly format.h's layout, its integers are the float
// weights times their units, and read back it scores the fixture within a
// few centipawns of the float network (the output weights' unit of 1/64
// is the coarse one: each rounding moves the output by up to 400/128 cp
// times a neuron's value).
TEST(Trainer, QuantisedFileMatchesTheFloatNetwork)
{
    const std::vector<float> params = trained_network();
    const std::vector<uint8_t> bytes = quantise_network(params);
    const size_t expected =
        NETWORK_HEADER_SIZE + 2 * (NETWORK_INPUTS * NETWORK_HIDDEN + NETWORK_HIDDEN) + 2 * 2 * NETWORK_HIDDEN + 4;
    ASSERT_EQ(bytes.size(), expected);
    EXPECT_EQ(std::memcmp(bytes.data(), "VXNN", 4), 0);
    const QuantisedNetwork q = read_network(bytes);
    const int32_t header[7] = {static_cast<int32_t>(NETWORK_VERSION),
                               NETWORK_INPUTS,
                               NETWORK_HIDDEN,
                               1,
                               NETWORK_QA,
                               NETWORK_QB,
                               NETWORK_SCALE};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(q.header[i], header[i]) << "header field " << i;
    for (int i = 0; i < NETWORK_INPUTS * NETWORK_HIDDEN; i += 997)
        EXPECT_EQ(q.feature_weights[i], std::lround(params[TRAIN_FEATURE_WEIGHTS + i] * NETWORK_QA)) << i;
    for (int j = 0; j < NETWORK_HIDDEN; j++) {
        EXPECT_EQ(q.feature_bias[j], std::lround(params[TRAIN_FEATURE_BIAS + j] * NETWORK_QA)) << j;
        EXPECT_EQ(q.output_weights[j], std::lround(params[TRAIN_OUTPUT_WEIGHTS + j] * NETWORK_QB)) << j;
    }
    EXPECT_EQ(q.output_bias, std::lround(params[TRAIN_OUTPUT_BIAS] * NETWORK_QA * NETWORK_QB));

    // Read back, the integers give the output of the float network with
    // the weights rounded to their units within a centipawn (the integer
    // division's cut), and that of the float network as trained within
    // the rounding's reach: 40 cp at most, 12 on average (measured here:
    // 25 and 9; the output weights' unit of 1/64 is what costs).
    constexpr double MOST = 40, MEAN = 12;
    std::vector<float> rounded = params;
    for (int i = 0; i < TRAIN_OUTPUT_WEIGHTS; i++)
        rounded[i] = std::lround(params[i] * NETWORK_QA) / float(NETWORK_QA);
    for (int i = TRAIN_OUTPUT_WEIGHTS; i < TRAIN_OUTPUT_BIAS; i++)
        rounded[i] = std::lround(params[i] * NETWORK_QB) / float(NETWORK_QB);
    rounded[TRAIN_OUTPUT_BIAS] = q.output_bias / float(NETWORK_QA * NETWORK_QB);
    double total = 0, most = 0, spread = 0;
    const std::vector<TrainSample> samples = fixture_samples();
    for (const TrainSample &s : samples) {
        const int cp = quantised_centipawns(q, s);
        EXPECT_NEAR(cp, network_output(rounded.data(), s) * NETWORK_SCALE, 1.01);
        const double float_cp = network_output(params.data(), s) * NETWORK_SCALE;
        const double diff = std::fabs(cp - float_cp);
        total += diff;
        most = std::max(most, diff);
        spread = std::max(spread, std::fabs(float_cp));
    }
    EXPECT_LE(most, MOST);
    EXPECT_LE(total / samples.size(), MEAN);
    EXPECT_GT(spread, 100) << "the network scores every position alike";

    // The file as written to disk is the same bytes.
    const std::string path = testing::TempDir() + "vexa_trainer_test.nnue";
    ASSERT_TRUE(write_file(path, bytes));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(read == bytes);
    std::remove(path.c_str());
}

// Results drawn at random with the chance sigmoid(score / 300) of a win:
// the fitted k finds the 300 again.
TEST(Trainer, FittedKRecoversTheScoresScale)
{
    load_position("4k3/8/8/8/8/8/4P3/4K3 w - -");
    std::mt19937 random(3);
    std::uniform_int_distribution<int> score(-1200, 1200);
    std::uniform_real_distribution<double> chance(0, 1);
    std::vector<TrainingRecord> records;
    for (int i = 0; i < 40000; i++) {
        const int s = score(random);
        const int result = chance(random) < 1 / (1 + std::exp(-s / 300.0)) ? 2 : 0;
        records.push_back(record_of_position(pos, s, result, i));
    }
    EXPECT_NEAR(fit_k(records, 3), 300, 20);
}

// Weight decay takes lr * decay of every weight off each step: the row of
// an input no position has (a pawn on its own first rank) moves by that
// alone, and without decay it does not move.
TEST(Trainer, WeightDecayShrinksWeightsNoPositionMoves)
{
    TrainData data;
    data.training = fixture().records;
    TrainSettings settings;
    settings.epochs = 2;
    settings.batch = 64;
    settings.rate = 0.01;
    settings.threads = 2;
    const int row = TRAIN_FEATURE_WEIGHTS + network_feature(WHITE, WHITE, PAWN, square_of("a1")) * NETWORK_HIDDEN;
    for (double decay : {0.0, 2.0}) {
        settings.decay = decay;
        TrainState start, state;
        init_state(start, 4);
        state = start;
        train(settings, data, state, nullptr, nullptr);
        const double kept = std::pow(1 - settings.rate * decay, static_cast<double>(state.step));
        for (int j = 0; j < NETWORK_HIDDEN; j++)
            EXPECT_NEAR(state.params[row + j], start.params[row + j] * kept, 1e-5)
                << "decay " << decay << " neuron " << j;
    }
    EXPECT_LT(std::pow(1 - settings.rate * 2.0, 2.0 * fixture().records.size() / 64), 0.9)
        << "the decay too weak to see";
}
