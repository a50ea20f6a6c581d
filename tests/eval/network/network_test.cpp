// The network evaluation: accumulators kept move by move against the same
// computed from scratch, the integer inference against a floating-point
// one, the three SIMD paths against each other, and the files refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "eval/network/network.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "support.h"

namespace {

std::vector<std::string> perft_suite()
{
    std::ifstream suite(VEXA_TEST_DATA "/perft_suite.epd");
    EXPECT_TRUE(suite.good());
    return suite_fens(suite);
}

std::vector<unsigned char> embedded_bytes() { return {network_embedded, network_embedded_end}; }

// The available SIMD paths (the plain one always).
std::vector<const NetworkKernels *> available_kernels()
{
    std::vector<const NetworkKernels *> k{&kernels_plain};
    if (kernels_sse2.update && __builtin_cpu_supports("sse2"))
        k.push_back(&kernels_sse2);
    if (kernels_avx2.update && __builtin_cpu_supports("avx2"))
        k.push_back(&kernels_avx2);
    return k;
}

// The shipped network as the engine reads it.
Network &shipped()
{
    static Network *const net = [] {
        Network *n = new Network;
        char reason[160] = "";
        EXPECT_TRUE(network_read_embedded(*n, reason, sizeof reason)) << reason;
        return n;
    }();
    return *net;
}

// Restores the loops the network was read with when a test that changes
// them ends.
struct KernelsKept {
    const NetworkKernels *kept = shipped().kernels;
    ~KernelsKept() { shipped().kernels = kept; }
};

bool same(const Accumulator &a, const Accumulator &b) { return !memcmp(&a, &b, sizeof a); }

// The walk over the perft suite: every move to two plies and a pass at
// each root, the accumulators made from their parents (some plies left to
// be made later, two at once), each compared with one computed from
// scratch after the move and its parent's after the take-back.
struct Walk {
    NetworkPly plies[5];
    int compared = 0, castles = 0, en_passant = 0, promotions = 0;

    void expect_fresh(int ply, const char *what)
    {
        Accumulator fresh;
        network_refresh(shipped(), pos, fresh);
        ASSERT_TRUE(same(plies[ply].acc, fresh)) << what << " at ply " << ply;
        compared++;
    }

    void evaluate(int ply)
    {
        const int lazy = network_evaluate_ply(shipped(), plies, ply, pos, 1 << 20);
        EXPECT_EQ(lazy, network_evaluate(shipped(), pos, 1 << 20));
        expect_fresh(ply, "after the move");
    }

    void walk(int depth, int ply)
    {
        generate_moves(pos);
        const int first = pos.ply_first_move[pos.search_ply], last = pos.ply_first_move[pos.search_ply + 1];
        for (int i = first; i < last; i++) {
            const Move m = pos.move_list[i].move;
            network_mark_move(plies[ply + 1], pos, m);
            if (!make_move(pos, m))
                continue;
            castles += (move_flags(m) & MOVE_CASTLE) != 0;
            en_passant += (move_flags(m) & MOVE_EN_PASSANT) != 0;
            promotions += (move_flags(m) & MOVE_PROMOTION) != 0;
            // Every other move at an inner ply is evaluated only from below.
            if (depth == 1 || i % 2 == 0)
                evaluate(ply + 1);
            if (depth > 1)
                walk(depth - 1, ply + 1);
            take_back(pos);
            if (plies[ply].ready)
                expect_fresh(ply, "after the take-back");
        }
    }
};

}  // namespace

TEST(NetworkAccumulators, MoveByMoveEqualsFromScratchOverThePerftSuite)
{
    static Walk w;
    for (const std::string &fen : perft_suite()) {
        load_position(fen.c_str());
        network_mark_root(w.plies[0]);
        w.evaluate(0);
        w.walk(3, 0);
        // The null move: the same inputs, the other side's view first.
        TurnPassRecord record;
        network_mark_pass(w.plies[1]);
        pass_turn(pos, record);
        w.evaluate(1);
        restore_turn(pos, record);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(w.compared, 1000000);
    EXPECT_GT(w.castles, 0);
    EXPECT_GT(w.en_passant, 0);
    EXPECT_GT(w.promotions, 0);
}

// Chess960: castlings with king and rook on any files, some of them the
// king taking its own rook, keep the accumulators right as well.
TEST(NetworkAccumulators, MoveByMoveEqualsFromScratchInChessNineSixty)
{
    static Walk w;
    std::ifstream suite(VEXA_TEST_DATA "/perft_chess960.epd");
    ASSERT_TRUE(suite.good());
    for (const std::string &fen : suite_fens(suite)) {
        pos.chess960 = true;
        load_position(fen.c_str());
        network_mark_root(w.plies[0]);
        w.evaluate(0);
        w.walk(3, 0);
        if (HasFatalFailure())
            break;
    }
    pos.chess960 = false;
    EXPECT_GT(w.compared, 100000);
    EXPECT_GT(w.castles, 100);
}

// ---- The integer inference against floating point ----

namespace {

// A network in floating point, as a trainer would hold it.
struct FloatNetwork {
    std::vector<float> feature_weights;  // [input][neuron]
    std::vector<float> feature_bias;
    std::vector<float> output_weights;  // [bucket][2 * hidden]
    std::vector<float> output_bias;
    int buckets;
};

FloatNetwork random_float_network(int buckets, unsigned seed)
{
    std::mt19937 rng(seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    FloatNetwork f;
    f.buckets = buckets;
    for (int i = 0; i < NETWORK_INPUTS * NETWORK_HIDDEN; i++)
        f.feature_weights.push_back(uniform(-0.12f, 0.12f));
    for (int i = 0; i < NETWORK_HIDDEN; i++)
        f.feature_bias.push_back(uniform(0.0f, 0.6f));
    for (int i = 0; i < buckets * 2 * NETWORK_HIDDEN; i++)
        f.output_weights.push_back(uniform(-0.1f, 0.1f));
    for (int i = 0; i < buckets; i++)
        f.output_bias.push_back(uniform(-0.3f, 0.3f));
    return f;
}

void put_u32(std::vector<unsigned char> &out, uint32_t v)
{
    for (int k = 0; k < 4; k++)
        out.push_back(static_cast<unsigned char>(v >> (8 * k)));
}
void put_i16(std::vector<unsigned char> &out, int v)
{
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

// The file a trainer writes of it (format.h), and the float network of the
// rounded weights that file holds.
std::vector<unsigned char> quantise(const FloatNetwork &f, FloatNetwork &rounded)
{
    std::vector<unsigned char> out(NETWORK_MAGIC, NETWORK_MAGIC + 4);
    for (uint32_t v : {NETWORK_VERSION, uint32_t(NETWORK_INPUTS), uint32_t(NETWORK_HIDDEN), uint32_t(f.buckets),
                       uint32_t(NETWORK_QA), uint32_t(NETWORK_QB), uint32_t(NETWORK_SCALE)})
        put_u32(out, v);
    rounded = f;
    auto block = [&](const std::vector<float> &in, std::vector<float> &back, float unit) {
        for (size_t i = 0; i < in.size(); i++) {
            const int q = static_cast<int>(std::lround(in[i] * unit));
            put_i16(out, q);
            back[i] = q / unit;
        }
    };
    block(f.feature_weights, rounded.feature_weights, NETWORK_QA);
    block(f.feature_bias, rounded.feature_bias, NETWORK_QA);
    block(f.output_weights, rounded.output_weights, NETWORK_QB);
    for (int b = 0; b < f.buckets; b++) {
        const long q = std::lround(f.output_bias[b] * NETWORK_QA * NETWORK_QB);
        put_u32(out, static_cast<uint32_t>(q));
        rounded.output_bias[b] = static_cast<float>(q) / (NETWORK_QA * NETWORK_QB);
    }
    return out;
}

// The float network's centipawns for the side to move, from the board
// arrays alone.
double float_evaluate(const FloatNetwork &f, const Position &p)
{
    double hidden[2][NETWORK_HIDDEN];
    int pieces = 0;
    for (int view = 0; view < 2; view++)
        for (int n = 0; n < NETWORK_HIDDEN; n++)
            hidden[view][n] = f.feature_bias[n];
    for (int sq = 0; sq < 64; sq++) {
        if (p.square_piece[sq] == EMPTY)
            continue;
        pieces++;
        for (int view = 0; view < 2; view++) {
            const int input = network_feature(view, p.square_color[sq], p.square_piece[sq], sq);
            for (int n = 0; n < NETWORK_HIDDEN; n++)
                hidden[view][n] += f.feature_weights[input * NETWORK_HIDDEN + n];
        }
    }
    const int us = p.side_to_move, bucket = network_bucket(pieces, f.buckets);
    double out = f.output_bias[bucket];
    for (int k = 0; k < 2 * NETWORK_HIDDEN; k++) {
        const double h = hidden[k < NETWORK_HIDDEN ? us : us ^ 1][k % NETWORK_HIDDEN];
        out += std::clamp(h, 0.0, 1.0) * f.output_weights[bucket * 2 * NETWORK_HIDDEN + k];
    }
    return out * NETWORK_SCALE;
}

}  // namespace

// Against the float network of the rounded weights the integers are exact
// but for the last division (below a centipawn).  Against the weights
// before rounding the error is the rounding's, mostly the output weights'
// (steps of 1/64): a neuron of value h is off by up to h/128 units of 400
// centipawns, some 8 centipawns together for these weights on average.
// The bounds: 10 centipawns on average and 40 at worst (seen: 6.6 and 21
// with one bucket, 5.7 and 19 with eight), on scores that spread over
// some 50 to 110.
TEST(NetworkInference, IntegersFollowTheFloatingPointNetwork)
{
    static Network net;
    for (int buckets : {1, 8}) {
        const FloatNetwork f = random_float_network(buckets, 7 + buckets);
        FloatNetwork rounded;
        const std::vector<unsigned char> file = quantise(f, rounded);
        char reason[200];
        ASSERT_TRUE(network_read(net, file.data(), file.size(), reason, sizeof reason)) << reason;
        double total_error = 0, total_size = 0, worst = 0;
        int n = 0;
        for (const std::string &fen : perft_suite()) {
            for (const char *side : {" w", " b"}) {
                std::string text = fen.substr(0, fen.find(' ')) + side;
                load_position(text.c_str());
                const int engine = network_evaluate(net, pos, 1 << 20);
                EXPECT_NEAR(engine, float_evaluate(rounded, pos), 1.0) << text;
                const double error = std::fabs(engine - float_evaluate(f, pos));
                total_error += error;
                total_size += std::fabs(float_evaluate(f, pos));
                worst = std::max(worst, error);
                n++;
            }
        }
        EXPECT_LT(total_error / n, 10.0) << buckets << " buckets";
        EXPECT_LT(worst, 40.0) << buckets << " buckets";
        EXPECT_GT(total_size / n, 30.0) << "the scores are not all near 0";
    }
}

TEST(NetworkInference, ClampedToTheLimitAndTheSameWithTheColoursExchanged)
{
    // A queen up is far ahead (the placeholder counts material, a trained
    // network learns it), and the same for the other side is the same
    // score: each side's view of its own pieces is the same inputs.
    load_position("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    const int ahead = network_evaluate(shipped(), pos, 1 << 20);
    EXPECT_GT(ahead, 500);
    EXPECT_EQ(network_evaluate(shipped(), pos, 300), 300);
    load_position("3qk3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(network_evaluate(shipped(), pos, 1 << 20), ahead);
    load_position("3qk3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(network_evaluate(shipped(), pos, 300), -300);
}

// ---- The SIMD paths ----

TEST(NetworkSimd, EveryPathGivesThePlainOnesIntegers)
{
    const std::vector<const NetworkKernels *> paths = available_kernels();
    ASSERT_GE(paths.size(), 1u);
    std::mt19937 rng(11);
    auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    alignas(64) int16_t rows[6][NETWORK_HIDDEN], in[NETWORK_HIDDEN], weights[2 * NETWORK_HIDDEN];
    for (int round = 0; round < 200; round++) {
        for (auto &row : rows)
            for (int16_t &v : row)
                v = static_cast<int16_t>(draw(-505, 505));
        for (int16_t &v : in)
            v = static_cast<int16_t>(draw(-3000, 3000));
        for (int16_t &v : weights)
            v = static_cast<int16_t>(draw(-127, 127));
        const int adds = draw(0, 3), subs = draw(0, 2);
        const int16_t *add[3] = {rows[0], rows[1], rows[2]}, *sub[3] = {rows[3], rows[4], rows[5]};
        alignas(64) int16_t expected[NETWORK_HIDDEN], got[NETWORK_HIDDEN];
        kernels_plain.update(expected, in, add, adds, sub, subs);
        const int32_t expected_sum = kernels_plain.output(in, rows[0], weights);
        for (const NetworkKernels *k : paths) {
            k->update(got, in, add, adds, sub, subs);
            ASSERT_EQ(memcmp(got, expected, sizeof got), 0) << k->name << " update, round " << round;
            // In place, as the search's refresh may write over its source.
            memcpy(got, in, sizeof got);
            k->update(got, got, add, adds, sub, subs);
            ASSERT_EQ(memcmp(got, expected, sizeof got), 0) << k->name << " update in place, round " << round;
            ASSERT_EQ(k->output(in, rows[0], weights), expected_sum) << k->name << " output, round " << round;
        }
    }
    // And whole evaluations over the suite.
    KernelsKept kept;
    for (const std::string &fen : perft_suite()) {
        load_position(fen.c_str());
        shipped().kernels = &kernels_plain;
        const int plain = network_evaluate(shipped(), pos, 1 << 20);
        for (const NetworkKernels *k : paths) {
            shipped().kernels = k;
            EXPECT_EQ(network_evaluate(shipped(), pos, 1 << 20), plain) << k->name << " " << fen;
        }
    }
}

TEST(NetworkSimd, TheBestPathOfThisProcessorIsChosen)
{
    const NetworkKernels &best = network_best_kernels();
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_STREQ(best.name, "avx2");
    } else if (__builtin_cpu_supports("sse2")) {
        EXPECT_STREQ(best.name, "sse2");
    }
    EXPECT_EQ(shipped().kernels, &best);
}

// ---- Network files ----

TEST(NetworkFile, TheEmbeddedNetworkIsTheShippedFile)
{
    std::ifstream f(VEXA_SOURCE_DIR "/src/eval/network/vexa-2.nnue", std::ios::binary);
    const std::vector<unsigned char> shipped{std::istreambuf_iterator<char>(f), {}};
    EXPECT_EQ(shipped, embedded_bytes());
    static Network net;
    char reason[200] = "";
    EXPECT_TRUE(network_read(net, shipped.data(), shipped.size(), reason, sizeof reason)) << reason;
}

TEST(NetworkFile, BrokenFilesAreRefusedForTheirReason)
{
    auto set_u32 = [](std::vector<unsigned char> &b, size_t at, uint32_t v) {
        for (int k = 0; k < 4; k++)
            b[at + k] = static_cast<unsigned char>(v >> (8 * k));
    };
    const size_t weights = NETWORK_HEADER_SIZE;
    const size_t bias = weights + 2 * NETWORK_INPUTS * NETWORK_HIDDEN;
    const size_t output = bias + 2 * NETWORK_HIDDEN;
    struct Case {
        const char *name;
        std::function<void(std::vector<unsigned char> &)> damage;
        const char *reason;
    };
    const Case cases[] = {
        {"empty", [](auto &b) { b.clear(); }, "too short for a network's header"},
        {"a header cut short", [](auto &b) { b.resize(20); }, "too short"},
        {"another magic", [](auto &b) { b[0] = 'W'; }, "not a network file"},
        {"version 2", [&](auto &b) { set_u32(b, 4, 2); }, "version 2, this engine reads version 1"},
        {"769 inputs", [&](auto &b) { set_u32(b, 8, 769); }, "769 inputs"},
        {"512 hidden", [&](auto &b) { set_u32(b, 12, 512); }, "512 hidden neurons"},
        {"no bucket", [&](auto &b) { set_u32(b, 16, 0); }, "0 output buckets"},
        {"9 buckets", [&](auto &b) { set_u32(b, 16, 9); }, "9 output buckets"},
        {"fewer buckets than the file holds", [&](auto &b) { set_u32(b, 16, 4); }, "a network of 4 buckets has"},
        {"qa 256", [&](auto &b) { set_u32(b, 20, 256); }, "units qa 256"},
        {"qb 32", [&](auto &b) { set_u32(b, 24, 32); }, "qb 32"},
        {"scale 0", [&](auto &b) { set_u32(b, 28, 0); }, "scale 0"},
        {"a byte short", [](auto &b) { b.pop_back(); }, "bytes, a network of 8 buckets has"},
        {"a byte long", [](auto &b) { b.push_back(0); }, "bytes, a network of 8 buckets has"},
        {"an input weight too large",
         [&](auto &b) {
             b[weights + 2 * 1000] = 0xfa;
             b[weights + 2 * 1000 + 1] = 0x01;
         },
         "input weight 1000 is 506"},
        {"a hidden bias too large", [&](auto &b) { b[bias + 3 * 2 + 1] = 0x7f; }, "hidden bias 3 is"},
        {"an output weight too small",
         [&](auto &b) {
             b[output + 2 * 7] = 0x80;
             b[output + 2 * 7 + 1] = 0xff;
         },
         "output weight 7 is -128"},
    };
    // The damage is done to a network of eight buckets of the test's own,
    // whatever network is shipped.
    FloatNetwork rounded;
    const std::vector<unsigned char> good = quantise(random_float_network(8, 5), rounded);
    static Network net;
    char good_reason[200] = "";
    ASSERT_TRUE(network_read(net, good.data(), good.size(), good_reason, sizeof good_reason)) << good_reason;
    for (const Case &c : cases) {
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        char reason[200] = "";
        EXPECT_FALSE(network_read(net, bytes.data(), bytes.size(), reason, sizeof reason)) << c.name;
        EXPECT_NE(strstr(reason, c.reason), nullptr) << c.name << ": " << reason;
    }
}

TEST(NetworkFile, AFileThatCannotBeUsedLeavesTheNetworkInUse)
{
    load_position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const std::unique_ptr<Network> net(new Network(shipped()));
    const int before = network_evaluate(*net, pos, 1 << 20);
    const std::string dir = ::testing::TempDir();
    const std::string broken = dir + "/broken.nnue";
    std::vector<unsigned char> bytes = embedded_bytes();
    bytes.resize(bytes.size() / 2);
    FILE *f = fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    struct {
        std::string path;
        const char *reason;
    } cases[] = {{dir + "/missing.nnue", "cannot open"}, {dir, "cannot read"}, {broken, "bytes, a network of"}};
    for (const auto &c : cases) {
        char reason[256] = "";
        EXPECT_FALSE(network_load_file(*net, c.path.c_str(), reason, sizeof reason)) << c.path;
        EXPECT_NE(strstr(reason, c.reason), nullptr) << c.path << ": " << reason;
        EXPECT_EQ(network_evaluate(*net, pos, 1 << 20), before);
    }

    // A good file with other weights is taken, and the embedded one comes back.
    FloatNetwork rounded;
    const std::vector<unsigned char> other = quantise(random_float_network(2, 3), rounded);
    const std::string good = dir + "/other.nnue";
    f = fopen(good.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(other.data(), 1, other.size(), f);
    fclose(f);
    char reason[256] = "";
    ASSERT_TRUE(network_load_file(*net, good.c_str(), reason, sizeof reason)) << reason;
    EXPECT_NEAR(network_evaluate(*net, pos, 1 << 20), float_evaluate(rounded, pos), 1.0);
    ASSERT_TRUE(network_read_embedded(*net, reason, sizeof reason)) << reason;
    EXPECT_EQ(network_evaluate(*net, pos, 1 << 20), before);
    remove(broken.c_str());
    remove(good.c_str());
}
