// The search clock, the node counter, the deadline and the time-out flag.
#pragma once

#include <cstdint>

constexpr int CLOCK_CHECK_INTERVAL = 1024;

extern int64_t search_start_ms;     // get_ms() when the current or last search started
extern int64_t search_deadline_ms;  // search_start_ms + the time budget
// Nodes entered since the start of the search, full-width and quiescence
// alike.  64 bits wide, so that an analysis of hours cannot wrap it.
extern long long node_count;
extern bool time_expired;          // raised once the clock reaches the deadline
extern bool subsecond_clock_seen;  // some reading had a non-zero millisecond part

// Milliseconds of the monotonic clock (from an arbitrary start): setting the
// system time cannot stretch or cut a search.
int64_t get_ms();
// Starts a search's clock with a budget of time_limit milliseconds.
void start_search_clock(int time_limit);
// The clock check of count_node: raises time_expired at or after the
// deadline and, while a UCI search listens for input, looks for "stop" and
// "isready" (search/interrupt.h).
void check_search_clock();
// Counts one node; every CLOCK_CHECK_INTERVAL nodes checks the clock.
// Inline: every node of the search calls it.
inline void count_node()
{
    node_count++;
    if (node_count % CLOCK_CHECK_INTERVAL == 0)
        check_search_clock();
}
