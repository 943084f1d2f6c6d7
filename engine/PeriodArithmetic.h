// Bar-time arithmetic in the machine's local time zone: ordering to the minute, conversions
// between KLINE_TIME and calendar time (seconds since 1970-01-01 00:00:00 UTC), shifting by
// minutes, the bar length of a period code and the window of date-times one bar of a period
// covers.
#pragma once

#include <cstdint>

#include "KLineData.h"

// a is earlier than b comparing year, month, day, hour and minute; seconds are not compared,
// so two times within one minute are equivalent.
bool CompareKLineTime(const KLINE_TIME* a, const KLINE_TIME* b);

// The bar time as local wall-clock time (daylight saving applied where the zone has it); -1 when
// it cannot be represented.
int64_t PackedDateTimeToTime(KLINE_TIME t);
// The same from the two 32-bit words of a time passed by value: dateWord holds the year in
// bits 0-15, the month in bits 16-23 and the day in bits 24-31; timeWord the hour in bits 0-7,
// the minute in bits 8-15 and the second in bits 16-23.
int64_t PackedDateTimeToTime(uint32_t dateWord, uint32_t timeWord);
int64_t KTimeToTime(const KLINE_TIME* t);
void TimeToKTime(KLINE_TIME* out, int64_t t);

void KTimeSubMinutes(const KLINE_TIME* in, KLINE_TIME* out, int minutes);
void KTimeAddMinutes(const KLINE_TIME* in, KLINE_TIME* out, int minutes);

// Bar length of a period code in minutes (1, 3, 5, 15, 30, 60, 120 for codes 1-7, 1 for 16,
// 0 for every other code).
int PeriodMinutes(int period);

// The first and last date-time (both inclusive) of the bar of `period` that holds t.
void GetPeriodWindow(int period, const KLINE_TIME* t, KLINE_TIME* start, KLINE_TIME* end);
