#include "search/modern/ttable.h"

#include <new>

bool allocate_table(TranspositionTable &table, int mb)
{
    free_table(table);
    uint64_t count = 1;
    const uint64_t bytes = static_cast<uint64_t>(mb) << 20;
    while (count * 2 * sizeof(TableSlot) <= bytes)
        count *= 2;
    table.slots = new (std::nothrow) TableSlot[count];
    if (!table.slots)
        return false;
    table.mask = count - 1;
    clear_table(table);
    return true;
}

void free_table(TranspositionTable &table)
{
    delete[] table.slots;
    table.slots = nullptr;
    table.mask = 0;
}

void clear_table(TranspositionTable &table)
{
    if (!table.slots)
        return;
    for (uint64_t i = 0; i <= table.mask; i++) {
        table.slots[i].data.store(0, std::memory_order_relaxed);
        table.slots[i].check.store(0, std::memory_order_relaxed);
    }
    table.generation = 0;
}

int table_fill(const TranspositionTable &table)
{
    if (!table.slots)
        return 0;
    const uint64_t sample = table.mask + 1 < 1000 ? table.mask + 1 : 1000;
    int used = 0;
    for (uint64_t i = 0; i < sample; i++) {
        const uint64_t data = table.slots[i].data.load(std::memory_order_relaxed);
        if (data != 0 && static_cast<uint8_t>(data >> 58) == (table.generation & 63))
            used++;
    }
    return static_cast<int>(used * 1000 / sample);
}
