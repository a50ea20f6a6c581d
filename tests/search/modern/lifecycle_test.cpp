// When the modern search makes its table and threads (the first search or
// the first change of Hash or Threads, with the settings given before),
// what a resize keeps when the size asked for cannot be had, and a table
// emptied on several threads.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

// The search's own headers before the tests' global position.
#include "address_space.h"
#include "position/key64.h"
#include "search/modern/thread.h"
// clang-format off
#include "modern_support.h"
// clang-format on

using namespace modern_tests;

namespace {

uint64_t slots_for(int mb) { return (static_cast<uint64_t>(mb) << 20) / sizeof(TableSlot); }

}  // namespace

TEST(ModernLifecycle, TableAndThreadsMadeByTheFirstSearchWithTheSettingsGivenBefore)
{
    ModernSettings asked;
    asked.hash_mb = 2;
    asked.threads = 3;
    ModernSearch *ms = create_modern_search(asked);
    ASSERT_NE(ms, nullptr);
    // Settings that size nothing, a clear and a look at the fill leave it
    // unmade.
    ModernSettings more = asked;
    more.multipv = 2;
    ASSERT_TRUE(configure_modern_search(*ms, more));
    clear_modern_search(*ms);
    EXPECT_EQ(modern_hashfull(*ms), 0);
    EXPECT_FALSE(modern_search_built(*ms));
    EXPECT_EQ(ms->shared.table.slots, nullptr);
    EXPECT_EQ(ms->thread_count, 0);
    EXPECT_EQ(ms->threads[0], nullptr);

    const Found found = search_fixed(*ms, middle_game, 6);
    EXPECT_NE(found.move, 0);
    EXPECT_EQ(found.depth, 6);
    EXPECT_TRUE(modern_search_built(*ms));
    EXPECT_EQ(ms->thread_count, 3);
    EXPECT_EQ(ms->shared.table.mask + 1, slots_for(2));
    EXPECT_GT(modern_hashfull(*ms), 0);
    const ModernSettings &now = modern_settings(*ms);
    EXPECT_EQ(now.hash_mb, 2);
    EXPECT_EQ(now.threads, 3);
    EXPECT_EQ(now.multipv, 2);
    destroy_modern_search(ms);
}

// A new size or a new thread count makes both at once.
TEST(ModernLifecycle, ANewSizeOrThreadCountMakesTheTable)
{
    struct Case {
        int hash_mb, threads;
    };
    const ModernSettings d;
    for (const Case c : {Case{4, d.threads}, Case{d.hash_mb, 2}}) {
        ModernSearch *ms = create_modern_search({});
        ASSERT_NE(ms, nullptr);
        ASSERT_FALSE(modern_search_built(*ms));
        ModernSettings s;
        s.hash_mb = c.hash_mb;
        s.threads = c.threads;
        EXPECT_TRUE(configure_modern_search(*ms, s));
        EXPECT_TRUE(modern_search_built(*ms)) << c.hash_mb << " " << c.threads;
        EXPECT_EQ(ms->shared.table.mask + 1, slots_for(c.hash_mb));
        EXPECT_EQ(ms->thread_count, c.threads);
        destroy_modern_search(ms);
    }
}

// With the address space held to what the process uses and 300 MB more,
// the largest table and its halves down to 512 MB cannot be had: 256 MB
// is kept (the old table freed first), said by the answer and the
// settings, and the search runs on it.
TEST(ModernLifecycle, AnImpossibleSizeKeepsTheLargestHalfThatCanBeHad)
{
    if (running_under_a_sanitizer)
        GTEST_SKIP() << "the sanitizers stop the program when an allocation fails";
    ModernSearch *ms = create_modern_search({});
    ASSERT_NE(ms, nullptr);
    ASSERT_TRUE(build_modern_search(*ms));
    ModernSettings huge;
    huge.hash_mb = MODERN_MAX_HASH_MB;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    rlimit held = before;
    held.rlim_cur = address_space_in_use() + (300ull << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &held), 0);
    const bool had = configure_modern_search(*ms, huge);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    EXPECT_FALSE(had);
    EXPECT_TRUE(modern_search_built(*ms));
    EXPECT_EQ(modern_settings(*ms).hash_mb, 256);
    EXPECT_EQ(ms->shared.table.mask + 1, slots_for(256));
    const Found found = search_fixed(*ms, queen_hangs, 5);
    EXPECT_EQ(text_of(found.move), "g1h3");
    TableEntry entry;
    EXPECT_TRUE(probe_table(ms->shared.table, modern_key(pos), entry));
    destroy_modern_search(ms);
}

// A table filled by a search on three threads, emptied on those three
// threads in unequal shares: every slot is empty, the fill is 0 and the
// root is not found.
TEST(ModernLifecycle, ATableClearedOnSeveralThreadsHoldsNothing)
{
    ModernSettings s;
    s.hash_mb = 4;
    s.threads = 3;
    ModernSearch *ms = create_modern_search(s);
    ASSERT_NE(ms, nullptr);
    search_fixed(*ms, middle_game, 9);
    TranspositionTable &table = ms->shared.table;
    TableEntry entry;
    ASSERT_TRUE(probe_table(table, modern_key(pos), entry));
    ASSERT_GT(modern_hashfull(*ms), 0);
    clear_modern_search(*ms);
    EXPECT_EQ(modern_hashfull(*ms), 0);
    EXPECT_FALSE(probe_table(table, modern_key(pos), entry));
    uint64_t written = 0;
    for (uint64_t i = 0; i <= table.mask; i++)
        if (table.slots[i].data.load(std::memory_order_relaxed) || table.slots[i].check.load(std::memory_order_relaxed))
            written++;
    EXPECT_EQ(written, 0u);
    destroy_modern_search(ms);
}
