// The modern search's clock budget: from the time left, the increment, the
// moves to the next control and the time each move loses outside the
// engine, the time a move aims at and the time it may take at most.
#include <algorithm>

#include "search/modern/modern.h"
#include "search/modern/params.h"

ModernTime modern_time_budget(long long time_left_ms, long long increment_ms, int moves_to_go, int overhead_ms)
{
    // 1. Of the time left a tenth, at most a second, is held back, and so
    // is the overhead of every move to the control (or of the next 25)
    // that the increment does not pay for.
    const long long left = std::max(time_left_ms, 0LL);
    const long long inc = std::max(increment_ms, 0LL);
    const long long overhead = std::max(overhead_ms, 0);
    const long long moves = moves_to_go > 0 ? std::min(moves_to_go, TIME_MOVES_MAX) : TIME_MOVES_UNKNOWN;
    const long long reserve = std::min(left / TIME_RESERVE_DIVISOR, TIME_RESERVE_MAX_MS);
    const long long unpaid = std::max(overhead - inc, 0LL) * moves;
    const long long usable = std::max(left - reserve - unpaid, 1LL);
    // 2. The aim: the rest spread over the moves to the control (25 when
    // not known, never more than 40), with three quarters of the increment.
    long long soft = usable / moves + inc * 3 / 4;
    // 3. The limit: four times the aim, at most half the usable time, or
    // three quarters of it on the last move before a control.
    long long hard = std::min(usable / 2, soft * TIME_HARD_FACTOR);
    if (moves_to_go == 1)
        hard = std::max(usable * 3 / 4, 1LL);
    // 4. The aim never past the limit, nor the limit past the clock less
    // the overhead and 30 ms.
    hard = std::clamp(hard, 1LL, std::max(left - overhead - TIME_CLOCK_MARGIN_MS, 1LL));
    soft = std::clamp(soft, 1LL, hard);
    return {static_cast<int>(std::min(soft, static_cast<long long>(NO_TIME_LIMIT_MS - 1))),
            static_cast<int>(std::min(hard, static_cast<long long>(NO_TIME_LIMIT_MS - 1)))};
}
