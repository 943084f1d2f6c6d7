// The per-thread cache of freed registry blocks: reused blocks keep every promise of the
// registry (zeros from AllocArray, distinct addresses, destructors, detach), and the cache
// stays within its bounds. Under AddressSanitizer the cache is off; the checks of contents
// and addresses hold there too, the reuse checks are skipped.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "VQHelper.h"
#include "runtime/VQHelperBlockCache.h"

using VQHELPER::BlockCacheClass;
using VQHELPER::BlockCacheEnabled;
using VQHELPER::CAllocRegistry;
using VQHELPER::CVQHelper;
using VQHELPER::GetBlockCacheUsage;
using VQHELPER::kBlockCacheMaxBlockBytes;
using VQHELPER::kBlockCacheMaxBlocks;
using VQHELPER::kBlockCacheMaxBytes;
using VQHELPER::kBlockCacheMinBytes;
using VQHELPER::TrimBlockCache;

namespace {

constexpr int kBars = 10000;  // 80,000-byte series: a cached size

class BlockCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { TrimBlockCache(); }
  void TearDown() override { TrimBlockCache(); }
};

bool AllBytesZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

// A block of `count` doubles, filled with garbage and freed: the next one of its class
// comes back dirty.
void* FreeDirtyBlock(int count) {
  CAllocRegistry r;
  void* p = r.AllocArray(8, count);
  std::memset(p, 0xA5, static_cast<size_t>(count) * 8);
  r.FreeBlock(p);
  return p;
}

TEST_F(BlockCacheTest, SizeClassesCoverTheRequestWithLittleWaste) {
  if (!BlockCacheEnabled()) GTEST_SKIP() << "cache off in this build";
  EXPECT_EQ(BlockCacheClass(kBlockCacheMinBytes - 1), 0u);
  EXPECT_EQ(BlockCacheClass(kBlockCacheMaxBlockBytes + 1), 0u);
  EXPECT_EQ(BlockCacheClass(kBlockCacheMaxBlockBytes), kBlockCacheMaxBlockBytes);
  size_t previous = 0;
  for (size_t bytes = kBlockCacheMinBytes; bytes <= kBlockCacheMaxBlockBytes; bytes = bytes * 9 / 8 + 1) {
    const size_t c = BlockCacheClass(bytes);
    EXPECT_GE(c, bytes);
    EXPECT_LE(c, bytes + bytes / 4) << bytes;
    EXPECT_GE(c, previous);
    EXPECT_EQ(BlockCacheClass(c), c) << "a class is its own class";
    previous = c;
  }
}

TEST_F(BlockCacheTest, ReusedArrayIsZeroFilledOverTheWholeRequest) {
  void* dirty = FreeDirtyBlock(kBars);
  CAllocRegistry r;
  // Same size, then a smaller request of the same class, then a larger one.
  for (int count : {kBars, kBars - 900, kBars + 200}) {
    void* p = r.AllocArray(8, count);
    if (BlockCacheEnabled() && count == kBars) {
      EXPECT_EQ(p, dirty) << "the freed block is reused";
    }
    EXPECT_TRUE(AllBytesZero(p, static_cast<size_t>(count) * 8)) << count;
    const VQHELPER::ALLOC_RECORD* rec = r.Find(p);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->count, count);
    EXPECT_EQ(rec->elemSize, 8);
    std::memset(p, 0x5A, static_cast<size_t>(count) * 8);
    r.FreeBlock(p);
  }
}

TEST_F(BlockCacheTest, CreateDoubleArrayFillsADirtyBlockCompletely) {
  struct Case {
    double value;
    bool zero;
    double expected;
  };
  const Case cases[] = {{DBL_MAX, false, DBL_MAX}, {-2.5, false, -2.5}, {7.0, true, 0.0}};
  for (const Case& c : cases) {
    FreeDirtyBlock(kBars);
    CVQHelper h;
    double* a = h.CreateDoubleArray(c.value, kBars, c.zero);
    for (int i = 0; i < kBars; ++i) ASSERT_EQ(a[i], c.expected) << i;
  }
  FreeDirtyBlock(kBars);
  CVQHelper h;
  h.SetBarCount(kBars);
  double* a = h.CreateDoubleArray(DBL_MAX);
  for (int i = 0; i < kBars; ++i) ASSERT_EQ(a[i], DBL_MAX) << i;
  EXPECT_EQ(h.Registry().Find(a)->count, kBars);
  EXPECT_EQ(h.Registry().Find(a)->destructor, nullptr);
}

TEST_F(BlockCacheTest, LiveBlocksStayDistinctWhileFreedOnesAreReused) {
  CAllocRegistry r;
  std::vector<void*> live;
  for (int i = 0; i < 40; ++i) live.push_back(r.AllocArray(8, kBars));
  // Free every other block, then allocate as many again, twice over.
  for (int round = 0; round < 2; ++round) {
    for (size_t i = round; i < live.size(); i += 2) r.FreeBlock(live[i]);
    for (size_t i = round; i < live.size(); i += 2) live[i] = r.AllocBlock(8 * kBars, nullptr);
    std::set<void*> distinct(live.begin(), live.end());
    EXPECT_EQ(distinct.size(), live.size());
    EXPECT_EQ(r.Size(), live.size());
    for (void* p : live) EXPECT_TRUE(r.IsRegistered(p));
  }
  // Each block is writable over its whole request without touching another.
  for (size_t i = 0; i < live.size(); ++i) std::memset(live[i], static_cast<int>(i), 8 * kBars);
  for (size_t i = 0; i < live.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char*>(live[i])[8 * kBars - 1], static_cast<unsigned char>(i));
}

TEST_F(BlockCacheTest, CacheStaysWithinItsBlockAndByteBounds) {
  {
    CAllocRegistry r;
    for (size_t i = 0; i < kBlockCacheMaxBlocks + 40; ++i) r.AllocArray(8, kBars);
  }
  VQHELPER::BlockCacheUsage u = GetBlockCacheUsage();
  EXPECT_LE(u.blocks, kBlockCacheMaxBlocks);
  if (BlockCacheEnabled()) {
    EXPECT_EQ(u.blocks, kBlockCacheMaxBlocks);
  }
  EXPECT_EQ(u.bytes, u.blocks * BlockCacheClass(8 * kBars));

  // Large blocks: twenty of 3.5 MB cannot all stay under the byte bound; the newest are
  // kept, the small ones given back first.
  const int large = 437500;
  const size_t largeClass = BlockCacheClass(8 * large);
  {
    CAllocRegistry r;
    for (int i = 0; i < 20; ++i) r.AllocArray(8, large);
  }
  u = GetBlockCacheUsage();
  EXPECT_LE(u.bytes, kBlockCacheMaxBytes);
  EXPECT_LE(u.blocks, kBlockCacheMaxBlocks);
  if (BlockCacheEnabled()) {
    EXPECT_EQ(u.blocks, kBlockCacheMaxBytes / largeClass);
    EXPECT_EQ(u.bytes, u.blocks * largeClass);
  }

  // A block above the size bound is never cached.
  const VQHELPER::BlockCacheUsage before = GetBlockCacheUsage();
  {
    CAllocRegistry r;
    r.AllocArray(1, static_cast<int>(kBlockCacheMaxBlockBytes + 1));
  }
  u = GetBlockCacheUsage();
  EXPECT_EQ(u.blocks, before.blocks);
  EXPECT_EQ(u.bytes, before.bytes);

  TrimBlockCache();
  u = GetBlockCacheUsage();
  EXPECT_EQ(u.blocks, 0u);
  EXPECT_EQ(u.bytes, 0u);
}

int g_destroyed = 0;
void CountDestroyed(void*) { ++g_destroyed; }

TEST_F(BlockCacheTest, OnlyPlainFreedBlocksEnterTheCache) {
  CAllocRegistry r;
  // A block with a destructor: destroyed once per element, then freed, not cached.
  g_destroyed = 0;
  void* withDtor = r.AllocRegisteredArray(8, kBars, &CountDestroyed);
  r.FreeBlock(withDtor);
  EXPECT_EQ(g_destroyed, kBars);
  EXPECT_EQ(GetBlockCacheUsage().blocks, 0u);

  // A detached block leaves the registry and is the caller's: free() accepts it, even one
  // that came out of the cache, and it never comes back into the cache.
  FreeDirtyBlock(kBars);
  void* p = r.AllocArray(8, kBars);
  EXPECT_EQ(GetBlockCacheUsage().blocks, 0u);
  ASSERT_TRUE(r.DetachBlock(p));
  EXPECT_FALSE(r.IsRegistered(p));
  r.FreeAllArrays();
  EXPECT_EQ(GetBlockCacheUsage().blocks, 0u);
  std::memset(p, 1, 8 * kBars);
  CAllocRegistry::ReleaseDetached(p);

  // FreeAllArrays hands every plain block to the cache once.
  for (int i = 0; i < 3; ++i) r.AllocArray(8, kBars);
  r.FreeAllArrays();
  EXPECT_EQ(GetBlockCacheUsage().blocks, BlockCacheEnabled() ? 3u : 0u);
}

TEST_F(BlockCacheTest, EachThreadHasItsOwnCache) {
  CAllocRegistry shared;
  void* fromMain = shared.AllocArray(8, kBars);
  VQHELPER::BlockCacheUsage inThread{};
  void* reusedInThread = nullptr;
  std::thread t([&] {
    // Freed here, the main thread's block lands in this thread's cache.
    shared.FreeBlock(fromMain);
    inThread = GetBlockCacheUsage();
    CAllocRegistry r;
    reusedInThread = r.AllocArray(8, kBars);
    EXPECT_TRUE(AllBytesZero(reusedInThread, 8 * kBars));
    // Blocks left in the cache at thread exit are freed with it (the leak checker of the
    // sanitizer build would see them otherwise, were the cache on there).
    for (int i = 0; i < 4; ++i) r.AllocArray(8, kBars);
  });
  t.join();
  EXPECT_EQ(inThread.blocks, BlockCacheEnabled() ? 1u : 0u);
  if (BlockCacheEnabled()) {
    EXPECT_EQ(reusedInThread, fromMain);
  }
  EXPECT_EQ(GetBlockCacheUsage().blocks, 0u) << "nothing of the other thread's in this one";

  // Several threads running engines side by side.
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([w] {
      for (int run = 0; run < 20; ++run) {
        CVQHelper h;
        h.SetBarCount(kBars + w);
        double* a = h.CreateDoubleArray(static_cast<double>(run));
        double* z = static_cast<double*>(h.AllocArray(8, kBars + w));
        for (int i = 0; i < kBars + w; ++i) {
          ASSERT_EQ(a[i], static_cast<double>(run));
          ASSERT_EQ(z[i], 0.0);
        }
        std::memset(z, 0xFF, 8 * static_cast<size_t>(kBars + w));
      }
      EXPECT_LE(GetBlockCacheUsage().blocks, kBlockCacheMaxBlocks);
    });
  for (auto& w : workers) w.join();
}

}  // namespace
