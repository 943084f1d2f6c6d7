/*
 * Holds the process-wide state: a path buffer, a version number, two shared table pointers and the
 * host data list, whose functions here all take the compile lock.
 */
#include "engine/ProcessState.h"

#include "runtime/CompileLock.h"

char g_szDbPath[kDbPathSize] = {};
std::atomic<int> g_nDbVersion{0};
std::vector<HOST_DATA_CACHE_ENTRY> g_vecHostDataCache;
std::atomic<void*> g_hmStkBkData{nullptr};
std::atomic<void*> g_hmFinFutureTargetData{nullptr};

int FORMULA_GetVersion() { return g_nDbVersion.load(std::memory_order_relaxed); }

void FORMULA_SetVersion(int version) { g_nDbVersion.store(version, std::memory_order_relaxed); }

void AppendHostDataCache(const HOST_DATA_CACHE_ENTRY& entry) {
  CompileLockGuard guard(CompileLock());
  g_vecHostDataCache.push_back(entry);
}

std::vector<HOST_DATA_CACHE_ENTRY> TakeHostDataCache() {
  CompileLockGuard guard(CompileLock());
  std::vector<HOST_DATA_CACHE_ENTRY> taken;
  // Swapping under the lock empties the shared list in the same step, so no entry is taken twice
  // or lost between copying and clearing.
  taken.swap(g_vecHostDataCache);
  return taken;
}

size_t HostDataCacheSize() {
  CompileLockGuard guard(CompileLock());
  return g_vecHostDataCache.size();
}
