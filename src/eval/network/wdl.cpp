#include "eval/network/wdl.h"

#include <cmath>

namespace {

// The fitted coefficients, constant term first: a(x) and b(x) in
// centipawns.  Fitted by scripts/wdl/fit_wdl.py to 300,000 positions of
// the second generation of self-play (the modern search with the network
// vexa-1); the README's "Win, draw and loss" has the fit's figures.
constexpr double WDL_A[4] = {654.23, -1385.84, 587.16, 284.50};
constexpr double WDL_B[4] = {237.47, -288.16, -120.38, 384.07};

double polynomial(const double (&c)[4], double x) { return ((c[3] * x + c[2]) * x + c[1]) * x + c[0]; }

double logistic(double v) { return 1.0 / (1.0 + std::exp(-v)); }

}  // namespace

int wdl_material(const Position &pos)
{
    int m = 0;
    for (int colour = 0; colour < 2; colour++)
        m += pos.piece_count[colour][PAWN] + 3 * (pos.piece_count[colour][KNIGHT] + pos.piece_count[colour][BISHOP]) +
             5 * pos.piece_count[colour][ROOK] + 9 * pos.piece_count[colour][QUEEN];
    return m;
}

WinDrawLoss wdl_of_score(int score, int material)
{
    const int m = material < WDL_MATERIAL_MIN   ? WDL_MATERIAL_MIN
                  : material > WDL_MATERIAL_MAX ? WDL_MATERIAL_MAX
                                                : material;
    const double x = double(m) / WDL_MATERIAL_UNIT;
    const double a = polynomial(WDL_A, x);
    const double b = std::fmax(polynomial(WDL_B, x), 1.0);
    const int win = static_cast<int>(std::lround(1000 * logistic((score - a) / b)));
    const int loss = static_cast<int>(std::lround(1000 * logistic((-score - a) / b)));
    // a(x) > 0 keeps win + loss at most 1000 but for rounding.
    const int draw = 1000 - win - loss;
    if (draw < 0)
        return score > 0 ? WinDrawLoss{1000 - loss, 0, loss} : WinDrawLoss{win, 0, 1000 - win};
    return {win, draw, loss};
}
