// A per-thread cache of freed registry blocks, so that an engine created after another one
// reuses the other's series memory instead of faulting fresh pages in.
//
// Only blocks between kBlockCacheMinBytes and kBlockCacheMaxBlockBytes take part. Their sizes are
// rounded up to a size class (four classes per power of two) when they are allocated, so a
// cached block serves any later request of the same class. Each thread keeps at most
// kBlockCacheMaxBlocks blocks and kBlockCacheMaxBytes bytes; a full cache gives its oldest
// blocks back to free(). A thread's blocks are freed when the thread ends.
//
// Every cached block is an ordinary malloc block: whoever ends up owning one may free() it.
// In AddressSanitizer builds the cache is off (no size is cacheable), so every freed block
// goes straight to free() and a use after free is still caught.
#pragma once

#include <cstddef>

namespace VQHELPER {

// Measured with bench/EngineBench.cpp: below 16 KiB (series of < 2,048 bars) glibc already
// reuses blocks without faults and caching gains nothing. Blocks above 4 MiB (series of
// more than 524,288 bars, whose engines hold ~170 MB) are left to glibc, whose own reuse
// of large blocks a partial cache only disturbed (1,000,000-bar MACD cycles got slower).
// 64 MiB holds the sixteen-odd series of one engine up to that size; the block count
// holds three 10,000-bar engines of ~20 cached blocks each.
inline constexpr size_t kBlockCacheMinBytes = size_t(16) << 10;
inline constexpr size_t kBlockCacheMaxBlockBytes = size_t(4) << 20;
inline constexpr size_t kBlockCacheMaxBytes = size_t(64) << 20;
inline constexpr size_t kBlockCacheMaxBlocks = 64;

// True when this build caches blocks at all (false under AddressSanitizer).
bool BlockCacheEnabled();

// The size class of a request of `bytes`: the size to allocate and the cache key. 0 when
// blocks of that size are not cached (too small, too large, or the cache is off).
size_t BlockCacheClass(size_t bytes);

// A cached block of class `classBytes` taken out of this thread's cache, or null.
// Its contents are whatever its last owner left.
void* TakeCachedBlock(size_t classBytes);

// Hands a block of class `classBytes` (allocated with at least that many bytes) to this
// thread's cache, or frees it when the cache cannot hold it.
void ReleaseToBlockCache(void* block, size_t classBytes);

// What this thread's cache holds.
struct BlockCacheUsage {
  size_t blocks;
  size_t bytes;
};
BlockCacheUsage GetBlockCacheUsage();

// Frees every block of this thread's cache.
void TrimBlockCache();

}  // namespace VQHELPER
