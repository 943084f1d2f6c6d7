#include "runtime/VQHelperBlockCache.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define LUMO_BLOCK_CACHE_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMO_BLOCK_CACHE_OFF 1
#endif
#endif

namespace VQHELPER {

namespace {

struct CachedBlock {
  size_t classBytes;
  void* block;
};

// One thread's blocks, oldest first. A fixed array: keeping a block never allocates.
struct ThreadCache {
  CachedBlock entries[kBlockCacheMaxBlocks];
  size_t count = 0;
  size_t bytes = 0;

  void RemoveAt(size_t i) {
    bytes -= entries[i].classBytes;
    std::copy(entries + i + 1, entries + count, entries + i);
    --count;
  }
  void FreeAll() {
    for (size_t i = 0; i < count; ++i) std::free(entries[i].block);
    count = 0;
    bytes = 0;
  }
  ~ThreadCache();
};

// Set once this thread's cache is destroyed (thread exit): engines destroyed later by other
// thread-local or static destructors free their blocks directly. A trivial type, so it stays
// readable while the thread's objects are torn down.
thread_local bool t_cacheGone = false;

ThreadCache::~ThreadCache() {
  FreeAll();
  t_cacheGone = true;
}

ThreadCache* ThisThreadCache() {
  if (t_cacheGone) return nullptr;
  thread_local ThreadCache cache;
  return &cache;
}

}  // namespace

bool BlockCacheEnabled() {
#if defined(LUMO_BLOCK_CACHE_OFF)
  return false;
#else
  return true;
#endif
}

size_t BlockCacheClass(size_t bytes) {
  if (!BlockCacheEnabled() || bytes < kBlockCacheMinBytes || bytes > kBlockCacheMaxBlockBytes) return 0;
  const size_t step = std::bit_floor(bytes) / 4;
  const size_t classBytes = (bytes + step - 1) / step * step;
  return classBytes <= kBlockCacheMaxBlockBytes ? classBytes : 0;
}

void* TakeCachedBlock(size_t classBytes) {
  ThreadCache* cache = ThisThreadCache();
  if (cache == nullptr) return nullptr;
  // Newest first: its pages are the likeliest to be warm.
  for (size_t i = cache->count; i-- > 0;) {
    if (cache->entries[i].classBytes != classBytes) continue;
    void* block = cache->entries[i].block;
    cache->RemoveAt(i);
    return block;
  }
  return nullptr;
}

void ReleaseToBlockCache(void* block, size_t classBytes) {
  ThreadCache* cache = ThisThreadCache();
  if (cache == nullptr || classBytes == 0 || classBytes > kBlockCacheMaxBlockBytes) {
    std::free(block);
    return;
  }
  // Room for the new block: the oldest ones go, since sizes in use change over time.
  while (cache->count == kBlockCacheMaxBlocks || cache->bytes + classBytes > kBlockCacheMaxBytes) {
    std::free(cache->entries[0].block);
    cache->RemoveAt(0);
  }
  cache->entries[cache->count++] = CachedBlock{classBytes, block};
  cache->bytes += classBytes;
}

BlockCacheUsage GetBlockCacheUsage() {
  ThreadCache* cache = ThisThreadCache();
  if (cache == nullptr) return BlockCacheUsage{0, 0};
  return BlockCacheUsage{cache->count, cache->bytes};
}

void TrimBlockCache() {
  if (ThreadCache* cache = ThisThreadCache()) cache->FreeAll();
}

}  // namespace VQHELPER
