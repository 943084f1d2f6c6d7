#include "engine/HostTableCache.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "FormulaCore.h"
#include "HostTables.h"
#include "engine/ProcessState.h"
#include "runtime/CompileLock.h"

namespace {

// The element count of the host's map, for the trace line. The block table's handle is a
// word holding the map's address; the underlying table's handle is the map itself.
int32_t TableSize(int request, const void* table) {
  size_t size = 0;
  if (request == REQ_BLOCK_TABLE) {
    const BLOCK_TABLE_MAP* map = nullptr;
    std::memcpy(&map, table, sizeof(map));
    if (map != nullptr) size = map->size();
  } else {
    size = static_cast<const UNDERLYING_TABLE_MAP*>(table)->size();
  }
  return size > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(size);
}

void* FetchTable(HostRequest& host, int request, std::atomic<void*>& slot, const char* traceName) {
  if (slot.load(std::memory_order_acquire) == nullptr) {
    void* table = host.Ask(request, 0);
    if (table != nullptr) {
      CompileLockGuard guard(CompileLock());
      try {
        AppendHostDataCache(HOST_DATA_CACHE_ENTRY{static_cast<uint32_t>(request), host.GetData(),
                                                  host.FreeData(), table});
      } catch (...) {
        host.Release(table, request);  // not kept: give it back rather than lose it
        throw;
      }
      std::printf("%s size:%d\n", traceName, TableSize(request, table));
      std::fflush(stdout);
      // The later of two racing fetches wins; both are kept and handed back by FORMULA_Uninit.
      slot.store(table, std::memory_order_release);
    }
  }
  return slot.load(std::memory_order_acquire);
}

}  // namespace

void* FetchBlockTable(HostRequest& host) {
  return FetchTable(host, REQ_BLOCK_TABLE, g_hmStkBkData, "g_hmStkBkData");
}

void* FetchUnderlyingTable(HostRequest& host) {
  return FetchTable(host, REQ_UNDERLYING_TABLE, g_hmFinFutureTargetData, "g_hmFinFutureTargetData");
}
