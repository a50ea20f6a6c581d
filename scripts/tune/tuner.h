// Fitting the modern evaluation's weights to game results.
//
// Every position is read once into its features (modern_features); the
// score is then a function of the weights alone, the same function the
// engine adds up, and the error of a set of weights is the mean squared
// difference between each game's result and the score turned into an
// expected result by a sigmoid.  The weights are fitted by gradient descent
// (Adam, over the whole set at once) on that error.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "eval/modern/evaluate.h"

// One position's features without the zero counts.
struct TuneEntry {
    uint16_t feature;
    int16_t count;
};

struct TuneSet {
    std::vector<TuneEntry> entries;
    std::vector<uint32_t> first{0};  // position i's entries: [first[i], first[i + 1])
    std::vector<uint8_t> phase, scale, scale_black;
    std::vector<float> result;  // 1, 0.5 or 0 from White's view (or a target between)
    int threads = 1;            // threads the error and its gradient are summed on

    size_t size() const { return result.size(); }
    void add(const ModernFeatures &features, double game_result);
};

// Reads FEN;RESULT lines (RESULT 1.0, 0.5 or 0.0); blank lines are skipped.
// False, with the line and what is wrong with it in error, on a bad line.
bool read_positions(std::istream &in, TuneSet &set, std::string &error);
// What a file of training records (scripts/datagen/record.h) holds beside
// each position: the number of its game and the search's score (White's
// view).
struct RecordInfo {
    std::vector<uint32_t> game;
    std::vector<int16_t> score;
};
// Appends the positions of a file of training records, with the results
// of their games; each record is taken with probability `share` (a draw
// seeded by `seed` and the record's place in the file).  False, with what
// is wrong in error, when the file cannot be read or a record is broken.
bool read_records(const char *path, double share, uint64_t seed, TuneSet &set, RecordInfo &info, std::string &error);
// Appends one position given as FEN text.
void add_position(TuneSet &set, const char *fen, double game_result);

// Weights in real numbers while they are fitted: w[2 * f] is feature f's
// middle-game weight, w[2 * f + 1] its end-game weight.
using TuneWeights = std::vector<double>;
TuneWeights tune_weights_of(const ModernWeight *weights);
// Rounded to the nearest whole number the table holds.
std::vector<ModernWeight> rounded_weights(const TuneWeights &weights);

// The score of position i from White's view in whole centipawns, with the
// engine's own arithmetic (its rounding included).
int engine_score(const TuneSet &set, size_t i, const ModernWeight *weights);
// The same in real numbers: what is fitted.
double tune_score(const TuneSet &set, size_t i, const TuneWeights &weights);

// The expected result of a score: 1 / (1 + 10^(-k * score / 400)).
double expected_result(double score, double k);
// Mean squared error over the positions listed in `which` (all when empty).
double mean_error(const TuneSet &set, const TuneWeights &weights, double k, const std::vector<uint32_t> &which = {});
// The same with whole weights and the engine's score.
double engine_error(const TuneSet &set, const ModernWeight *weights, double k, const std::vector<uint32_t> &which = {});
// The k that makes the error of these weights least (about 0.01 .. 10).
double fit_k(const TuneSet &set, const TuneWeights &weights, const std::vector<uint32_t> &which = {});

// The gradient of mean_error by each weight, into gradient (resized).
void error_gradient(const TuneSet &set, const TuneWeights &weights, double k, const std::vector<uint32_t> &which,
                    std::vector<double> &gradient);

// A pull towards other weights (the starting ones), against fitting the
// noise of too few games: lambda times the sum of squared differences,
// added to the error; and its gradient, added to gradient.
double pull_error(const TuneWeights &weights, const TuneWeights &anchor, double lambda);
void add_pull_gradient(const TuneWeights &weights, const TuneWeights &anchor, double lambda,
                       std::vector<double> &gradient);

// Adam: each weight moves by about `rate` centipawns a step at most, less
// when its gradient keeps changing sign.  Weights marked frozen stay.
struct Adam {
    double rate = 1.0, beta1 = 0.9, beta2 = 0.999, epsilon = 1e-12;
    std::vector<double> m, v;
    std::vector<bool> frozen;
    int steps = 0;

    explicit Adam(size_t n) : m(n, 0.0), v(n, 0.0), frozen(n, false) {}
    void step(TuneWeights &weights, const std::vector<double> &gradient);
};

// The text of src/eval/modern/weights.h holding these weights, a block of
// the table per kind of feature; the lines of note go into the file's
// opening comment.
std::string weights_header(const ModernWeight *weights, const std::string &note);
