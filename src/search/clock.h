// The search clock and the node counter.
#pragma once

#include <cstdint>

#include "search/search.h"

// Milliseconds of the monotonic clock (from an arbitrary start): setting the
// system time cannot stretch or cut a search.
int64_t get_ms();
// The same, noting in the search whether the reading had a non-zero
// millisecond part.
int64_t read_search_clock(SearchContext &search);
// Starts a search's clock with a budget of time_limit milliseconds.
void start_search_clock(SearchContext &search, int time_limit);
// Restarts the clock of a running search with a budget of time_limit
// milliseconds from now (a ponder search becoming a timed one), and counts
// the restart in clock_restarts.  The start of the search, and so its
// elapsed time, stays.
void restart_search_clock(SearchContext &search, int time_limit);
// The clock check of count_node: raises time_expired at or after the
// deadline, then asks the stop hook.
void check_search_clock(SearchContext &search);
// Counts one node; every CLOCK_CHECK_INTERVAL nodes checks the clock.
// Inline: every node of the search calls it.
inline void count_node(SearchContext &search)
{
    search.node_count++;
    if (search.node_count % CLOCK_CHECK_INTERVAL == 0)
        check_search_clock(search);
}
