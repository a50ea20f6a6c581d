// The modern search's threads and life cycle: the pool of helper threads
// that wait between searches, one search run on all of them, and the
// creation, settings, clearing and destruction of a ModernSearch.
#include <algorithm>
#include <cmath>
#include <new>

#include "position/key64.h"
#include "search/modern/thread.h"

namespace {

void init_reductions(ModernShared &shared)
{
    for (int d = 0; d < 64; d++)
        for (int m = 0; m < 64; m++)
            shared.reductions[d][m] = static_cast<int8_t>(
                d == 0 || m == 0 ? 0 : REDUCTION_BASE + std::log(d) * std::log(m) / REDUCTION_DIVISOR);
}

// One thread's search from a clean start: its counts, its root key, its
// killers.
void run_thread(SearchThread &t)
{
    t.nodes.store(0, std::memory_order_relaxed);
    t.clock_countdown = CLOCK_CHECK_INTERVAL;
    t.completed_depth = 0;
    t.completed_line_count = 0;
    t.pos.search_ply = 0;
    t.key[0] = modern_key(t.pos);
    t.stack[0] = {};
    clear_killers(t.history);
    iterate(t);
}

// A helper thread: waits for a search of a later generation than `seen`,
// runs it, waits again.
void worker_loop(ModernSearch *ms, int index, int seen)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(ms->lock);
            ms->wake.wait(guard, [&] { return ms->quitting || ms->search_generation != seen; });
            if (ms->quitting)
                return;
            seen = ms->search_generation;
        }
        if (index < ms->thread_count)
            run_thread(*ms->threads[index]);
        {
            std::lock_guard<std::mutex> guard(ms->lock);
            ms->running--;
        }
        ms->done.notify_all();
    }
}

void stop_workers(ModernSearch &ms)
{
    {
        std::lock_guard<std::mutex> guard(ms.lock);
        ms.quitting = true;
    }
    ms.wake.notify_all();
    for (std::thread &w : ms.workers)
        if (w.joinable())
            w.join();
    ms.quitting = false;
}

bool set_thread_count(ModernSearch &ms, int count)
{
    stop_workers(ms);
    for (int i = count; i < MODERN_MAX_THREADS; i++) {
        delete ms.threads[i];
        ms.threads[i] = nullptr;
    }
    for (int i = 0; i < count; i++) {
        if (!ms.threads[i]) {
            ms.threads[i] = new (std::nothrow) SearchThread();
            if (!ms.threads[i]) {
                count = i;
                break;
            }
            ms.threads[i]->index = i;
            ms.threads[i]->shared = &ms.shared;
        }
    }
    ms.thread_count = count;
    for (int i = 1; i < count; i++)
        ms.workers[i] = std::thread(worker_loop, &ms, i, ms.search_generation);
    return count > 0;
}

}  // namespace

void run_search_threads(ModernSearch &ms)
{
    {
        std::lock_guard<std::mutex> guard(ms.lock);
        ms.running = ms.thread_count - 1;
        ms.search_generation++;
    }
    ms.wake.notify_all();
    run_thread(*ms.threads[0]);
    ms.shared.stop.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> guard(ms.lock);
    ms.done.wait(guard, [&] { return ms.running == 0; });
}

const char *modern_part_name(int index)
{
    static constexpr const char *names[MODERN_PART_COUNT] = {
        "table",    "pvs",      "aspiration", "killers", "counters", "exchange", "reductions",
        "nullmove", "futility", "movecount",  "delta",   "checks",   "softtime"};
    return index >= 0 && index < MODERN_PART_COUNT ? names[index] : nullptr;
}

namespace {

// A table of `mb` megabytes, else the largest of mb/2, mb/4 ... down to the
// smallest size that can be had; 0 when none.  The old table is freed
// first, so that both are never held at once.
int make_table(ModernSearch &ms, int mb)
{
    free_table(ms.shared.table);
    for (int size = mb;; size /= 2) {
        if (size < MODERN_MIN_HASH_MB)
            return 0;
        if (allocate_table(ms.shared.table, size, ms.thread_count))
            return size;
    }
}

// Makes the threads and the table of the settings asked for; false when
// not even the smallest table could be had.
bool build(ModernSearch &ms, const ModernSettings &settings)
{
    ModernSettings s = settings;
    if (!set_thread_count(ms, s.threads))
        set_thread_count(ms, 1);
    s.threads = ms.thread_count;
    const int had = make_table(ms, s.hash_mb);
    if (had > 0)
        s.hash_mb = had;
    ms.settings = s;
    ms.built = had > 0 && ms.thread_count > 0;
    return ms.built;
}

ModernSettings clamped(const ModernSettings &settings)
{
    ModernSettings s = settings;
    s.hash_mb = std::clamp(s.hash_mb, MODERN_MIN_HASH_MB, MODERN_MAX_HASH_MB);
    s.threads = std::clamp(s.threads, 1, MODERN_MAX_THREADS);
    s.multipv = std::clamp(s.multipv, 1, MODERN_MAX_MULTIPV);
    s.elo = std::clamp(s.elo, MODERN_MIN_ELO, MODERN_MAX_ELO);
    return s;
}

}  // namespace

ModernSearch *create_modern_search(const ModernSettings &settings)
{
    ModernSearch *ms = new (std::nothrow) ModernSearch;
    if (!ms)
        return nullptr;
    ms->shared.owner = ms;
    ms->random_state = static_cast<uint32_t>(get_ms()) | 1u;
    init_reductions(ms->shared);
    ms->settings = clamped(settings);
    return ms;
}

void destroy_modern_search(ModernSearch *ms)
{
    if (!ms)
        return;
    stop_workers(*ms);
    for (SearchThread *&t : ms->threads) {
        delete t;
        t = nullptr;
    }
    free_table(ms->shared.table);
    delete ms;
}

bool build_modern_search(ModernSearch &ms) { return ms.built || build(ms, ms.settings); }

bool modern_search_built(const ModernSearch &ms) { return ms.built; }

bool configure_modern_search(ModernSearch &ms, const ModernSettings &settings)
{
    ModernSettings s = clamped(settings);
    const bool new_size = s.hash_mb != ms.settings.hash_mb;
    const bool new_threads = s.threads != ms.settings.threads;
    if (!ms.built) {
        if (!new_size && !new_threads) {
            ms.settings = s;
            return true;
        }
        return build(ms, s) && ms.settings.hash_mb == s.hash_mb;
    }
    if (new_threads && !set_thread_count(ms, s.threads))
        set_thread_count(ms, 1);
    s.threads = ms.thread_count;
    if (new_size) {
        s.hash_mb = make_table(ms, s.hash_mb);
        ms.built = s.hash_mb > 0;
        if (!ms.built)
            s.hash_mb = clamped(settings).hash_mb;
    }
    ms.settings = s;
    return ms.built && s.hash_mb == clamped(settings).hash_mb;
}

const ModernSettings &modern_settings(const ModernSearch &ms) { return ms.settings; }

void clear_modern_search(ModernSearch &ms)
{
    if (!ms.built)
        return;
    clear_table(ms.shared.table, ms.thread_count);
    for (int i = 0; i < ms.thread_count; i++)
        clear_history(ms.threads[i]->history);
}

int modern_hashfull(const ModernSearch &ms) { return table_fill(ms.shared.table); }

void set_modern_network(ModernSearch &ms, const Network *network) { ms.network = network; }
