/*
 * Supplies wall-clock readings and a millisecond tick count, each through an atomic function
 * pointer that gives way to the system clock while it is null. The packed date and the packed time
 * each come from a single reading, so their fields belong to one moment, but a date call followed
 * by a time call can straddle midnight.
 */
#include "runtime/Clock.h"

#include <time.h>

#include <atomic>

namespace {

LocalClock SystemClock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm parts{};
  localtime_r(&secs, &parts);
  LocalClock c{};
  c.year = parts.tm_year + 1900;
  c.month = parts.tm_mon + 1;
  c.day = parts.tm_mday;
  c.hour = parts.tm_hour;
  c.minute = parts.tm_min;
  c.second = parts.tm_sec;
  c.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  c.weekday = parts.tm_wday;
  return c;
}

uint32_t MonotonicTicks() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  // Keeps the low 32 bits, so subtract ticks unsigned to survive the wrap: 5 - 4294967290 gives
  // 11.
  return static_cast<uint32_t>(ms);
}

std::atomic<LocalClock (*)()> g_clockSource{nullptr};
std::atomic<uint32_t (*)()> g_tickSource{nullptr};

}  // namespace

LocalClock ReadLocalClock() {
  LocalClock (*fn)() = g_clockSource.load(std::memory_order_acquire);
  return fn != nullptr ? fn() : SystemClock();
}

void SetClockSourceForTesting(LocalClock (*fn)()) { g_clockSource.store(fn, std::memory_order_release); }

int GetLocalDateInt() {
  LocalClock c = ReadLocalClock();
  return (c.year * 100 + c.month) * 100 + c.day;
}

int GetLocalTimeInt() {
  LocalClock c = ReadLocalClock();
  // 09:05:07 gives 90507; there is no leading zero.
  return (c.hour * 100 + c.minute) * 100 + c.second;
}

uint32_t GetTickCount32() {
  uint32_t (*fn)() = g_tickSource.load(std::memory_order_acquire);
  return fn != nullptr ? fn() : MonotonicTicks();
}

void SetTickSourceForTesting(uint32_t (*fn)()) { g_tickSource.store(fn, std::memory_order_release); }
