#!/usr/bin/python3
"""Fits the win/draw/loss model of src/eval/network/wdl.h to self-play data.

    /usr/bin/python3 scripts/wdl/fit_wdl.py FILE... [--sample N] [--seed S]

FILE: records of the self-play generator (scripts/datagen/record.h, 32
bytes each).  A sample of N records (default 300000) is drawn; the model

    win  = logistic((score - a(x)) / b(x))
    loss = logistic((-score - a(x)) / b(x))
    draw = 1 - win - loss,      x = material / 78 (pawn 1, minor 3, rook 5, queen 9)

with a, b cubic in x, is fitted by maximum likelihood (Adam on the mean
log-likelihood of the games' results).  It prints the fit's figures and the
two coefficient lines for wdl.cpp.  Needs numpy (Debian: python3-numpy).
"""
import argparse
import os

import numpy as np

RECORD = np.dtype([("occupied", "<u8"), ("pieces", "u1", 16), ("score", "<i2"), ("result", "u1"),
                   ("side", "u1"), ("game", "<u4")])
VALUE = np.array([1, 3, 3, 5, 9, 0, 1, 3, 3, 5, 9, 0], dtype=np.int64)  # by colour * 6 + kind
MATERIAL_UNIT = 78.0
MATERIAL_RANGE = (4, 78)
SCORE_LIMIT = 4000  # records scored beyond this (mates, lost causes) are left out


def load(files, sample, seed):
    # Whole records only: a file still being written may end in part of one.
    records = np.concatenate([np.fromfile(f, dtype=RECORD, count=os.path.getsize(f) // RECORD.itemsize)
                              for f in files])
    rng = np.random.default_rng(seed)
    if len(records) > sample:
        records = records[rng.choice(len(records), sample, replace=False)]
    records = records[np.abs(records["score"].astype(np.int64)) < SCORE_LIMIT]
    # The material: the pieces' nibbles, as many as squares are occupied.
    occupied = np.ascontiguousarray(records["occupied"]).view(np.uint8).reshape(-1, 8)
    count = np.unpackbits(occupied, axis=1).sum(axis=1)
    nibbles = np.empty((len(records), 32), dtype=np.int64)
    nibbles[:, 0::2] = records["pieces"] & 15
    nibbles[:, 1::2] = records["pieces"] >> 4
    used = np.arange(32)[None, :] < count[:, None]
    material = (VALUE[np.minimum(nibbles, 11)] * used).sum(axis=1)
    score = records["score"].astype(np.float64)  # White's view, as the result
    return score, material, records["result"].astype(np.int64), records["game"].astype(np.int64)


def model(params, score, x):
    powers = np.stack([np.ones_like(x), x, x * x, x * x * x])
    a = params[:4] @ powers
    b = np.maximum(params[4:] @ powers, 1.0)
    u, v = (score - a) / b, (-score - a) / b
    return 1 / (1 + np.exp(-u)), 1 / (1 + np.exp(-v)), a, b, u, v, powers


def log_likelihood(params, score, x, result):
    w, l, *_ = model(params, score, x)
    p = np.where(result == 2, w, np.where(result == 0, l, 1 - w - l))
    return np.mean(np.log(np.clip(p, 1e-9, 1)))


def gradient(params, score, x, result):
    w, l, a, b, u, v, powers = model(params, score, x)
    dw_da, dl_da = -w * (1 - w) / b, -l * (1 - l) / b
    dw_db, dl_db = -w * (1 - w) * u / b, -l * (1 - l) * v / b
    p = np.clip(np.where(result == 2, w, np.where(result == 0, l, 1 - w - l)), 1e-9, 1)
    dp_da = np.where(result == 2, dw_da, np.where(result == 0, dl_da, -dw_da - dl_da))
    dp_db = np.where(result == 2, dw_db, np.where(result == 0, dl_db, -dw_db - dl_db))
    g_a = powers @ (dp_da / p) / len(p)
    g_b = powers @ (dp_db / p) / len(p)
    return np.concatenate([g_a, g_b])


def fit(score, x, result, steps=4000, rate=1.0):
    params = np.array([100.0, 0, 0, 0, 80.0, 0, 0, 0])
    m, v = np.zeros(8), np.zeros(8)
    for t in range(1, steps + 1):
        g = -gradient(params, score, x, result)
        m = 0.9 * m + 0.1 * g
        v = 0.999 * v + 0.001 * g * g
        params -= rate * (m / (1 - 0.9 ** t)) / (np.sqrt(v / (1 - 0.999 ** t)) + 1e-12)
    return params


def main():
    parser = argparse.ArgumentParser(description="Fits the win/draw/loss model to self-play records.")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--sample", type=int, default=300000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    score, material, result, game = load(args.files, args.sample, args.seed)
    x = np.clip(material, *MATERIAL_RANGE) / MATERIAL_UNIT
    # One game in five held out, to see that the fit is not only of its own
    # sample.
    held = game % 5 == 0
    params = fit(score[~held], x[~held], result[~held])
    freq = np.bincount(result, minlength=3) / len(result)
    base = np.mean(np.log(freq[result[held]]))
    print(f"records: {len(score)} (held out {held.sum()}); results: black {freq[0]:.3f} draw {freq[1]:.3f} "
          f"white {freq[2]:.3f}")
    print(f"log-likelihood a record: fitted {log_likelihood(params, score[~held], x[~held], result[~held]):.4f}, "
          f"held out {log_likelihood(params, score[held], x[held], result[held]):.4f}, "
          f"results' frequencies alone {base:.4f}")
    # Calibration: the model's mean win and loss against the games' by score.
    w, l, *_ = model(params, score[held], x[held])
    print("score bin      records  model W/D/L        games W/D/L")
    for lo, hi in [(-4000, -300), (-300, -100), (-100, -30), (-30, 30), (30, 100), (100, 300), (300, 4000)]:
        s = held.copy()
        s[held] = (score[held] >= lo) & (score[held] < hi)
        k = (score[held] >= lo) & (score[held] < hi)
        if not k.any():
            continue
        r = result[s]
        print(f"[{lo:5d},{hi:5d})  {k.sum():7d}  {w[k].mean():.3f} {1 - w[k].mean() - l[k].mean():.3f} "
              f"{l[k].mean():.3f}  {np.mean(r == 2):.3f} {np.mean(r == 1):.3f} {np.mean(r == 0):.3f}")
    for m in (78, 50, 30, 15):
        xm = m / MATERIAL_UNIT
        powers = np.array([1, xm, xm * xm, xm ** 3])
        print(f"material {m:2d}: a = {params[:4] @ powers:6.1f}, b = {params[4:] @ powers:6.1f}")
    print("constexpr double WDL_A[4] = {%.2f, %.2f, %.2f, %.2f};" % tuple(params[:4]))
    print("constexpr double WDL_B[4] = {%.2f, %.2f, %.2f, %.2f};" % tuple(params[4:]))


if __name__ == "__main__":
    main()
