// The network's trainer: self-play records decoded into input features, the
// network of eval/network/format.h in floats, its loss and gradient, Adam
// over batches on several threads, and the quantised file the engine reads.
//
// The loss of a position is the squared difference between the network's
// expected result, sigmoid(output * NETWORK_SCALE / k), and a target that
// mixes the search's score turned into an expected result the same way,
// sigmoid(score / k), with the game's result: lambda * that + (1 - lambda) *
// result, both from the side to move's view.  The loss of a batch is the
// mean over its positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datagen/record.h"
#include "eval/network/format.h"
#include "position/board.h"

// The network's float parameters lie in one array, in the file's order.
constexpr int TRAIN_FEATURE_WEIGHTS = 0;  // [input][hidden]
constexpr int TRAIN_FEATURE_BIAS = TRAIN_FEATURE_WEIGHTS + NETWORK_INPUTS * NETWORK_HIDDEN;
constexpr int TRAIN_OUTPUT_WEIGHTS = TRAIN_FEATURE_BIAS + NETWORK_HIDDEN;  // [2 * hidden]
constexpr int TRAIN_OUTPUT_BIAS = TRAIN_OUTPUT_WEIGHTS + 2 * NETWORK_HIDDEN;
constexpr int TRAIN_PARAMETERS = TRAIN_OUTPUT_BIAS + 1;

// The most pieces a position can hold.
constexpr int TRAIN_PIECES_MAX = 32;

// One record as the network sees it.
struct TrainSample {
    int count;                          // pieces on the board
    uint16_t mine[TRAIN_PIECES_MAX];    // their features from the side to move's view
    uint16_t theirs[TRAIN_PIECES_MAX];  // and from the other side's
    float score;                        // the search's score, side to move's view, centipawns
    float result;                       // the game's result, side to move's view: 0, 0.5 or 1
};

// What the loss is made of.
struct LossSettings {
    double k = 400;       // centipawns of the sigmoid's unit
    double lambda = 0.7;  // weight of the score in the target; the rest on the result
};

// Decodes a record; false when it cannot be a position (more than 32
// pieces, a piece code past the last, a side or result out of range).
bool decode_record(const TrainingRecord &record, TrainSample &sample);
// The record of a position (for fixtures; the generator writes its own).
// A board of more than 32 pieces (a composed one) gets a record that
// decode_record refuses.
TrainingRecord record_of_position(const Position &pos, int white_score, int result, uint32_t game);

// The network's output (in units of NETWORK_SCALE centipawns) for a sample.
float network_output(const float *params, const TrainSample &sample);
// The sample's target and the loss of the network's output against it.
double sample_target(const TrainSample &sample, const LossSettings &loss);
double output_loss(double output, double target, const LossSettings &loss);
// Adds the sample's loss times `weight` to the returned value's caller and
// its gradient times `weight` to grad (TRAIN_PARAMETERS floats); returns the
// unweighted loss.
double add_sample_gradient(const float *params, const TrainSample &sample, const LossSettings &loss, float weight,
                           float *grad);

// The starting parameters drawn from a seed.
void init_network(std::vector<float> &params, uint64_t seed);
// The parameters [begin, end) rounded to the units the file holds them in.
void round_to_file_units(const float *params, float *rounded, int begin, int end);
// Every weight (not the output bias) into [-NETWORK_WEIGHT_CLIP, NETWORK_WEIGHT_CLIP].
void clip_weights(float *params, int begin, int end);

// The records of the training run, split by game.
struct TrainData {
    std::vector<TrainingRecord> training, validation;
};
// Reads whole record files (a trailing part of a record, from a file still
// being written, is left out).  A game is held out when a hash of the seed,
// the file's place on the list and the game's number falls under
// validation_share.  At most max_records records in all (0: no limit).
// False with a message on a file that cannot be read.
bool read_records(const std::vector<std::string> &files, double validation_share, uint64_t seed, uint64_t max_records,
                  TrainData &data, std::string &error);

// The run's settings.
struct TrainSettings {
    LossSettings loss;
    int epochs = 20;
    int batch = 16384;
    double rate = 0.001;  // Adam's step at the start
    double gamma = 0.3;   // the step is multiplied by gamma ...
    int drop_every = 8;   // ... every drop_every epochs
    // Each step also shrinks every weight (not the biases) by step * decay
    // times itself (decoupled weight decay), which holds back overfitting.
    double decay = 0;
    int threads = 6;
    uint64_t seed = 1;
    int64_t max_steps = 0;  // stop after this many optimiser steps (0: no limit)
};

// The state of a run: the parameters, Adam's moments, the epochs and steps done.
struct TrainState {
    std::vector<float> params, first_moment, second_moment;
    int epoch = 0;
    int64_t step = 0;
};
void init_state(TrainState &state, uint64_t seed);

// What an epoch reports.
struct EpochReport {
    int epoch;
    double training_loss, validation_loss, rate, seconds;
    uint64_t positions;
};
using EpochHook = void (*)(const EpochReport &report, const TrainState &state, void *context);

// Trains from state.epoch up to settings.epochs (or max_steps), calling
// hook after every epoch (its validation loss is that of the network
// rounded to the file's units: the network the file would hold).  The
// same data, settings and thread count give the same parameters.
void train(const TrainSettings &settings, const TrainData &data, TrainState &state, EpochHook hook, void *context);
// The mean loss of the network on records (on `threads` threads).
double mean_loss(const float *params, const std::vector<TrainingRecord> &records, const LossSettings &loss,
                 int threads);

// The k in [50, 2000] under which sigmoid(score / k) best predicts the
// results of the records (least mean squared error; a golden-section search).
double fit_k(const std::vector<TrainingRecord> &records, int threads);

// The quantised network file, exactly as format.h lays it out.
std::vector<uint8_t> quantise_network(const std::vector<float> &params);
bool write_file(const std::string &path, const std::vector<uint8_t> &bytes);
// The trainer's own checkpoint: the state in floats.
bool write_checkpoint(const std::string &path, const TrainState &state);
bool read_checkpoint(const std::string &path, TrainState &state, std::string &error);
