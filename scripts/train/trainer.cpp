// The network's trainer (see trainer.h): decoding, the float network's
// output and gradient, the threaded Adam loop, the file and the checkpoint.
#include "trainer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

namespace {

constexpr int H = NETWORK_HIDDEN;
static_assert(NETWORK_HIDDEN % 16 == 0, "the output's sum runs in 16 lanes");

// A batch is cut into this many chunks, each with a gradient of its own;
// the chunks' gradients are added in chunk order, so that a run gives the
// same network whatever the number of threads.
constexpr int TRAIN_CHUNKS = 32;
// The parameters are stepped in blocks of this many, a block at a time on a thread.
constexpr int ADAM_BLOCK = 2048;

// Adam's constants.
constexpr double ADAM_BETA1 = 0.9;
constexpr double ADAM_BETA2 = 0.999;
constexpr double ADAM_EPSILON = 1e-8;

// The checkpoint's header: magic, version, parameter count, epoch, step.
constexpr char CHECKPOINT_MAGIC[4] = {'V', 'X', 'T', 'C'};
constexpr uint32_t CHECKPOINT_VERSION = 1;

double sigmoid(double x) { return 1 / (1 + std::exp(-x)); }

uint64_t mix64(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// to += row over the hidden layer: the loop that most of the time goes
// into, kept out of line so that the compiler vectorises it on its own
// (inlined into the loops over the pieces, it did not).
[[gnu::noinline]] void add_row(float *__restrict to, const float *__restrict row)
{
    for (int j = 0; j < H; j++)
        to[j] += row[j];
}

// The hidden layer of both views before the clip: acc[0] the side to move's.
void accumulate(const float *params, const TrainSample &s, float (&acc)[2][H])
{
    const float *bias = params + TRAIN_FEATURE_BIAS;
    for (int v = 0; v < 2; v++) {
        std::memcpy(acc[v], bias, sizeof(float) * H);
        const uint16_t *features = v == 0 ? s.mine : s.theirs;
        for (int i = 0; i < s.count; i++)
            add_row(acc[v], params + TRAIN_FEATURE_WEIGHTS + features[i] * H);
    }
}

// The sum runs in LANES partial sums, added at the end, so that the
// compiler can keep them in vector registers (a single running sum is one
// long chain of dependent additions).
constexpr int LANES = 16;

float output_of(const float *params, const float (&acc)[2][H])
{
    const float *w = params + TRAIN_OUTPUT_WEIGHTS;
    float lanes[LANES] = {};
    for (int v = 0; v < 2; v++)
        for (int j = 0; j < H; j += LANES)
            for (int l = 0; l < LANES; l++)
                lanes[l] += std::min(std::max(acc[v][j + l], 0.0f), 1.0f) * w[v * H + j + l];
    float sum = 0;
    for (int l = 0; l < LANES; l++)
        sum += lanes[l];
    return sum + params[TRAIN_OUTPUT_BIAS];
}

// Runs work(t) for t = 0 .. threads - 1, each on a thread of its own.
template <class Work>
void run_threads(int threads, Work work)
{
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; t++)
        pool.emplace_back(work, t);
    work(0);
    for (std::thread &th : pool)
        th.join();
}

// Runs work(c) for every chunk c = 0 .. chunks - 1 on `threads` threads,
// each thread taking the next chunk not yet taken: a thread the machine
// holds back leaves its share to the others.  What a chunk computes does
// not depend on the thread that takes it.
template <class Work>
void run_chunks(int threads, int chunks, Work work)
{
    std::atomic<int> next{0};
    run_threads(std::min(threads, chunks), [&](int) {
        for (int c; (c = next.fetch_add(1)) < chunks;)
            work(c);
    });
}

// The part [begin, end) of n items that thread t of threads takes.
void share(size_t n, int t, int threads, size_t &begin, size_t &end)
{
    begin = n * t / threads;
    end = n * (t + 1) / threads;
}

}  // namespace

bool decode_record(const TrainingRecord &record, TrainSample &sample)
{
    if (record.result > 2 || record.side_to_move > 1)
        return false;
    const int count = __builtin_popcountll(record.occupied);
    if (count > TRAIN_PIECES_MAX)
        return false;
    const int stm = record.side_to_move;
    uint64_t left = record.occupied;
    for (int i = 0; i < count; i++) {
        const int sq = __builtin_ctzll(left);
        left &= left - 1;
        const int code = (record.pieces[i / 2] >> (4 * (i & 1))) & 15;
        if (code >= 12)
            return false;
        const int colour = code / 6, kind = code % 6;
        sample.mine[i] = static_cast<uint16_t>(network_feature(stm, colour, kind, sq));
        sample.theirs[i] = static_cast<uint16_t>(network_feature(stm ^ 1, colour, kind, sq));
    }
    sample.count = count;
    sample.score = static_cast<float>(stm == WHITE ? record.score : -record.score);
    const float white_result = record.result * 0.5f;
    sample.result = stm == WHITE ? white_result : 1 - white_result;
    return true;
}

TrainingRecord record_of_position(const Position &pos, int white_score, int result, uint32_t game)
{
    TrainingRecord r{};
    int n = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (pos.square_color[sq] == EMPTY)
            continue;
        r.occupied |= 1ull << sq;
        if (n == TRAIN_PIECES_MAX)
            continue;
        const int code = pos.square_color[sq] * 6 + pos.square_piece[sq];
        r.pieces[n / 2] |= static_cast<uint8_t>(code << (4 * (n & 1)));
        n++;
    }
    r.score = static_cast<int16_t>(std::clamp(white_score, -32000, 32000));
    r.result = static_cast<uint8_t>(result);
    r.side_to_move = static_cast<uint8_t>(pos.side_to_move);
    r.game = game;
    return r;
}

float network_output(const float *params, const TrainSample &sample)
{
    float acc[2][H];
    accumulate(params, sample, acc);
    return output_of(params, acc);
}

double sample_target(const TrainSample &sample, const LossSettings &loss)
{
    return loss.lambda * sigmoid(sample.score / loss.k) + (1 - loss.lambda) * sample.result;
}

double output_loss(double output, double target, const LossSettings &loss)
{
    const double d = sigmoid(output * NETWORK_SCALE / loss.k) - target;
    return d * d;
}

double add_sample_gradient(const float *params, const TrainSample &sample, const LossSettings &loss, float weight,
                           float *grad)
{
    // 1. Forward: both views' hidden layers, the output, its expected result.
    float acc[2][H];
    accumulate(params, sample, acc);
    const float out = output_of(params, acc);
    const double p = sigmoid(out * NETWORK_SCALE / loss.k);
    const double d = p - sample_target(sample, loss);

    // 2. The slope of the weighted loss at the output.
    const float g = static_cast<float>(weight * 2 * d * p * (1 - p) * NETWORK_SCALE / loss.k);

    // 3. The output layer, and the slope at each hidden neuron inside the clip.
    //    (Written without branches, so that the loops run in vector registers.)
    const float *__restrict w2 = params + TRAIN_OUTPUT_WEIGHTS;
    float *__restrict gw2 = grad + TRAIN_OUTPUT_WEIGHTS;
    float *__restrict gb1 = grad + TRAIN_FEATURE_BIAS;
    float delta[2][H];
    for (int v = 0; v < 2; v++)
        for (int j = 0; j < H; j++) {
            const float a = acc[v][j];
            const float inside = static_cast<float>((a > 0.0f) & (a < 1.0f));
            gw2[v * H + j] += g * std::min(std::max(a, 0.0f), 1.0f);
            delta[v][j] = inside * g * w2[v * H + j];
        }
    for (int j = 0; j < H; j++)
        gb1[j] += delta[0][j] + delta[1][j];
    grad[TRAIN_OUTPUT_BIAS] += g;

    // 4. The feature weights of the pieces on the board, each view its own.
    for (int v = 0; v < 2; v++) {
        const uint16_t *features = v == 0 ? sample.mine : sample.theirs;
        for (int i = 0; i < sample.count; i++)
            add_row(grad + TRAIN_FEATURE_WEIGHTS + features[i] * H, delta[v]);
    }
    return d * d;
}

void init_network(std::vector<float> &params, uint64_t seed)
{
    // About 30 pieces add up in each hidden neuron: weights of spread 0.1
    // put most neurons inside the clip at the start.
    params.assign(TRAIN_PARAMETERS, 0.0f);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<float> feature(-0.17f, 0.17f), output(-0.04f, 0.04f);
    for (int i = TRAIN_FEATURE_WEIGHTS; i < TRAIN_FEATURE_BIAS; i++)
        params[i] = feature(random);
    for (int i = TRAIN_FEATURE_BIAS; i < TRAIN_OUTPUT_WEIGHTS; i++)
        params[i] = 0.5f;
    for (int i = TRAIN_OUTPUT_WEIGHTS; i < TRAIN_OUTPUT_BIAS; i++)
        params[i] = output(random);
}

void round_to_file_units(const float *params, float *rounded, int begin, int end)
{
    for (int i = begin; i < end; i++) {
        const double unit = i < TRAIN_OUTPUT_WEIGHTS ? NETWORK_QA
                            : i < TRAIN_OUTPUT_BIAS  ? NETWORK_QB
                                                     : NETWORK_QA * NETWORK_QB;
        rounded[i] = static_cast<float>(std::round(params[i] * unit) / unit);
    }
}

void clip_weights(float *params, int begin, int end)
{
    for (int i = begin; i < std::min(end, static_cast<int>(TRAIN_OUTPUT_BIAS)); i++)
        params[i] = std::clamp(params[i], -NETWORK_WEIGHT_CLIP, NETWORK_WEIGHT_CLIP);
}

bool read_records(const std::vector<std::string> &files, double validation_share, uint64_t seed, uint64_t max_records,
                  TrainData &data, std::string &error)
{
    const uint64_t cut = static_cast<uint64_t>(validation_share * 1e6);
    uint64_t total = 0;
    for (size_t f = 0; f < files.size(); f++) {
        FILE *in = std::fopen(files[f].c_str(), "rb");
        if (!in) {
            error = "cannot open " + files[f];
            return false;
        }
        std::vector<TrainingRecord> buffer(65536);
        size_t n;
        while ((n = std::fread(buffer.data(), sizeof(TrainingRecord), buffer.size(), in)) > 0) {
            for (size_t i = 0; i < n; i++) {
                if (max_records && total == max_records)
                    break;
                const TrainingRecord &r = buffer[i];
                const uint64_t key = mix64(seed ^ mix64((static_cast<uint64_t>(f) << 32) | r.game));
                (key % 1000000 < cut ? data.validation : data.training).push_back(r);
                total++;
            }
            if (max_records && total == max_records)
                break;
        }
        const bool failed = std::ferror(in);
        std::fclose(in);
        if (failed) {
            error = "cannot read " + files[f];
            return false;
        }
    }
    return true;
}

void init_state(TrainState &state, uint64_t seed)
{
    init_network(state.params, seed);
    state.first_moment.assign(TRAIN_PARAMETERS, 0.0f);
    state.second_moment.assign(TRAIN_PARAMETERS, 0.0f);
    state.epoch = 0;
    state.step = 0;
}

double mean_loss(const float *params, const std::vector<TrainingRecord> &records, const LossSettings &loss, int threads)
{
    if (records.empty())
        return 0;
    std::vector<double> sums(TRAIN_CHUNKS, 0.0);
    run_chunks(threads, TRAIN_CHUNKS, [&](int c) {
        size_t begin, end;
        share(records.size(), c, TRAIN_CHUNKS, begin, end);
        double sum = 0;
        TrainSample s;
        for (size_t i = begin; i < end; i++)
            if (decode_record(records[i], s))
                sum += output_loss(network_output(params, s), sample_target(s, loss), loss);
        sums[c] = sum;
    });
    double sum = 0;
    for (double v : sums)
        sum += v;
    return sum / records.size();
}

double fit_k(const std::vector<TrainingRecord> &records, int threads)
{
    // The error of sigmoid(score / k) against the result at the given k.
    auto error = [&](double k) {
        LossSettings only_score{k, 1.0};
        std::vector<double> sums(TRAIN_CHUNKS, 0.0);
        run_chunks(threads, TRAIN_CHUNKS, [&](int c) {
            size_t begin, end;
            share(records.size(), c, TRAIN_CHUNKS, begin, end);
            TrainSample s;
            double sum = 0;
            for (size_t i = begin; i < end; i++)
                if (decode_record(records[i], s)) {
                    const double d = sigmoid(s.score / only_score.k) - s.result;
                    sum += d * d;
                }
            sums[c] = sum;
        });
        double sum = 0;
        for (double v : sums)
            sum += v;
        return sum;
    };
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double low = 50, high = 2000;
    double a = high - golden * (high - low), b = low + golden * (high - low);
    double ea = error(a), eb = error(b);
    while (high - low > 1) {
        if (ea < eb) {
            high = b, b = a, eb = ea;
            a = high - golden * (high - low), ea = error(a);
        } else {
            low = a, a = b, ea = eb;
            b = low + golden * (high - low), eb = error(b);
        }
    }
    return (low + high) / 2;
}

void train(const TrainSettings &settings, const TrainData &data, TrainState &state, EpochHook hook, void *context)
{
    const int threads = std::max(1, settings.threads);
    const size_t n = data.training.size();
    if (n == 0)
        return;
    // Each chunk's gradient and loss.
    std::vector<std::vector<float>> grads(TRAIN_CHUNKS, std::vector<float>(TRAIN_PARAMETERS, 0.0f));
    std::vector<double> losses(TRAIN_CHUNKS);
    std::vector<uint32_t> order(n);
    // The parameters rounded to the file's units, for the validation loss.
    std::vector<float> rounded(TRAIN_PARAMETERS);

    while (state.epoch < settings.epochs && (!settings.max_steps || state.step < settings.max_steps)) {
        const auto started = std::chrono::steady_clock::now();
        // 1. This epoch's order of the training positions and its step size.
        for (size_t i = 0; i < n; i++)
            order[i] = static_cast<uint32_t>(i);
        std::mt19937_64 random(mix64(settings.seed) ^ static_cast<uint64_t>(state.epoch));
        std::shuffle(order.begin(), order.end(), random);
        const double rate = settings.rate * std::pow(settings.gamma, state.epoch / std::max(1, settings.drop_every));
        double loss_sum = 0;
        uint64_t seen = 0;

        for (size_t first = 0; first < n; first += settings.batch) {
            if (settings.max_steps && state.step >= settings.max_steps)
                break;
            const size_t count = std::min<size_t>(settings.batch, n - first);
            const float weight = 1.0f / count;
            // 2. The batch's gradient, chunk by chunk.
            run_chunks(threads, TRAIN_CHUNKS, [&](int c) {
                size_t begin, end;
                share(count, c, TRAIN_CHUNKS, begin, end);
                double sum = 0;
                TrainSample s;
                for (size_t i = begin; i < end; i++)
                    if (decode_record(data.training[order[first + i]], s))
                        sum += add_sample_gradient(state.params.data(), s, settings.loss, weight, grads[c].data());
                losses[c] = sum;
            });
            for (double v : losses)
                loss_sum += v;
            seen += count;

            // 3. Adam on every parameter, block by block; the chunks'
            //    gradients are cleared on the way for the next batch.
            state.step++;
            const double t_step = static_cast<double>(state.step);
            const float step_size = static_cast<float>(rate * std::sqrt(1 - std::pow(ADAM_BETA2, t_step)) /
                                                       (1 - std::pow(ADAM_BETA1, t_step)));
            const float shrink = static_cast<float>(rate * settings.decay);
            constexpr int blocks = (TRAIN_PARAMETERS + ADAM_BLOCK - 1) / ADAM_BLOCK;
            run_chunks(threads, blocks, [&](int b) {
                const int begin = b * ADAM_BLOCK, end = std::min(begin + ADAM_BLOCK, TRAIN_PARAMETERS);
                float g[ADAM_BLOCK] = {};
                for (int c = 0; c < TRAIN_CHUNKS; c++) {
                    float *chunk = grads[c].data();
                    for (int i = begin; i < end; i++) {
                        g[i - begin] += chunk[i];
                        chunk[i] = 0;
                    }
                }
                float *p = state.params.data(), *m = state.first_moment.data(), *v = state.second_moment.data();
                for (int i = begin; i < end; i++) {
                    const bool weight_of_a_layer =
                        i < TRAIN_FEATURE_BIAS || (i >= TRAIN_OUTPUT_WEIGHTS && i < TRAIN_OUTPUT_BIAS);
                    if (weight_of_a_layer)
                        p[i] -= shrink * p[i];
                    const float gi = g[i - begin];
                    m[i] = static_cast<float>(ADAM_BETA1 * m[i] + (1 - ADAM_BETA1) * gi);
                    v[i] = static_cast<float>(ADAM_BETA2 * v[i] + (1 - ADAM_BETA2) * gi * gi);
                    p[i] -= step_size * m[i] / (std::sqrt(v[i]) + static_cast<float>(ADAM_EPSILON));
                }
                clip_weights(p, begin, end);
            });
        }

        // 4. The epoch's figures.
        state.epoch++;
        EpochReport report;
        report.epoch = state.epoch;
        report.training_loss = seen ? loss_sum / seen : 0;
        round_to_file_units(state.params.data(), rounded.data(), 0, TRAIN_PARAMETERS);
        report.validation_loss = mean_loss(rounded.data(), data.validation, settings.loss, threads);
        report.rate = rate;
        report.positions = seen;
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (hook)
            hook(report, state, context);
    }
}

namespace {

void put16(std::vector<uint8_t> &out, int v)
{
    const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
    out.push_back(u & 0xff);
    out.push_back(u >> 8);
}

void put32(std::vector<uint8_t> &out, int64_t v)
{
    const uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(v));
    for (int b = 0; b < 4; b++)
        out.push_back((u >> (8 * b)) & 0xff);
}

int quantise(float w, int unit) { return static_cast<int>(std::lround(static_cast<double>(w) * unit)); }

}  // namespace

std::vector<uint8_t> quantise_network(const std::vector<float> &params)
{
    std::vector<uint8_t> out;
    for (char c : NETWORK_MAGIC)
        out.push_back(static_cast<uint8_t>(c));
    put32(out, NETWORK_VERSION);
    put32(out, NETWORK_INPUTS);
    put32(out, NETWORK_HIDDEN);
    put32(out, 1);  // output buckets
    put32(out, NETWORK_QA);
    put32(out, NETWORK_QB);
    put32(out, NETWORK_SCALE);
    for (int i = TRAIN_FEATURE_WEIGHTS; i < TRAIN_FEATURE_BIAS; i++)
        put16(out, quantise(params[i], NETWORK_QA));
    for (int i = TRAIN_FEATURE_BIAS; i < TRAIN_OUTPUT_WEIGHTS; i++)
        put16(out, quantise(params[i], NETWORK_QA));
    for (int i = TRAIN_OUTPUT_WEIGHTS; i < TRAIN_OUTPUT_BIAS; i++)
        put16(out, quantise(params[i], NETWORK_QB));
    put32(out, quantise(params[TRAIN_OUTPUT_BIAS], NETWORK_QA * NETWORK_QB));
    return out;
}

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

bool write_checkpoint(const std::string &path, const TrainState &state)
{
    std::vector<uint8_t> bytes(CHECKPOINT_MAGIC, CHECKPOINT_MAGIC + 4);
    std::vector<uint8_t> header;
    put32(header, CHECKPOINT_VERSION);
    put32(header, TRAIN_PARAMETERS);
    put32(header, state.epoch);
    put32(header, state.step & 0xffffffff);
    put32(header, state.step >> 32);
    bytes.insert(bytes.end(), header.begin(), header.end());
    for (const std::vector<float> *v : {&state.params, &state.first_moment, &state.second_moment}) {
        const uint8_t *raw = reinterpret_cast<const uint8_t *>(v->data());
        bytes.insert(bytes.end(), raw, raw + v->size() * sizeof(float));
    }
    // Written beside and renamed, so that a run stopped while writing
    // leaves the last whole checkpoint.
    const std::string part = path + ".part";
    return write_file(part, bytes) && std::rename(part.c_str(), path.c_str()) == 0;
}

bool read_checkpoint(const std::string &path, TrainState &state, std::string &error)
{
    FILE *in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    char magic[4];
    uint32_t header[5];
    bool ok = std::fread(magic, 1, 4, in) == 4 && std::memcmp(magic, CHECKPOINT_MAGIC, 4) == 0 &&
              std::fread(header, 4, 5, in) == 5 && header[0] == CHECKPOINT_VERSION && header[1] == TRAIN_PARAMETERS;
    if (ok) {
        state.epoch = static_cast<int>(header[2]);
        state.step = static_cast<int64_t>(header[3]) | (static_cast<int64_t>(header[4]) << 32);
        for (std::vector<float> *v : {&state.params, &state.first_moment, &state.second_moment}) {
            v->assign(TRAIN_PARAMETERS, 0.0f);
            ok = ok && std::fread(v->data(), sizeof(float), TRAIN_PARAMETERS, in) == TRAIN_PARAMETERS;
        }
        ok = ok && std::fgetc(in) == EOF;
    }
    std::fclose(in);
    if (!ok)
        error = path + " is not a checkpoint of this network";
    return ok;
}
