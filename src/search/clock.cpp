#include "search/clock.h"

#include <ctime>

#include "search/interrupt.h"

int64_t search_start_ms;
int64_t search_deadline_ms;
long long node_count;
bool time_expired;
bool subsecond_clock_seen;

int64_t get_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t ms = now.tv_nsec / 1000000;
    if (ms != 0)
        subsecond_clock_seen = true;
    return static_cast<int64_t>(now.tv_sec) * 1000 + ms;
}

void start_search_clock(int time_limit)
{
    time_expired = false;
    search_start_ms = get_ms();
    node_count = 0;
    search_deadline_ms = search_start_ms + time_limit;
}

void check_search_clock()
{
    if (get_ms() >= search_deadline_ms)
        time_expired = true;
    if (input_polling)
        poll_input();
}
