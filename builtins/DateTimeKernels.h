// Date and time kernels over plain arrays.
//
// Date numbers are (year - 1900) * 10000 + month * 100 + day (2024-03-05 is 1240305); times of
// day are hour * 10000 + minute * 100 + second. An argument value is read as a 32-bit count
// (TruncToInt32: the null value and anything outside the int32 range become INT32_MIN).
// Every kernel writes only the bars it can compute; callers pre-fill `out` with the null value.
// Results are computed in 64 bits, so a large but valid count (2e9 days or seconds) gives its
// exact value instead of a wrapped one.
#pragma once

#include <cstdint>

#include "KLineData.h"

namespace lumo::kernels {

// Per bar from the bars' date-times.
void BarDateNumbers(const KLINE_ITEM* bars, int count, double* out);  // DATE
void BarTimesOfDay(const KLINE_ITEM* bars, int count, double* out);   // TIME hhmmss
void BarYears(const KLINE_ITEM* bars, int count, double* out);        // full year
void BarMonths(const KLINE_ITEM* bars, int count, double* out);
void BarDays(const KLINE_ITEM* bars, int count, double* out);
void BarHours(const KLINE_ITEM* bars, int count, double* out);
void BarMinutes(const KLINE_ITEM* bars, int count, double* out);
// 0 Sunday .. 6 Saturday of each bar's local date-time; -1 for a date-time the calendar
// conversion cannot take (before the epoch or after 3000-12-31).
void BarWeekdays(const KLINE_ITEM* bars, int count, double* out);

// One value, used by the series kernels below; the null value where the result is null.
double DateToDay1970(double date);   // 700101 -> 1 (1970-01-01 counts as 1)
double Day1970ToDate(double days);   // 0 -> 700101
double DateToDay1990(double date);   // 901219 -> 0
double Day1990ToDate(double days);   // 0 -> 901219
double TimeToSeconds(double time);   // 93000 -> 34200
double SecondsToTime(double seconds);  // 34200 -> 93000; hours are not limited to 23

// DATETOD1970, DATETODAY, TIMETOSEC: bar by bar.
void DatesToDay1970(const double* x, int count, double* out);
void DatesToDay1990(const double* x, int count, double* out);
void TimesToSeconds(const double* x, int count, double* out);

// D1970TODATE, DAYTODATE, SECTOTIME: the first non-null bar of x is converted and the result
// goes on every bar (nothing is written when x has no non-null bar).
void Day1970ToDateAll(const double* x, int count, double* out);
void Day1990ToDateAll(const double* x, int count, double* out);
void SecondsToTimeAll(const double* x, int count, double* out);

// TFILT: out[i] = x[i] on bars whose date number lies in [d1, d2] and whose hhmm lies in
// [t1, t2] (bounds truncated per bar; a null bound counts as INT32_MIN).
void TimeFilter(const double* x, const double* d1, const double* t1, const double* d2,
                const double* t2, const KLINE_ITEM* bars, int count, double* out);

// The PERIOD and DATATYPE numbers of a period code; -1 for a code without one.
int PeriodNumber(int period);
int DataTypeNumber(int period);

}  // namespace lumo::kernels
