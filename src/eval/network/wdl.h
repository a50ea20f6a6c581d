// Win, draw and loss from a score: how often the side to move goes on to
// win, draw or lose from a position the search scores so, with so much
// material left, as fitted to the engine's self-play games
// (scripts/wdl/fit_wdl.py writes the coefficients of wdl.cpp).
//
// The model: with x = material / WDL_MATERIAL_UNIT (pawn 1, knight and
// bishop 3, rook 5, queen 9, both sides, clamped to the fitted range),
//   win  = logistic((score - a(x)) / b(x))
//   loss = logistic((-score - a(x)) / b(x))
//   draw = 1 - win - loss
// where a and b are cubic polynomials: a(x) is the score at which a win
// and a draw are equally likely, b(x) how fast the odds change with it.
#pragma once

#include "position/board.h"

constexpr int WDL_MATERIAL_UNIT = 78;  // the material of the initial position
constexpr int WDL_MATERIAL_MIN = 4;    // the material range the fit saw
constexpr int WDL_MATERIAL_MAX = 78;

// The material that the model reads: pawn 1, minor 3, rook 5, queen 9.
int wdl_material(const Position &pos);

struct WinDrawLoss {
    int win, draw, loss;  // per mille, adding up to 1000
};
// For a score in centipawns from the side to move's view, not a mate.
WinDrawLoss wdl_of_score(int score, int material);
