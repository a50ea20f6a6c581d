/*
 * Turns positions into sparse feature counts and measures how well a set of evaluation weights
 * predicts the results of their games. read_positions and read_records both go through
 * add_position, which appends to the flat arrays of a TuneSet; the scoring code then works from
 * those arrays without a board. mean_error compares scores with results, fit_k finds the sigmoid's
 * k, and error_gradient gives the slope that Adam::step moves the weights along. Passes over the
 * set run on several threads that only read it, so loading must be finished first. rounded_weights
 * and weights_header turn the fitted numbers back into source text.
 */
#include "tuner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <stdexcept>
#include <thread>

#include "position/board.h"
#include "position/fen.h"
#include "record_fen.h"

namespace {

// One object serves every add_position call, so positions can be added from only one thread at a
// time, even to different sets.
Position scratch;  // large: kept out of the stack

constexpr double LN10 = 2.302585092994046;

// What the score is made of: the two sums before the blend.
struct Sums {
    double mg = 0, eg = 0;
};

// The weights are interleaved, middle game at even places and end game at odd ones. Reading
// first[i + 1] is valid for the last position too, because first holds one more element than there
// are positions.
Sums sums_of(const TuneSet &set, size_t i, const TuneWeights &w)
{
    Sums s;
    for (uint32_t e = set.first[i]; e < set.first[i + 1]; e++) {
        const TuneEntry &entry = set.entries[e];
        s.mg += entry.count * w[2 * entry.feature];
        s.eg += entry.count * w[2 * entry.feature + 1];
    }
    return s;
}

// The blended score before the scale, and the scale that applies to it.
double blended(const TuneSet &set, size_t i, const Sums &s)
{
    const int phase = set.phase[i];
    // The phase is the share of the middle game: with mg 100 and eg 40, a phase of half
    // MODERN_PHASE_FULL gives 70, and a phase of 0 gives 40.
    return (s.mg * phase + s.eg * (MODERN_PHASE_FULL - phase)) / MODERN_PHASE_FULL;
}
// A score of exactly 0 takes the black scale, which makes no difference to the score since the
// product is 0 either way.
int scale_for(const TuneSet &set, size_t i, double score) { return score > 0 ? set.scale[i] : set.scale_black[i]; }

template <typename Each>
void for_positions(const TuneSet &set, const std::vector<uint32_t> &which, Each &&each)
{
    if (which.empty()) {
        for (size_t i = 0; i < set.size(); i++)
            each(i);
    } else {
        for (uint32_t i : which)
            each(i);
    }
}

// An empty list stands for the whole set, not for no positions. A caller whose own selection comes
// out empty must handle that before calling.
size_t count_of(const TuneSet &set, const std::vector<uint32_t> &which)
{
    return which.empty() ? set.size() : which.size();
}

// Positions a thread is given at least: below that the threads cost more
// than they save.
constexpr size_t POSITIONS_PER_THREAD = 20000;

// The number of parts for_parts cuts these positions into.
int part_count(const TuneSet &set, const std::vector<uint32_t> &which)
{
    // 50000 positions give 50000 / 20000 + 1 = 3 parts if four threads are allowed, and 2 if two
    // are. The result is at least 1, even for an empty set or a thread count of 0 or less.
    const size_t most = count_of(set, which) / POSITIONS_PER_THREAD + 1;
    return static_cast<int>(std::min<size_t>(most, static_cast<size_t>(std::max(1, set.threads))));
}

// for_positions on set.threads threads at once: the positions cut into
// part_count() runs in order, each(i, part) called for run `part` on its
// own thread.  The same cut for the same set and count, so that sums
// gathered by part and added up in order come out the same every time.
template <typename Each>
void for_parts(const TuneSet &set, const std::vector<uint32_t> &which, Each &&each)
{
    const int parts = part_count(set, which);
    const size_t n = count_of(set, which);
    auto run = [&](int part) {
        // Each part ends where the next begins, so no position is lost or taken twice: 10
        // positions in 3 parts become 0..3, 3..6 and 6..10, the end not included.
        const size_t from = n * part / parts, to = n * (part + 1) / parts;
        for (size_t j = from; j < to; j++)
            each(which.empty() ? j : which[j], part);
    };
    if (parts == 1) {
        run(0);
        return;
    }
    std::vector<std::thread> threads;
    // Part 0 runs on the calling thread, so one thread fewer than parts is started. The parts run
    // at the same time, so `each` may write only to storage that belongs to its part.
    for (int part = 1; part < parts; part++)
        threads.emplace_back(run, part);
    run(0);
    // The threads use this call's local variables by reference, and the callers add up the parts
    // right after it, so all must be done before it returns.
    for (std::thread &t : threads)
        t.join();
}

}  // namespace

// Appends one element to each per-position array, which keeps index i the same position in all of
// them. Phase and both scales are stored in eight bits and must fit there.
void TuneSet::add(const ModernFeatures &features, double game_result)
{
    for (int f = 0; f < MODERN_FEATURE_COUNT; f++)
        if (features.count[f] != 0)
            entries.push_back({static_cast<uint16_t>(f), features.count[f]});
    // The end of this position's entries is also the start of the next one's: after a first
    // position with 3 non-zero counts, first is {0, 3}.
    first.push_back(static_cast<uint32_t>(entries.size()));
    phase.push_back(static_cast<uint8_t>(features.phase));
    scale.push_back(static_cast<uint8_t>(features.scale));
    scale_black.push_back(static_cast<uint8_t>(features.scale_black));
    result.push_back(static_cast<float>(game_result));
}

void add_position(TuneSet &set, const char *fen, double game_result)
{
    static ModernFeatures features;
    set_position(scratch, fen);
    modern_features(scratch, features);
    set.add(features, game_result);
}

// Positions before a bad line stay in the set when this returns false.
bool read_positions(std::istream &in, TuneSet &set, std::string &error)
{
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        // getline removes only the newline; a carriage return left by Windows line ends would make
        // the result text match none of the accepted forms.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // The last semicolon divides the line. Without one the result text is empty and ends in
        // the error branch, so cut is a real place by the time the FEN is taken from it.
        const size_t cut = line.rfind(';');
        const std::string result = cut == std::string::npos ? "" : line.substr(cut + 1);
        double value;
        if (result == "1.0" || result == "1")
            value = 1.0;
        else if (result == "0.5")
            value = 0.5;
        else if (result == "0.0" || result == "0")
            value = 0.0;
        else {
            error = "line " + std::to_string(number) + ": expected FEN;RESULT with RESULT 1.0, 0.5 or 0.0: " + line;
            return false;
        }
        add_position(set, line.substr(0, cut).c_str(), value);
    }
    return true;
}

bool read_records(const char *path, double share, uint64_t seed, TuneSet &set, RecordInfo &info, std::string &error)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        error = "cannot read the file";
        return false;
    }
    // A record is taken when a hash of (seed, its index) falls under the share.
    const uint64_t threshold = share >= 1 ? UINT64_MAX : static_cast<uint64_t>(share * 18446744073709551616.0);
    constexpr size_t CHUNK = 4096;  // records read at once
    std::vector<TrainingRecord> chunk(CHUNK);
    char fen[FEN_TEXT_SIZE];
    // Indexed by the record's result: 0, 1 and 2 stand for 0.0, 0.5 and 1.0.
    static const double results[3] = {0.0, 0.5, 1.0};
    uint64_t index = 0;
    size_t got;
    // Records are read straight into memory, so the file must have the layout TrainingRecord has
    // in this build.
    while ((got = std::fread(chunk.data(), sizeof(TrainingRecord), CHUNK, f)) > 0) {
        for (size_t j = 0; j < got; j++, index++) {
            // The draw depends on nothing but the seed and the index, so the same seed picks the
            // same records again. Without the + 1, seed 0 would hash record 0 to 0, which falls
            // under any share above zero.
            uint64_t h = (seed + 1) * 0x9e3779b97f4a7c15ULL + index * 0xbf58476d1ce4e5b9ULL;
            h = (h ^ (h >> 31)) * 0x94d049bb133111ebULL;
            h ^= h >> 29;
            // A share of 0.25 makes the threshold 2^62, a quarter of the hash range. A share of 1
            // or more skips the test, since a hash equal to UINT64_MAX would otherwise be dropped.
            if (share < 1 && h >= threshold)
                continue;
            const TrainingRecord &r = chunk[j];
            // Only records that were drawn are decoded, so a broken one outside the share does not
            // stop the reading.
            if (!decode_record(r, fen)) {
                error = "record " + std::to_string(index) + " is broken";
                std::fclose(f);
                return false;
            }
            add_position(set, fen, results[r.result]);
            // Element j of info belongs to position j of the set only if both have grown together
            // from empty.
            info.game.push_back(r.game);
            info.score.push_back(r.score);
        }
    }
    std::fclose(f);
    return true;
}

TuneWeights tune_weights_of(const ModernWeight *weights)
{
    TuneWeights w(2 * MODERN_FEATURE_COUNT);
    for (int f = 0; f < MODERN_FEATURE_COUNT; f++) {
        w[2 * f] = weights[f].mg;
        w[2 * f + 1] = weights[f].eg;
    }
    return w;
}

// Halves go away from zero, 12.5 to 13 and -12.5 to -13. Values beyond 16 bits are held at the
// limit, so 40000 becomes 32767 instead of wrapping to a negative weight.
std::vector<ModernWeight> rounded_weights(const TuneWeights &weights)
{
    auto whole = [](double x) {
        const double r = std::round(x);
        return static_cast<int16_t>(r > 32767 ? 32767 : r < -32768 ? -32768 : r);
    };
    std::vector<ModernWeight> out(MODERN_FEATURE_COUNT);
    for (int f = 0; f < MODERN_FEATURE_COUNT; f++)
        out[f] = {whole(weights[2 * f]), whole(weights[2 * f + 1])};
    return out;
}

int engine_score(const TuneSet &set, size_t i, const ModernWeight *weights)
{
    int mg = 0, eg = 0;
    for (uint32_t e = set.first[i]; e < set.first[i + 1]; e++) {
        const TuneEntry &entry = set.entries[e];
        mg += entry.count * weights[entry.feature].mg;
        eg += entry.count * weights[entry.feature].eg;
    }
    const int phase = set.phase[i];
    // Integer division drops the fraction towards zero, here and again after the scale: a blend of
    // -7.5 counts as -7. The scale is chosen by the sign of this already shortened score.
    const int score = (mg * phase + eg * (MODERN_PHASE_FULL - phase)) / MODERN_PHASE_FULL;
    return score * (score > 0 ? set.scale[i] : set.scale_black[i]) / MODERN_SCALE_FULL;
}

// The formula is shared in substance with engine_score and differentiated in error_gradient, so a
// change to it has to be made in all three.
double tune_score(const TuneSet &set, size_t i, const TuneWeights &weights)
{
    const double score = blended(set, i, sums_of(set, i, weights));
    return score * scale_for(set, i, score) / MODERN_SCALE_FULL;
}

// With k = 1, a score of 0 gives 0.5, 400 gives 1 / 1.1 = 0.909 and -400 gives 0.091. A larger k
// makes the curve steeper.
double expected_result(double score, double k) { return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0)); }

namespace {

// The mean squared error of the positions' results against the results
// their scores (score_of(i)) predict.
template <typename Score>
double squared_error(const TuneSet &set, double k, const std::vector<uint32_t> &which, Score &&score_of)
{
    // One total per part lets the threads add without a lock.
    std::vector<double> totals(part_count(set, which), 0.0);
    for_parts(set, which, [&](size_t i, int part) {
        const double d = set.result[i] - expected_result(score_of(i), k);
        totals[part] += d * d;
    });
    double total = 0;
    for (double t : totals)
        total += t;
    const size_t n = count_of(set, which);
    return n ? total / n : 0.0;
}

}  // namespace

double mean_error(const TuneSet &set, const TuneWeights &weights, double k, const std::vector<uint32_t> &which)
{
    return squared_error(set, k, which, [&](size_t i) { return tune_score(set, i, weights); });
}

double engine_error(const TuneSet &set, const ModernWeight *weights, double k, const std::vector<uint32_t> &which)
{
    return squared_error(set, k, which, [&](size_t i) { return engine_score(set, i, weights); });
}

double fit_k(const TuneSet &set, const TuneWeights &weights, const std::vector<uint32_t> &which)
{
    // A coarse scan first (on few positions the error can have more than
    // one dip), then golden-section search between the best point's
    // neighbours.
    const double ratio = 1.25;
    // The scan tries 31 values, each 1.25 times the one before, from 0.01 to about 8.08. Every try
    // is a full pass over the positions.
    double best = 0.01, best_error = mean_error(set, weights, best, which);
    for (double k = 0.01 * ratio; k <= 10.0; k *= ratio) {
        const double e = mean_error(set, weights, k, which);
        if (e < best_error) {
            best = k;
            best_error = e;
        }
    }
    // This ratio lets each step reuse one of its two inner points. On 0 .. 1 they are 0.382 and
    // 0.618; if the range shrinks to 0 .. 0.618, the old 0.382 is exactly where the new upper
    // point belongs. So a step costs one pass, and 40 steps narrow the range to less than a
    // hundred-millionth of its width.
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double lo = best / ratio, hi = best * ratio;
    double a = hi - golden * (hi - lo), b = lo + golden * (hi - lo);
    double ea = mean_error(set, weights, a, which), eb = mean_error(set, weights, b, which);
    for (int step = 0; step < 40; step++) {
        // The lower error at a means the dip lies below b, so the part above b is dropped;
        // otherwise the part below a goes.
        if (ea < eb) {
            hi = b;
            b = a;
            eb = ea;
            a = hi - golden * (hi - lo);
            ea = mean_error(set, weights, a, which);
        } else {
            lo = a;
            a = b;
            ea = eb;
            b = lo + golden * (hi - lo);
            eb = mean_error(set, weights, b, which);
        }
    }
    return (lo + hi) / 2;
}

void error_gradient(const TuneSet &set, const TuneWeights &weights, double k, const std::vector<uint32_t> &which,
                    std::vector<double> &gradient)
{
    gradient.assign(weights.size(), 0.0);
    const size_t n = count_of(set, which);
    if (n == 0)
        return;
    // Each part gets a gradient of full length, because positions in different parts touch the
    // same weights.
    std::vector<std::vector<double>> parts(part_count(set, which), std::vector<double>(weights.size(), 0.0));
    for_parts(set, which, [&](size_t i, int part) {
        std::vector<double> &g = parts[part];
        const double score = blended(set, i, sums_of(set, i, weights));
        const double scale = static_cast<double>(scale_for(set, i, score)) / MODERN_SCALE_FULL;
        // The slope below is the chain rule: 2 (p - result) from the square, p (1 - p) k ln 10 /
        // 400 from the sigmoid. For p = 0.5, result 1 and k = 1 it is about -0.00144: negative, as
        // a higher score would lower the error.
        const double p = expected_result(score * scale, k);
        // d(error)/d(score), then the score's share of each weight.
        const double d_score = 2.0 * (p - set.result[i]) * p * (1.0 - p) * k * LN10 / 400.0;
        const double phase = static_cast<double>(set.phase[i]) / MODERN_PHASE_FULL;
        // The scale counts as a constant here, though it switches with the score's sign. The phase
        // divides the slope between the two weights just as it blended their sums.
        const double d_mg = d_score * scale * phase, d_eg = d_score * scale * (1.0 - phase);
        for (uint32_t e = set.first[i]; e < set.first[i + 1]; e++) {
            const TuneEntry &entry = set.entries[e];
            g[2 * entry.feature] += entry.count * d_mg;
            g[2 * entry.feature + 1] += entry.count * d_eg;
        }
    });
    for (const std::vector<double> &g : parts)
        for (size_t j = 0; j < g.size(); j++)
            gradient[j] += g[j];
    for (double &g : gradient)
        g /= static_cast<double>(n);
}

// Both vectors must have the same length. With lambda 0.01 and differences of 3 and -4 the pull is
// 0.01 * 25 = 0.25.
double pull_error(const TuneWeights &weights, const TuneWeights &anchor, double lambda)
{
    double total = 0;
    for (size_t j = 0; j < weights.size(); j++)
        total += (weights[j] - anchor[j]) * (weights[j] - anchor[j]);
    return lambda * total;
}

// Call this after error_gradient, which clears the gradient first and would wipe out the pull.
void add_pull_gradient(const TuneWeights &weights, const TuneWeights &anchor, double lambda,
                       std::vector<double> &gradient)
{
    for (size_t j = 0; j < weights.size(); j++)
        gradient[j] += 2 * lambda * (weights[j] - anchor[j]);
}

void Adam::step(TuneWeights &weights, const std::vector<double> &gradient)
{
    // Counted before use: with steps at 0 both corrections below would be 0 and divide by zero.
    steps++;
    // The averages start at 0 and are too small at first; these factors make up for it. In step 1,
    // m is 0.1 g and fix1 is 0.1, which gives back g, so the first move is about `rate` against
    // the gradient's sign, whatever its size.
    const double fix1 = 1.0 - std::pow(beta1, steps), fix2 = 1.0 - std::pow(beta2, steps);
    for (size_t j = 0; j < weights.size(); j++) {
        if (frozen[j])
            continue;
        m[j] = beta1 * m[j] + (1 - beta1) * gradient[j];
        v[j] = beta2 * v[j] + (1 - beta2) * gradient[j] * gradient[j];
        // epsilon keeps a weight whose gradient has been 0 so far from becoming 0 / 0; such a
        // weight stays where it is.
        weights[j] -= rate * (m[j] / fix1) / (std::sqrt(v[j] / fix2) + epsilon);
    }
}

// The header ------------------------------------------------------------

namespace {

// A run of `size` features from index `first`, printed `per_line` to a row. The comment is only
// pointed to, so its text must outlive the block.
struct Block {
    const char *comment;
    int first, size, per_line;
};

const char *const piece_names[6] = {"pawn", "knight", "bishop", "rook", "queen", "king"};

std::vector<Block> blocks()
{
    std::vector<Block> out = {{"Material: pawn, knight, bishop, rook, queen", MF_MATERIAL, 5, 5}};
    // Static because the returned blocks keep pointers into these strings after the function has
    // ended.
    static std::string square_comments[6];
    for (int p = 0; p < 6; p++) {
        square_comments[p] = std::string("Piece-square, ") + piece_names[p] + ": a8 .. h8 first, a1 .. h1 last";
        out.push_back({square_comments[p].c_str(), MF_PIECE_SQUARE + 64 * p, 64, 8});
    }
    // The blocks must follow the order of the feature indices without gaps, and a new kind of
    // feature needs its own entry at the right place; weights_header throws otherwise.
    const std::vector<Block> rest = {
        {"Knight mobility: 0 .. 8 squares", MF_KNIGHT_MOBILITY, 9, 8},
        {"Bishop mobility: 0 .. 13 squares", MF_BISHOP_MOBILITY, 14, 7},
        {"Rook mobility: 0 .. 14 squares", MF_ROOK_MOBILITY, 15, 8},
        {"Queen mobility: 0 .. 27 squares", MF_QUEEN_MOBILITY, 28, 7},
        {"Squares of the enemy king's zone attacked: by knight, bishop, rook, queen", MF_KING_ZONE_ATTACK, 4, 4},
        {"Pieces attacking the enemy king's zone: 0 .. 7", MF_KING_ATTACKERS, 8, 8},
        {"King shelter: own pawns one and two steps ahead", MF_KING_SHELTER, 2, 2},
        {"Files at the king without own pawn: with an enemy pawn, without any", MF_KING_OPEN_FILE, 2, 2},
        {"Passed pawns by rank", MF_PASSED_PAWN, 8, 8},
        {"Passed pawns with the square ahead empty, by rank", MF_PASSED_FREE, 8, 8},
        {"Passed pawns: own and enemy king's distance to the square ahead, times rank", MF_PASSED_KING_DISTANCE, 2, 2},
        {"Doubled pawn", MF_DOUBLED_PAWN, 1, 1},
        {"Isolated pawn", MF_ISOLATED_PAWN, 1, 1},
        {"Backward pawn", MF_BACKWARD_PAWN, 1, 1},
        {"Connected pawns by rank", MF_CONNECTED_PAWN, 8, 8},
        {"Bishop pair", MF_BISHOP_PAIR, 1, 1},
        {"Rook on an open file", MF_ROOK_OPEN_FILE, 1, 1},
        {"Rook on a half-open file", MF_ROOK_HALF_OPEN_FILE, 1, 1},
        {"Rook on the seventh rank", MF_ROOK_SEVENTH, 1, 1},
        {"Knight outpost", MF_KNIGHT_OUTPOST, 1, 1},
        {"Two minor pieces for a rook", MF_MINORS_FOR_ROOK, 1, 1},
        {"Piece attacked by an enemy pawn", MF_PAWN_THREAT, 1, 1},
        {"Tempo: the side to move", MF_TEMPO, 1, 1},
    };
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace

std::string weights_header(const ModernWeight *weights, const std::string &note)
{
    std::string out;
    out += "// The weights of the modern evaluation, by feature (see evaluate.h).\n";
    // Every line of the note gets its own comment mark, so none of it can end up as code in the
    // header. A newline at the very end adds no further line, and an empty note adds nothing.
    for (size_t at = 0; at < note.size();) {
        const size_t end = note.find('\n', at);
        out += "// " + note.substr(at, end == std::string::npos ? std::string::npos : end - at) + "\n";
        at = end == std::string::npos ? note.size() : end + 1;
    }
    out += "#pragma once\n\n#include \"eval/modern/evaluate.h\"\n\nnamespace modern_weights_detail {\n\n";
    out += "// clang-format off\n";
    out += "inline constexpr ModernWeight table[] = {\n";
    int next = 0;
    for (const Block &b : blocks()) {
        // The table is read by position, so a gap or an overlap between blocks would give every
        // later feature the wrong weight.
        if (b.first != next)
            throw std::logic_error(std::string("weights_header: the block \"") + b.comment + "\" is out of place");
        out += "    // " + std::string(b.comment) + "\n";
        for (int j = 0; j < b.size; j++) {
            char item[32];
            std::snprintf(item, sizeof item, "{%d, %d},", weights[b.first + j].mg, weights[b.first + j].eg);
            out += (j % b.per_line == 0 ? "    " : " ") + std::string(item);
            // Ends a row when it is full or the block is over: 9 features at 8 to a row make rows
            // of 8 and 1.
            if (j % b.per_line == b.per_line - 1 || j == b.size - 1)
                out += "\n";
        }
        next = b.first + b.size;
    }
    // The check in the loop compares only neighbouring blocks; this one catches features left over
    // after the last.
    if (next != MODERN_FEATURE_COUNT)
        throw std::logic_error("weights_header: the blocks do not cover every feature");
    out += "};\n// clang-format on\n";
    out += "static_assert(sizeof(table) / sizeof(table[0]) == MODERN_FEATURE_COUNT, \"one weight per feature\");\n\n";
    out += "}  // namespace modern_weights_detail\n\n";
    out += "inline constexpr const ModernWeight *modern_weights = modern_weights_detail::table;\n";
    return out;
}
