// The modern search's aspiration windows: each root search of an iteration
// starts on a narrow window around the line's score in the last iteration
// and widens it each time the result falls outside.  Kept here, apart from
// the search, so that the steps can be tested one by one.
#pragma once

#include "search/modern/modern.h"
#include "search/modern/params.h"

struct AspirationWindow {
    int alpha;
    int beta;
    int delta;  // the margin of the next widening
};

// The window of a root search at `depth` whose line scored `previous` in
// the last iteration: `previous` plus or minus the first delta from
// ASPIRATION_MIN_DEPTH on; the full window before, after a mate score (or
// none yet), or when the windows are switched off.
inline AspirationWindow first_aspiration_window(int previous, int depth, bool enabled)
{
    AspirationWindow w{-MODERN_INFINITE_SCORE, MODERN_INFINITE_SCORE, ASPIRATION_FIRST_DELTA};
    if (enabled && depth >= ASPIRATION_MIN_DEPTH && previous > -MATE_BOUND && previous < MATE_BOUND) {
        w.alpha = previous - w.delta > -MODERN_INFINITE_SCORE ? previous - w.delta : -MODERN_INFINITE_SCORE;
        w.beta = previous + w.delta < MODERN_INFINITE_SCORE ? previous + w.delta : MODERN_INFINITE_SCORE;
    }
    return w;
}

// Where a root search's result lies against its window: at or below alpha
// it is only an upper bound, at or above beta only a lower bound.
inline int aspiration_bound(const AspirationWindow &w, int score)
{
    return score <= w.alpha ? BOUND_UPPER : score >= w.beta ? BOUND_LOWER : BOUND_EXACT;
}

// The next window after a result outside this one.  A fail low brings the
// upper bound down to the middle of the old window and the lower bound
// delta below the result; a fail high takes the upper bound delta above the
// result and keeps the lower one.  The delta then grows by half and 10
// more; past ASPIRATION_FULL_DELTA the window is the full one.
inline void widen_aspiration_window(AspirationWindow &w, int score)
{
    if (score <= w.alpha) {
        w.beta = (w.alpha + w.beta) / 2;
        w.alpha = score - w.delta > -MODERN_INFINITE_SCORE ? score - w.delta : -MODERN_INFINITE_SCORE;
    } else {
        w.beta = score + w.delta < MODERN_INFINITE_SCORE ? score + w.delta : MODERN_INFINITE_SCORE;
    }
    w.delta += w.delta / 2 + 10;
    if (w.delta > ASPIRATION_FULL_DELTA) {
        w.alpha = -MODERN_INFINITE_SCORE;
        w.beta = MODERN_INFINITE_SCORE;
    }
}
