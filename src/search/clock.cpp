/*
 * Times a search on the monotonic clock: a start fixes the deadline, and later checks compare
 * fresh readings with it and raise time_expired, which nothing here lowers before the next start.
 */
#include "search/clock.h"

#include <ctime>

int64_t get_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t read_search_clock(SearchContext &search)
{
    const int64_t ms = get_ms();
    // Only ever raised here: a reading of 5000 leaves the flag alone, 5034 sets it.
    if (ms % 1000 != 0)
        search.subsecond_clock_seen = true;
    return ms;
}

void start_search_clock(SearchContext &search, int time_limit)
{
    search.time_expired = false;
    search.search_start_ms = read_search_clock(search);
    search.node_count = 0;
    search.search_deadline_ms = search.search_start_ms + time_limit;
    search.clock_restarts = 0;
}

void restart_search_clock(SearchContext &search, int time_limit)
{
    search.search_deadline_ms = get_ms() + time_limit;
    search.clock_restarts++;
}

void check_search_clock(SearchContext &search)
{
    if (read_search_clock(search) >= search.search_deadline_ms)
        search.time_expired = true;
    // Asked even past the deadline; a false answer does not clear time_expired.
    if (search.hooks.stop && search.hooks.stop(search, search.hooks.user))
        search.time_expired = true;
}
