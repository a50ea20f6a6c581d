// Weakened play of the modern search: the node budget and the spread of
// the choice by the strength asked for, and the choice among the lines.
#include "search/modern/strength.h"

#include <algorithm>
#include <cmath>

#include "search/modern/modern.h"
#include "search/modern/params.h"

namespace {

// A xorshift step: the next of a sequence that never reaches 0.
uint32_t next_random(uint32_t &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

StrengthLimits strength_limits(int elo)
{
    // The node budget doubles every 150 points up to 2000 (about 19,000
    // nodes there) and every 300 points above; below 1800 the choice
    // strays further and further from the best line.
    StrengthLimits l;
    const int from_pivot = elo - STRENGTH_PIVOT_ELO;
    const double doublings =
        from_pivot <= 0 ? from_pivot / STRENGTH_ELO_PER_DOUBLING_BELOW : from_pivot / STRENGTH_ELO_PER_DOUBLING_ABOVE;
    l.nodes = std::max(STRENGTH_MIN_NODES, static_cast<long long>(STRENGTH_PIVOT_NODES * std::pow(2.0, doublings)));
    l.noise = std::max(STRENGTH_MIN_NOISE, (STRENGTH_NOISE_ELO - elo) / STRENGTH_NOISE_DIVISOR);
    return l;
}

int weakened_choice(const int *scores, int lines, int noise, uint32_t &random_state)
{
    const int best = scores[0];
    int weights[MODERN_MAX_MULTIPV], total = 0;
    for (int k = 0; k < lines; k++) {
        const int loss = best - scores[k];
        weights[k] = loss > 2 * noise ? 0 : 1000 * noise / (noise + 2 * loss);
        total += weights[k];
    }
    int pick = total > 0 ? static_cast<int>(next_random(random_state) % total) : 0;
    for (int k = 0; k < lines; k++) {
        if (pick < weights[k])
            return k;
        pick -= weights[k];
    }
    return 0;
}
