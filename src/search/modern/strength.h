// Weakened play of the modern search (ModernSettings::limit_strength): the
// node budget and the spread of its choice by the strength asked for, and
// the choice itself among the best lines.  Declared here so that tests can
// reach them; the search calls both once a search.
#pragma once

#include <cstdint>

struct StrengthLimits {
    long long nodes;  // the node budget of a search
    int noise;        // centipawns: how far from the best line the choice may stray
};
StrengthLimits strength_limits(int elo);

// One of `lines` lines, scored best first, at random (a draw of
// `random_state`): a line more than twice the noise below the best is
// never chosen, and the nearer a line is to the best, the likelier.
int weakened_choice(const int *scores, int lines, int noise, uint32_t &random_state);
