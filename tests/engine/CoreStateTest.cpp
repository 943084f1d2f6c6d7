/*
 * Checks the process-wide state: the version number, the path buffer, the cache of host data and
 * the callback types. The state outlives a single test, so the cache tests empty the cache before
 * they start and the version test puts the old number back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "tests/support/EngineLineRunner.h"
#include "CoreState.h"
#include "engine/ProcessState.h"

namespace {

TEST(CoreState, VersionAccessorsRoundTrip) {
  const int before = FORMULA_GetVersion();
  FORMULA_SetVersion(13);
  EXPECT_EQ(FORMULA_GetVersion(), 13);
  EXPECT_EQ(g_nDbVersion.load(), 13);
  FORMULA_SetVersion(-1);
  EXPECT_EQ(FORMULA_GetVersion(), -1);
  FORMULA_SetVersion(before);
}

TEST(CoreState, DbPathBufferSize) {
  EXPECT_EQ(sizeof g_szDbPath, 1305u);
}

int g_freed[8];
int g_freedCount = 0;
// Notes the order of the calls in g_freed, which has room for eight.
void RecordFree(void* data, int request) {
  g_freed[g_freedCount++] = request;
  (void)data;
}

TEST(CoreState, HostDataCacheKeepsArrivalOrder) {
  TakeHostDataCache();
  int a = 1, b = 2;
  AppendHostDataCache({512, nullptr, &RecordFree, &a});
  AppendHostDataCache({2048, nullptr, &RecordFree, &b});
  EXPECT_EQ(HostDataCacheSize(), 2u);
  g_freedCount = 0;
  // Taking the cache hands over its entries and leaves it empty; the caller then runs each entry's
  // free function.
  for (const HOST_DATA_CACHE_ENTRY& e : TakeHostDataCache()) e.freeData(e.data, static_cast<int>(e.request));
  ASSERT_EQ(g_freedCount, 2);
  EXPECT_EQ(g_freed[0], 512);
  EXPECT_EQ(g_freed[1], 2048);
  EXPECT_EQ(HostDataCacheSize(), 0u);
}

TEST(CoreState, ConcurrentAppendsAreAllKept) {
  TakeHostDataCache();
  std::thread t1([] {
    for (int i = 0; i < 500; ++i) AppendHostDataCache({512, nullptr, nullptr, nullptr});
  });
  std::thread t2([] {
    for (int i = 0; i < 500; ++i) AppendHostDataCache({2048, nullptr, nullptr, nullptr});
  });
  t1.join();
  t2.join();
  // Both threads append 500 entries, so a lost append would show as fewer than 1000.
  EXPECT_EQ(TakeHostDataCache().size(), 1000u);
}

using enginetest::NoData;

TEST(CoreState, CallbackTypesTakeTheProtocolArguments) {
  // Compiles only if NoData has exactly the callback's signature.
  GetDataCallback get = &NoData;
  int count = 5;
  EXPECT_EQ(get(1, 9, 1, "600000", KLINE_TIME{}, KLINE_TIME{}, &count, nullptr, nullptr), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(g_hmStkBkData.load(), nullptr);
  EXPECT_EQ(g_hmFinFutureTargetData.load(), nullptr);
}

}  // namespace
