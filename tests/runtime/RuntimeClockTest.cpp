/*
 * Tests time and random sources that hold state between calls. Clock and tick readings come from a
 * replaceable function, so a test that installs a fixed one passes null afterwards to bring the
 * system source back; random numbers follow a seed kept per thread.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>

#include "runtime/Clock.h"
#include "runtime/Random.h"

namespace {

LocalClock FixedClock() { return LocalClock{2027, 3, 9, 7, 5, 4, 321, 2}; }

TEST(RuntimeClock, ReplaceableSource) {
  SetClockSourceForTesting(&FixedClock);
  // 2027*10000 + 3*100 + 9; the time packs alike, so hour 7 gives 70504 without a leading zero.
  EXPECT_EQ(GetLocalDateInt(), 20270309);
  EXPECT_EQ(GetLocalTimeInt(), 70504);
  EXPECT_EQ(ReadLocalClock().millisecond, 321);
  SetClockSourceForTesting(nullptr);
}

TEST(RuntimeClock, SystemClockFollowsTimeZone) {
  // The suite runs with TZ=Asia/Shanghai; compare with the C library's own reading.
  SetClockSourceForTesting(nullptr);
  std::time_t before = std::time(nullptr);
  LocalClock c = ReadLocalClock();
  std::time_t after = std::time(nullptr);
  std::tm t{};
  localtime_r(&before, &t);
  // Equal seconds before and after place the reading in that same second; otherwise its fields
  // could belong to either one.
  if (before == after) {
    EXPECT_EQ(c.year, t.tm_year + 1900);
    EXPECT_EQ(c.month, t.tm_mon + 1);
    EXPECT_EQ(c.day, t.tm_mday);
    EXPECT_EQ(c.hour, t.tm_hour);
    EXPECT_EQ(c.minute, t.tm_min);
    EXPECT_EQ(c.second, t.tm_sec);
    EXPECT_EQ(c.weekday, t.tm_wday);
  }
  EXPECT_GE(c.millisecond, 0);
  EXPECT_LE(c.millisecond, 999);
}

uint32_t FixedTicks() { return 0xFFFFFFF0u; }

TEST(RuntimeClock, TickCount) {
  uint32_t a = GetTickCount32();
  uint32_t b = GetTickCount32();
  // Unsigned subtraction survives a counter wrap: from 0xFFFFFFF0 to 0x10 gives 32.
  EXPECT_LE(static_cast<uint32_t>(b - a), 1000u);
  SetTickSourceForTesting(&FixedTicks);
  EXPECT_EQ(GetTickCount32(), 0xFFFFFFF0u);
  SetTickSourceForTesting(nullptr);
}

TEST(RuntimeRandom, ClassicSequence) {
  // The first values of the classic generator for seed 1.
  SeedRandom(1);
  const int want[] = {41, 18467, 6334, 26500, 19169};
  for (int w : want) EXPECT_EQ(NextRandom(), w);
  SeedRandom(1);
  EXPECT_EQ(NextRandom(), 41);
}

TEST(RuntimeRandom, StatePerThread) {
  SeedRandom(12345);
  int first = NextRandom();
  SeedRandom(12345);
  int otherThreadFirst = -1;
  std::thread t([&] {
    // A new thread starts from seed 1, whatever this thread did.
    otherThreadFirst = NextRandom();
  });
  t.join();
  EXPECT_EQ(otherThreadFirst, 41);
  // Still the first value for 12345, so the other thread's draw did not advance this thread's
  // state.
  EXPECT_EQ(NextRandom(), first);
  for (int i = 0; i < 1000; ++i) {
    int r = NextRandom();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

}  // namespace
