// Local date and time, read through one replaceable source so tests can pin the clock.
#pragma once

#include <cstdint>

struct LocalClock {
  int year;         // full year
  int month;        // 1-12
  int day;          // 1-31
  int hour;         // 0-23
  int minute;       // 0-59
  int second;       // 0-59 (60 on a leap second)
  int millisecond;  // 0-999
  int weekday;      // 0 Sunday .. 6 Saturday
};

// The local time (localtime_r of the real-time clock), or the test source when one is set.
LocalClock ReadLocalClock();
// Replaces the clock source; null restores the system clock.
void SetClockSourceForTesting(LocalClock (*fn)());

// (year * 100 + month) * 100 + day of one clock reading.
int GetLocalDateInt();
// (hour * 100 + minute) * 100 + second of one clock reading.
int GetLocalTimeInt();

// Milliseconds of a monotonic clock, wrapping at 2^32.
uint32_t GetTickCount32();
// Replaces the tick source; null restores the monotonic clock.
void SetTickSourceForTesting(uint32_t (*fn)());
