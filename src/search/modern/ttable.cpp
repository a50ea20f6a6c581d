/*
 * Allocates, empties, frees and samples the slot array that probe_table and store_table index
 * through the mask. Allocation and clearing meet in clear_all, which splits the slots among
 * short-lived threads and joins them before it returns. Nothing here takes a lock, so no search
 * may be using the table while it is replaced or freed.
 */
#include "search/modern/ttable.h"

#include <new>
#include <thread>

namespace {

// Below this many slots a table is emptied on one thread: starting more
// would cost more than it saves.
constexpr uint64_t SLOTS_PER_CLEARING_THREAD = 1 << 16;

// Empties slots [begin, end); `construct` for memory that holds no slots
// yet.
void clear_slots(TableSlot *slots, uint64_t begin, uint64_t end, bool construct)
{
    for (uint64_t i = begin; i < end; i++) {
        if (construct) {
            new (&slots[i]) TableSlot();
        } else {
            slots[i].data.store(0, std::memory_order_relaxed);
            slots[i].check.store(0, std::memory_order_relaxed);
        }
    }
}

// Empties the whole table in equal shares on up to `threads` threads.
void clear_all(TranspositionTable &table, int threads, bool construct)
{
    const uint64_t count = table.mask + 1;
    uint64_t shares = threads < 1 ? 1 : static_cast<uint64_t>(threads);
    if (shares > count / SLOTS_PER_CLEARING_THREAD)
        shares = count / SLOTS_PER_CLEARING_THREAD > 0 ? count / SLOTS_PER_CLEARING_THREAD : 1;
    constexpr int MAX_SHARES = 256;
    if (shares > MAX_SHARES)
        shares = MAX_SHARES;
    std::thread helpers[MAX_SHARES];
    // Share i ends where share i + 1 begins and the last ends at count, so rounding leaves no slot
    // out; share 0 runs on the calling thread.
    for (uint64_t i = 1; i < shares; i++)
        helpers[i] = std::thread(clear_slots, table.slots, count * i / shares, count * (i + 1) / shares, construct);
    clear_slots(table.slots, 0, count / shares, construct);
    for (uint64_t i = 1; i < shares; i++)
        helpers[i].join();
    table.generation = 0;
}

}  // namespace

bool allocate_table(TranspositionTable &table, int mb, int threads)
{
    free_table(table);
    uint64_t count = 1;
    const uint64_t bytes = static_cast<uint64_t>(mb) << 20;
    // Doubles while the next size still fits: at 16 bytes a slot, 100 MB gives 4194304 slots,
    // which take 64 MB.
    while (count * 2 * sizeof(TableSlot) <= bytes)
        count *= 2;
    table.slots = static_cast<TableSlot *>(::operator new[](count * sizeof(TableSlot), std::nothrow));
    if (!table.slots)
        return false;
    table.mask = count - 1;
    clear_all(table, threads, true);
    return true;
}

void free_table(TranspositionTable &table)
{
    ::operator delete[](table.slots);
    table.slots = nullptr;
    table.mask = 0;
}

void clear_table(TranspositionTable &table, int threads)
{
    if (table.slots)
        clear_all(table, threads, false);
}

int table_fill(const TranspositionTable &table)
{
    if (!table.slots)
        return 0;
    const uint64_t sample = table.mask + 1 < 1000 ? table.mask + 1 : 1000;
    int used = 0;
    for (uint64_t i = 0; i < sample; i++) {
        const uint64_t data = table.slots[i].data.load(std::memory_order_relaxed);
        // An emptied slot also reads as generation 0, so the test for non-zero data keeps it from
        // counting as used.
        if (data != 0 && static_cast<uint8_t>(data >> 58) == (table.generation & 63))
            used++;
    }
    return static_cast<int>(used * 1000 / sample);
}
