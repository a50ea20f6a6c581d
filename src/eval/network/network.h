// The network evaluation: a network read from a file (format.h) or from
// the copy built into the engine, the accumulators that hold its hidden
// layer for a position, and the score it gives.
//
// An accumulator holds the hidden layer's sums before clipping, one half
// for each side's view: the bias plus the weights of every piece's input.
// A move changes a few inputs, so a search keeps one accumulator per ply
// and makes each from its parent's by adding and taking away those few
// (NetworkDelta); network_refresh computes one from scratch and is what
// proves the updates right (the tests compare the two after every move).
#pragma once

#include <cstddef>
#include <cstdint>

#include "eval/network/format.h"
#include "eval/network/simd.h"
#include "position/board.h"

static_assert(SIMD_HIDDEN == NETWORK_HIDDEN && SIMD_CLIP == NETWORK_QA, "the SIMD loops' sizes are the network's");

// The most output buckets a file may have.
constexpr int NETWORK_MAX_BUCKETS = 8;
// The largest magnitudes a file's integers may have: the weights as the
// trainer clips them, the hidden biases so that no accumulator (33 inputs
// at most while a move is made) leaves int16, the output scale a sane one.
constexpr int NETWORK_FEATURE_WEIGHT_LIMIT = 505;  // NETWORK_WEIGHT_CLIP * NETWORK_QA, rounded
constexpr int NETWORK_OUTPUT_WEIGHT_LIMIT = 127;   // NETWORK_WEIGHT_CLIP * NETWORK_QB, rounded
constexpr int NETWORK_HIDDEN_BIAS_LIMIT = 16000;
constexpr int NETWORK_MAX_SCALE = 4096;

// The weights of a network as the engine computes with them.
struct Network {
    // feature_weights[input][neuron]: what the input adds to the neuron.
    alignas(64) int16_t feature_weights[NETWORK_INPUTS][NETWORK_HIDDEN];
    alignas(64) int16_t feature_bias[NETWORK_HIDDEN];
    // output_weights[bucket][k]: the weight of the side to move's neuron k
    // (k < NETWORK_HIDDEN), then of the other side's.
    alignas(64) int16_t output_weights[NETWORK_MAX_BUCKETS][2 * NETWORK_HIDDEN];
    int32_t output_bias[NETWORK_MAX_BUCKETS];
    int buckets;
    int scale;  // centipawns per unit of output
    // The loops it is computed with: network_read chooses the best of this
    // processor (network_best_kernels); the tests try each.
    const NetworkKernels *kernels;
    // For the tests: every accumulator made from scratch instead of from
    // its parent's, which must change no score.
    bool always_refresh;
};

// The copy of the shipped network built into the binary.
extern const unsigned char network_embedded[];
extern const unsigned char network_embedded_end[];

// Reads a network from the bytes of a file; false, with the reason in
// `reason`, when they are not one this engine can use (`net` is then
// left as it may have been partly written).
bool network_read(Network &net, const unsigned char *bytes, size_t size, char *reason, size_t reason_size);
// Reads the embedded network into `net` (false only in a broken build).
bool network_read_embedded(Network &net, char *reason, size_t reason_size);
// Reads the file into `net`; false with the reason, and `net` kept, when
// it cannot be read or is not a network.
bool network_load_file(Network &net, const char *path, char *reason, size_t reason_size);

// The best loops of this processor: AVX2 where it has them, else SSE2,
// else the plain ones.
const NetworkKernels &network_best_kernels();

struct alignas(64) Accumulator {
    int16_t half[2][NETWORK_HIDDEN];  // [perspective]: that side's view
};

// What one move changes among the inputs, as pieces on squares
// (colour * 6 + kind, square); `refresh` when it is easier to compute the
// child from scratch (a castling: the rook's squares are the position's
// business).  A pass (the null move) changes nothing.
struct NetworkDelta {
    int8_t adds, subs;
    bool refresh;
    uint8_t add_piece[2], add_square[2];
    uint8_t sub_piece[2], sub_square[2];
};

// The change `m` makes in `pos`, worked out before it is made.
void network_delta_of_move(const Position &pos, Move m, NetworkDelta &delta);

void network_refresh(const Network &net, const Position &pos, Accumulator &acc);
void network_apply(const Network &net, const Accumulator &parent, const NetworkDelta &delta, Accumulator &child);
// Centipawns from the view of the side to move, unclamped.
int network_output(const Network &net, const Accumulator &acc, const Position &pos);

// A search's accumulators, one per ply: plies[p] holds the position at ply
// p, made from plies[p - 1] by `delta` when it is needed (`ready` once it
// is computed).  The search marks plies[0] for a refresh at the root and
// writes plies[p + 1] as it makes each move; network_evaluate_ply computes
// what it needs, from the nearest ready ply below or from scratch.
struct NetworkPly {
    Accumulator acc;
    NetworkDelta delta;
    bool ready;
};

inline void network_mark_root(NetworkPly &root)
{
    root.ready = false;
    root.delta.refresh = true;
}
inline void network_mark_move(NetworkPly &child, const Position &pos, Move m)
{
    child.ready = false;
    network_delta_of_move(pos, m, child.delta);
}
inline void network_mark_pass(NetworkPly &child)
{
    child.ready = false;
    child.delta.adds = child.delta.subs = 0;
    child.delta.refresh = false;
}
// The score of `pos`, the position at ply `ply` of `plies`, within
// +-limit.
int network_evaluate_ply(const Network &net, NetworkPly *plies, int ply, const Position &pos, int limit);
// The score of a position on its own (the console's eval, the tests).
int network_evaluate(const Network &net, const Position &pos, int limit);
