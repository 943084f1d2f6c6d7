// Process-wide state of the library, shared by the engine, the compiler and the store.
// All of it is zero (null, empty) when the library is loaded. The compile lock is
// CompileLock() (runtime/CompileLock.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "CoreState.h"

// Size of the formula database path buffer.
constexpr size_t kDbPathSize = 1305;

// The formula database path, zero-terminated UTF-8. Written during start-up (or by the
// path function of the store) before a second thread uses the library.
extern char g_szDbPath[kDbPathSize];

// The version number of the formula store.
extern std::atomic<int> g_nDbVersion;

// Host buffers kept for the rest of the process, in arrival order. Change it only through
// the functions below, which serialise access under the compile lock.
extern std::vector<HOST_DATA_CACHE_ENTRY> g_vecHostDataCache;

// The cached block table (request 512) and underlying table (request 2048); null until
// fetched. Atomic: tested without the lock, stored under it.
extern std::atomic<void*> g_hmStkBkData;
extern std::atomic<void*> g_hmFinFutureTargetData;

// Appends one kept buffer (under the compile lock). May throw std::bad_alloc.
void AppendHostDataCache(const HOST_DATA_CACHE_ENTRY& entry);

// Removes and returns every kept buffer in arrival order (under the compile lock); the
// caller hands each back through its freeData.
std::vector<HOST_DATA_CACHE_ENTRY> TakeHostDataCache();

// Number of kept buffers (under the compile lock).
size_t HostDataCacheSize();
