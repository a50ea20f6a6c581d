// Scaffold: the interface of the modern search over the classic one, until
// the modern search itself is in.
#include "search/modern.h"

#include <new>

struct ModernSearch {
    ModernSettings settings;
};

// Returns null when the allocation fails; otherwise the caller owns the object until
// destroy_modern_search, which accepts null too.
ModernSearch *create_modern_search(const ModernSettings &settings) { return new (std::nothrow) ModernSearch{settings}; }
void destroy_modern_search(ModernSearch *modern) { delete modern; }
bool configure_modern_search(ModernSearch &modern, const ModernSettings &settings)
{
    modern.settings = settings;
    return true;
}
const ModernSettings &modern_settings(const ModernSearch &modern) { return modern.settings; }
void clear_modern_search(ModernSearch &) {}
int modern_hashfull(const ModernSearch &) { return 0; }

void modern_search_position(Position &pos, SearchContext &search, ModernSearch &, const ModernRequest &request)
{
    // Not put back afterwards: a caller that reuses the context with its own report must set it
    // again.
    search.report = nullptr;
    search_position(pos, search);
    if (request.report) {
        // Built once, after the search has returned, so the callback gets the last completed
        // iteration and not each one.
        const ModernReport r{search.completed_depth, search.completed_depth, 1, search.completed_score,
                             MODERN_BOUND_EXACT, search.node_count, 0, 0, search.completed_line,
                             search.completed_line_length};
        request.report(search, r);
    }
}

ModernTime modern_time_budget(long long time_left_ms, long long increment_ms, int)
{
    // With 60000 ms left and a 1000 ms increment this is 2000 + 750 = 2750, and the second figure
    // is 8250.
    const long long soft = time_left_ms / 30 + increment_ms * 3 / 4;
    return {static_cast<int>(soft), static_cast<int>(soft * 3)};
}
