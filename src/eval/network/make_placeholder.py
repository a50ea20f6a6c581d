#!/usr/bin/env python3
"""Writes the placeholder network, the same bytes on every run.

It stands in until a trained network is shipped: material alone (one
neuron a side for each kind of piece, counting that side's pieces of the
kind) plus small random weights elsewhere, in the layout of format.h.

    python3 src/eval/network/make_placeholder.py src/eval/network/vexa-2.nnue
"""
import struct
import sys

INPUTS, HIDDEN, BUCKETS = 768, 256, 8
QA, QB, SCALE = 255, 64, 400

# A side's neuron k (k = pawn .. queen) gains this much for each of the
# side's pieces of that kind, and the output reads it with OUTPUT_WEIGHT:
# about 93 centipawns a pawn, 280 a minor piece, 467 a rook, 778 a queen.
MATERIAL_WEIGHT = [30, 90, 90, 150, 250]
OUTPUT_WEIGHT = 127


def lcg(seed):
    """A small generator of its own, so that the bytes never depend on
    Python's version."""
    state = seed
    while True:
        state = (state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        yield state >> 33


def main(path):
    draw = lcg(2027)

    def small(limit):
        return next(draw) % (2 * limit + 1) - limit

    out = bytearray()
    out += b"VXNN" + struct.pack("<4I3i", 1, INPUTS, HIDDEN, BUCKETS, QA, QB, SCALE)
    for feature in range(INPUTS):
        own, kind = feature < 384, (feature % 384) // 64
        for neuron in range(HIDDEN):
            if neuron < 5:
                w = MATERIAL_WEIGHT[neuron] if own and kind == neuron else 0
            else:
                w = small(6)
            out += struct.pack("<h", w)
    for neuron in range(HIDDEN):
        out += struct.pack("<h", 0 if neuron < 5 else 40 + small(20))
    for _ in range(BUCKETS):
        for k in range(2 * HIDDEN):
            neuron = k % HIDDEN
            if neuron < 5:
                w = OUTPUT_WEIGHT if k < HIDDEN else -OUTPUT_WEIGHT
            else:
                w = small(2)
            out += struct.pack("<h", w)
    for _ in range(BUCKETS):
        out += struct.pack("<i", 0)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
