// The registry's small blocks with a destructor live in slab slots; each keeps a record of
// its own, the walk of FreeAllArrays stays in ascending address order, a freed slot serves
// the next block of its size, and a byte limit makes allocations fail as memory running out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <random>
#include <set>
#include <cstring>
#include <thread>
#include <vector>

#include "VQHelper.h"

using VQHELPER::ALLOC_RECORD;
using VQHELPER::CAllocRegistry;

namespace {

std::vector<uintptr_t> g_destroyed;
void Record(void* element) { g_destroyed.push_back(reinterpret_cast<uintptr_t>(element)); }

// Random sizes around the slab limit, with and without destructors, some freed again: every
// live element is destroyed exactly once, in ascending address order, and the records and
// counts agree with what was allocated.
TEST(RuntimeRegistrySlab, MixedBlocksKeepRecordsOrderAndCounts) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        g_destroyed.clear();
        CAllocRegistry reg;
        struct Live {
            uintptr_t block;
            int count, size;
            bool destructor;
        };
        std::vector<Live> live;
        size_t bytes = 0;
        for (int i = 0; i < 400; ++i) {
            const int size = 1 + static_cast<int>(rng() % 320);
            const int count = rng() % 4 == 0 ? 1 + static_cast<int>(rng() % 3) : 1;
            const bool destructor = rng() % 4 != 0;
            void* p = destructor ? reg.AllocRegisteredArray(size, count, &Record) : reg.AllocArray(size, count);
            live.push_back({reinterpret_cast<uintptr_t>(p), count, size, destructor});
            bytes += static_cast<size_t>(size) * count;
            if (rng() % 3 == 0) {
                const size_t k = rng() % live.size();
                reg.FreeBlock(reinterpret_cast<void*>(live[k].block));
                bytes -= static_cast<size_t>(live[k].size) * live[k].count;
                live.erase(live.begin() + static_cast<long>(k));
            }
        }
        ASSERT_EQ(reg.Size(), live.size());
        ASSERT_EQ(reg.TotalBytes(), bytes);
        std::vector<uintptr_t> expected;
        for (const Live& b : live) {
            const ALLOC_RECORD* rec = reg.Find(reinterpret_cast<void*>(b.block));
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(rec->block), b.block);
            EXPECT_EQ(rec->count, b.count);
            EXPECT_EQ(rec->elemSize, b.size);
            EXPECT_EQ(rec->destructor != nullptr, b.destructor);
            if (b.destructor)
                for (int e = 0; e < b.count; ++e) expected.push_back(b.block + static_cast<uintptr_t>(e) * b.size);
        }
        g_destroyed.clear();  // the FreeBlock calls above destroyed their own elements
        reg.FreeAllArrays();
        EXPECT_TRUE(std::is_sorted(g_destroyed.begin(), g_destroyed.end()));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(g_destroyed, expected);
        EXPECT_TRUE(reg.Empty());
        EXPECT_EQ(reg.TotalBytes(), 0u);
    }
}

// Only the start of a registered block is registered: an address inside a block, inside a
// slab page, or a slot freed again is not.
TEST(RuntimeRegistrySlab, OnlyBlockStartsAreFound) {
    CAllocRegistry reg;
    char* a = static_cast<char*>(reg.AllocBlock(48, &Record));
    char* b = static_cast<char*>(reg.AllocBlock(48, &Record));
    EXPECT_TRUE(reg.IsRegistered(a));
    EXPECT_TRUE(reg.IsRegistered(b));
    EXPECT_FALSE(reg.IsRegistered(a + 8));
    EXPECT_FALSE(reg.IsRegistered(b - 8));
    g_destroyed.clear();
    reg.FreeBlock(a);
    EXPECT_EQ(g_destroyed, std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(a)});
    EXPECT_FALSE(reg.IsRegistered(a));
    reg.FreeBlock(a);  // no longer registered: ignored, no second destruction
    EXPECT_EQ(g_destroyed.size(), 1u);
    EXPECT_FALSE(reg.DetachBlock(b));
    EXPECT_TRUE(reg.IsRegistered(b));
}

// Freed slots are used again, so that freeing a run's objects and making the next run's
// ones does not grow the registry's memory.
TEST(RuntimeRegistrySlab, FreedSlotsServeLaterBlocks) {
    CAllocRegistry reg;
    std::set<void*> first;
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(reg.AllocBlock(40, &Record));
    first.insert(blocks.begin(), blocks.end());
    for (int cycle = 0; cycle < 50; ++cycle) {
        for (void* p : blocks) reg.FreeBlock(p);
        blocks.clear();
        for (int i = 0; i < 100; ++i) blocks.push_back(reg.AllocBlock(36 + i % 5, &Record));
        // Under AddressSanitizer every block is a malloc block of its own.
#if !defined(__SANITIZE_ADDRESS__)
        for (void* p : blocks) EXPECT_EQ(first.count(p), 1u) << "cycle " << cycle << " took a new slot";
#endif
    }
    EXPECT_EQ(reg.Size(), 100u);
    reg.FreeAllArrays();
}

// A byte limit turns an allocation that would pass it into std::bad_alloc and registers
// nothing; every kind of allocation is bounded.
TEST(RuntimeRegistrySlab, ByteLimitFailsLikeMemoryRunningOut) {
    CAllocRegistry reg;
    reg.SetByteLimit(1000);
    reg.AllocArray(8, 100);
    reg.AllocBlock(100, &Record);
    EXPECT_EQ(reg.TotalBytes(), 900u);
    EXPECT_THROW(reg.AllocArray(1, 101), std::bad_alloc);
    EXPECT_THROW(reg.AllocBlock(101, &Record), std::bad_alloc);
    EXPECT_THROW(reg.AllocRegisteredArray(51, 2, &Record), std::bad_alloc);
    EXPECT_THROW(reg.AllocArrayForOverwrite(101, 1), std::bad_alloc);
    EXPECT_EQ(reg.Size(), 2u);
    EXPECT_NE(reg.AllocBlock(100, &Record), nullptr);  // exactly at the limit
    reg.SetByteLimit(0);
    EXPECT_NE(reg.AllocArray(1, 5000), nullptr);
}

// A small plain block detached from the registry is its caller's, also after the registry
// has freed everything else: its memory is never handed out again, and giving the blocks back
// (on any thread) frees them.
TEST(RuntimeRegistrySlab, DetachedSmallBlocksOutliveTheRegistry) {
    char* a = nullptr;
    char* b = nullptr;
    {
        CAllocRegistry reg;
        a = static_cast<char*>(reg.AllocArray(1, 24));
        b = static_cast<char*>(reg.AllocArray(1, 24));
        char* kept = static_cast<char*>(reg.AllocArray(1, 24));
        for (int i = 0; i < 24; ++i) EXPECT_EQ(a[i], 0);
        ASSERT_TRUE(reg.DetachBlock(a));
        ASSERT_TRUE(reg.DetachBlock(b));
        EXPECT_FALSE(reg.DetachBlock(a));
        EXPECT_TRUE(reg.IsRegistered(kept));
        EXPECT_EQ(reg.Size(), 1u);
        EXPECT_EQ(reg.TotalBytes(), 24u);
        std::set<char*> later;
        for (int i = 0; i < 200; ++i) later.insert(static_cast<char*>(reg.AllocArray(1, 24)));
        EXPECT_EQ(later.count(a), 0u);
        EXPECT_EQ(later.count(b), 0u);
    }
    std::memset(a, 0xAB, 24);
    std::memset(b, 0xCD, 24);
    {
        // Fresh blocks of the same size must not land on the detached ones.
        CAllocRegistry other;
        for (int i = 0; i < 500; ++i) std::memset(other.AllocArray(1, 24), 0x11, 24);
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(static_cast<unsigned char>(a[i]), 0xABu);
            EXPECT_EQ(static_cast<unsigned char>(b[i]), 0xCDu);
        }
    }
    std::thread([a] { CAllocRegistry::ReleaseDetached(a); }).join();
    for (int i = 0; i < 24; ++i) EXPECT_EQ(static_cast<unsigned char>(b[i]), 0xCDu);
    CAllocRegistry::ReleaseDetached(b);
}

}  // namespace
