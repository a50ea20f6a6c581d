// The network file: its constants, its layout and the input features, shared
// by the engine that reads it and the trainer that writes it.
//
// The network: 768 inputs a side (a piece of either colour, of each kind, on
// each square, seen from that side), a hidden layer of NETWORK_HIDDEN
// neurons a side with weights shared by the two sides, each neuron clipped to
// [0, 1] (integer: [0, NETWORK_QA]), and one output neuron that reads the
// side to move's half first, then the other side's.  The output in
// centipawns is its value times NETWORK_SCALE.
//
// File layout, little-endian:
//   header (32 bytes): "VXNN", uint32 version, uint32 inputs, uint32 hidden,
//                      uint32 output buckets, int32 qa, int32 qb, int32 scale
//   int16 feature_weights[inputs][hidden]   float weight * qa, rounded
//   int16 feature_bias[hidden]              float bias * qa
//   int16 output_weights[buckets][2 * hidden]  float weight * qb
//   int32 output_bias[buckets]              float bias * qa * qb
// centipawns = (sum of clip(acc, 0, qa) * output weight + output bias)
//              * scale / (qa * qb)
// The file is exactly that long.
#pragma once

#include <cstdint>

#include "position/types.h"

constexpr char NETWORK_MAGIC[4] = {'V', 'X', 'N', 'N'};
constexpr uint32_t NETWORK_VERSION = 1;
constexpr int NETWORK_INPUTS = 768;
constexpr int NETWORK_HIDDEN = 256;
constexpr int NETWORK_QA = 255;     // the unit of the hidden layer's values
constexpr int NETWORK_QB = 64;      // the unit of the output weights
constexpr int NETWORK_SCALE = 400;  // centipawns per unit of output
// The largest float weight the trainer may write (kept so that int16 holds
// weight * qa and the output's sums stay far inside int32).
constexpr float NETWORK_WEIGHT_CLIP = 1.98f;
constexpr int NETWORK_HEADER_SIZE = 32;

// The input a piece makes from one side's view: the side's own pieces first,
// each kind's 64 squares counted from that side's first rank (a1 = 0 from
// White's view, a8 = 0 from Black's).  Squares are the engine's (0 = a8).
constexpr int network_feature(int perspective, int colour, int kind, int sq)
{
    int relative = perspective == WHITE ? (sq ^ 56) : sq;
    return (colour == perspective ? 0 : 384) + kind * 64 + relative;
}

// The output bucket of a position with `pieces` pieces on the board (kings
// included), for a network of `buckets` buckets.
constexpr int network_bucket(int pieces, int buckets)
{
    return (pieces - 2) * buckets / 31 < buckets ? (pieces - 2) * buckets / 31 : buckets - 1;
}
