// The modern search's transposition table, shared by its threads.
//
// An entry is two 64-bit words: the data (move, score, depth, bound and the
// search's generation) and the key XOR-ed with the data.  A thread reads
// both words and takes the entry only when their XOR gives the key it looks
// for, so that an entry torn by two threads writing at once is passed over
// instead of read as a mix of both.  The words are relaxed atomics: no
// locks, no ordering, only whole words.
//
// The key is the search's own 64-bit key (position/key64.h): pieces on
// their squares, side to move, castling rights and the en-passant file.
// Mate scores are stored relative to the node (plies to the mate from
// there) and made relative to the root again when read (score_to_table and
// score_from_table, search/score.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "position/types.h"
#include "search/score.h"

struct TableSlot {
    std::atomic<uint64_t> check;  // key ^ data
    std::atomic<uint64_t> data;
};

struct TableEntry {
    Move move;
    int score;
    int depth;
    int bound;  // ScoreBound
};

struct TranspositionTable {
    TableSlot *slots = nullptr;
    uint64_t mask = 0;  // slot count - 1 (a power of two)
    uint8_t generation = 0;
};

// Allocates 2^k slots within mb megabytes, the old table freed first, and
// empties them on `threads` threads; false (table left empty) when the
// memory cannot be had.
bool allocate_table(TranspositionTable &table, int mb, int threads = 1);
void free_table(TranspositionTable &table);
// Empties every slot, the work shared by `threads` threads (the calling
// one among them).
void clear_table(TranspositionTable &table, int threads = 1);
// Per mille of a sample of slots written by the current generation.
int table_fill(const TranspositionTable &table);

inline bool probe_table(const TranspositionTable &table, uint64_t key, TableEntry &entry)
{
    const TableSlot &slot = table.slots[key & table.mask];
    const uint64_t data = slot.data.load(std::memory_order_relaxed);
    const uint64_t check = slot.check.load(std::memory_order_relaxed);
    if ((check ^ data) != key || data == 0)
        return false;
    entry.move = static_cast<Move>(static_cast<uint32_t>(data));
    entry.score = static_cast<int16_t>(data >> 32);
    entry.depth = static_cast<int8_t>(data >> 48);
    entry.bound = static_cast<int>((data >> 56) & 3);
    return true;
}

// Replaces the slot's entry unless it holds a deeper entry of another
// position written in this search.
inline void store_table(TranspositionTable &table, uint64_t key, Move move, int score, int depth, int bound)
{
    TableSlot &slot = table.slots[key & table.mask];
    const uint64_t old = slot.data.load(std::memory_order_relaxed);
    const uint64_t old_key = slot.check.load(std::memory_order_relaxed) ^ old;
    const int old_depth = static_cast<int8_t>(old >> 48);
    const uint8_t old_generation = static_cast<uint8_t>(old >> 58);
    if (old != 0 && old_key != key && old_generation == (table.generation & 63) && old_depth > depth + 2 &&
        bound != BOUND_EXACT)
        return;
    if (move == 0 && old_key == key)
        move = static_cast<Move>(static_cast<uint32_t>(old));
    if (depth < -1)
        depth = -1;
    if (depth > 127)
        depth = 127;
    const uint64_t data = static_cast<uint32_t>(move) | (static_cast<uint64_t>(static_cast<uint16_t>(score)) << 32) |
                          (static_cast<uint64_t>(static_cast<uint8_t>(depth)) << 48) |
                          (static_cast<uint64_t>(bound) << 56) | (static_cast<uint64_t>(table.generation & 63) << 58);
    slot.data.store(data, std::memory_order_relaxed);
    slot.check.store(key ^ data, std::memory_order_relaxed);
}
