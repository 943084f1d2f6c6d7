// Library lifecycle: FORMULA_Init2, FORMULA_Init and FORMULA_Uninit.
#include <cstring>
#include <string>
#include <vector>

#include "FormulaStore.h"
#include "engine/ProcessState.h"
#include "runtime/Clock.h"
#include "runtime/CompileLock.h"
#include "runtime/Random.h"
#include "runtime/TextCodec.h"
#include "store/FormulaList.h"
#include "store/StoreConnection.h"
#include "store/StoredFormulaFinder.h"
#include "store/StoreGuard.h"

int FORMULA_Init2(const char16_t* path, int length) {
  return GuardStoreCall(0, nullptr, 0, [&]() -> int {
    if (path == nullptr || length < 1) return 0;
    size_t units = 0;
    while (units < static_cast<size_t>(length) && path[units] != u'\0') ++units;
    // True when the scan stopped at a terminator within length. For "a.db", a length of 5
    // including the terminator returns 5, while a length of 4 returns 4.
    const bool countsTerminator = units < static_cast<size_t>(length);
    const std::string utf8 = WideToUtf8(std::u16string_view(path, units));
    // The path and its terminator must fit; a path that does not keeps the previous one.
    if (utf8.size() + 1 > kDbPathSize) return 0;
    // Clearing the whole buffer removes the rest of a longer earlier path and supplies the
    // terminator, for which the size check above left room.
    std::memset(g_szDbPath, 0, kDbPathSize);
    std::memcpy(g_szDbPath, utf8.data(), utf8.size());
    return static_cast<int>(utf8.size() + (countsTerminator ? 1 : 0));
  });
}

void FORMULA_Init() {
  GuardStoreVoid(nullptr, 0, [&] {
    SeedRandom(GetTickCount32());
    NextRandom();
    CompileLock();
    InstallStoredFormulaFinder();
    // A path already stored by FORMULA_Init2 is kept; the default fills only an empty one.
    if (g_szDbPath[0] == '\0') SetDefaultDbPath();
    FORMULA_SetVersion(FORMULA_DB_GetDBVersion());
  });
}

void FORMULA_Uninit() {
  GuardStoreVoid(nullptr, 0, [&] {
    ReleaseGlobalFormulaList();
    {
      // Engines created afterwards fetch the tables again.
      CompileLockGuard guard(CompileLock());
      // The slots are emptied before the buffers go back to the host, so a later fetch doesn't
      // find a pointer to a released table.
      g_hmStkBkData.store(nullptr);
      g_hmFinFutureTargetData.store(nullptr);
    }
    const std::vector<HOST_DATA_CACHE_ENTRY> kept = TakeHostDataCache();
    // The list was taken out first and the lock's scope has ended, so the host's callbacks run
    // without this guard held.
    for (const HOST_DATA_CACHE_ENTRY& entry : kept) {
      if (entry.freeData != nullptr) entry.freeData(entry.data, static_cast<int>(entry.request));
    }
  });
}
