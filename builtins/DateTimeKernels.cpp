// Date and time kernels (see DateTimeKernels.h).
#include "builtins/DateTimeKernels.h"

#include <cfloat>
#include <ctime>

#include "runtime/CivilCalendar.h"
#include "runtime/Numbers.h"

namespace lumo::kernels {

namespace {

// Converts between bar date-times, packed decimal date or time numbers and plain day or second
// counts, and filters a series by date and time. The bar series share one loop that applies a
// field reader to each record. The conversions are written for single values, with array versions
// on top that either go bar by bar or spread one result over the whole series. Nothing is kept
// between calls, and DBL_MAX marks a missing value in both input and output.
constexpr double kNull = DBL_MAX;

double DateNumber(const CivilDate& c) {
  return static_cast<double>((c.year - 1900) * 10000 + c.month * 100 + c.day);
}

// A date number within [lo, hi] split into full year, month and day; false for the null value,
// a number outside the range and a month outside 1..12.
bool ReadDateNumber(double value, int lo, int hi, int64_t& year, int& month, int& day) {
  if (value == kNull) return false;
  const int d = TruncToInt32(value);
  if (d < lo || d > hi) return false;
  // 1240305 splits into 124 + 1900 = 2024, 305 / 100 = 3 and 305 % 100 = 5. Only the month is
  // checked afterwards, so the day can be anything from 0 to 99.
  year = d / 10000 + 1900;
  month = (d % 10000) / 100;
  day = d % 100;
  return month >= 1 && month <= 12;
}

// The first bar of x that is not null, or -1.
int FirstNonNull(const double* x, int count) {
  for (int i = 0; i < count; ++i) {
    if (x[i] != kNull) return i;
  }
  return -1;
}

void FillAll(double* out, int count, double v) {
  for (int i = 0; i < count; ++i) out[i] = v;
}

template <class Field>
void PerBar(const KLINE_ITEM* bars, int count, double* out, Field field) {
  if (bars == nullptr || out == nullptr) return;
  for (int i = 0; i < count; ++i) {
    const KLINE_TIME t = bars[i].time;
    out[i] = static_cast<double>(field(t));
  }
}

int DateNumberOf(const KLINE_TIME& t) {
  return (static_cast<int>(t.year) - 1900) * 10000 + t.month * 100 + t.day;
}

int Weekday(const KLINE_TIME& t) {
  if (t.year > 3000) return -1;
  const int64_t when = LocalFieldsToTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
  // A negative time covers dates before the epoch, which have no weekday here.
  if (when < 0) return -1;
  std::tm local{};
  if (!LocalTimeOf(when, &local)) return -1;
  // A date normalised past the last convertible day is refused as well.
  if (local.tm_year + 1900 > 3000) return -1;
  return local.tm_wday;
}

}  // namespace

void BarDateNumbers(const KLINE_ITEM* bars, int count, double* out) {
  PerBar(bars, count, out, DateNumberOf);
}
void BarTimesOfDay(const KLINE_ITEM* bars, int count, double* out) {
  PerBar(bars, count, out, [](const KLINE_TIME& t) { return (t.hour * 100 + t.minute) * 100 + t.second; });
}
void BarYears(const KLINE_ITEM* bars, int count, double* out) {
  PerBar(bars, count, out, [](const KLINE_TIME& t) { return static_cast<int>(t.year); });
}
void BarMonths(const KLINE_ITEM* bars, int count, double* out) {
  PerBar(bars, count, out, [](const KLINE_TIME& t) { return static_cast<int>(t.month); });
}
void BarDays(const KLINE_ITEM* bars, int count, double* out) {
  PerBar(bars, count, out, [](const KLINE_TIME& t) { return static_cast<int>(t.day); });
}
void BarHours(const KLINE_ITEM* bars, int count, double* out) {
  PerBar(bars, count, out, [](const KLINE_TIME& t) { return static_cast<int>(t.hour); });
}
void BarMinutes(const KLINE_ITEM* bars, int count, double* out) {
  PerBar(bars, count, out, [](const KLINE_TIME& t) { return static_cast<int>(t.minute); });
}
void BarWeekdays(const KLINE_ITEM* bars, int count, double* out) {
  PerBar(bars, count, out, Weekday);
}

double DateToDay1970(double date) {
  int64_t year;
  int month, day;
  if (!ReadDateNumber(date, 700101, 1991231, year, month, day)) return kNull;  // 1970-01-01 .. 2099-12-31
  // The day is not checked against the month's length: 700132 counts like 700201.
  return static_cast<double>(DaysFromCivil(year, month, 1) + day);
}

double Day1970ToDate(double days) {
  const int d = TruncToInt32(days);
  // The null value reads as INT32_MIN, so this sign test rejects it together with negative counts.
  if (d < 0) return kNull;
  return DateNumber(CivilFromDays(d));
}

double DateToDay1990(double date) {
  int64_t year;
  int month, day;
  if (!ReadDateNumber(date, 901219, 1991231, year, month, day)) return kNull;  // 1990-12-19 .. 2099-12-31
  // The lower bound and the month check leave only December for 1990, so the day alone gives the
  // count: 901219 is 0 and 901231 is 12.
  if (year == 1990) return static_cast<double>(day - 19);
  // Adding 12 continues the count across the year end: 910101 gives 0 + 1 + 12 = 13.
  return static_cast<double>(DaysFromCivil(year, month, 1) - DaysFromCivil(1991, 1, 1) + day + 12);
}

double Day1990ToDate(double days) {
  const int d = TruncToInt32(days);
  if (d < 0) return kNull;
  return DateNumber(CivilFromDays(DaysFromCivil(1990, 12, 19) + d));
}

double TimeToSeconds(double time) {
  if (time == kNull) return kNull;
  const int t = TruncToInt32(time);
  if (t < 0 || t > 235959) return kNull;
  // 93000 gives 9 * 3600 + 30 * 60 + 0 = 34200. Only the whole number is bounded, so minute or
  // second parts from 60 to 99 are simply added: 126000 gives 46800, the same as 130000.
  return static_cast<double>(t / 10000 * 3600 + (t / 100) % 100 * 60 + t % 100);
}

double SecondsToTime(double seconds) {
  const int s = TruncToInt32(seconds);
  if (s < 0) return kNull;
  // The 64-bit parts keep the packing below from overflowing: 2000000000 seconds hold 555555
  // hours, and 555555 * 10000 does not fit in 32 bits.
  const int64_t hour = s / 3600;
  const int64_t minute = (s % 3600) / 60;
  const int64_t second = s % 60;
  return static_cast<double>(hour * 10000 + minute * 100 + second);
}

void DatesToDay1970(const double* x, int count, double* out) {
  for (int i = 0; i < count; ++i) out[i] = DateToDay1970(x[i]);
}
void DatesToDay1990(const double* x, int count, double* out) {
  for (int i = 0; i < count; ++i) out[i] = DateToDay1990(x[i]);
}
void TimesToSeconds(const double* x, int count, double* out) {
  for (int i = 0; i < count; ++i) out[i] = TimeToSeconds(x[i]);
}

void Day1970ToDateAll(const double* x, int count, double* out) {
  const int first = FirstNonNull(x, count);
  // The value is converted before the fill starts, so out may be the same array as x. Bars ahead
  // of the first non-null one are filled too: null, 0, 5 gives 700101 on all three. If that first
  // value has no date, every bar becomes null, because later bars are not tried.
  if (first >= 0) FillAll(out, count, Day1970ToDate(x[first]));
}
void Day1990ToDateAll(const double* x, int count, double* out) {
  const int first = FirstNonNull(x, count);
  if (first >= 0) FillAll(out, count, Day1990ToDate(x[first]));
}
void SecondsToTimeAll(const double* x, int count, double* out) {
  const int first = FirstNonNull(x, count);
  if (first >= 0) FillAll(out, count, SecondsToTime(x[first]));
}

void TimeFilter(const double* x, const double* d1, const double* t1, const double* d2,
                const double* t2, const KLINE_ITEM* bars, int count, double* out) {
  if (bars == nullptr) return;
  for (int i = 0; i < count; ++i) {
    const KLINE_TIME t = bars[i].time;
    const int date = DateNumberOf(t);
    const int hhmm = t.hour * 100 + t.minute;
    // Date and time are tested separately, so the window is a daily one: with dates 1240305 to
    // 1240306 and times 930 to 1130, a bar at 13:00 on the first day fails. Seconds are dropped,
    // so 11:30:59 still passes. A null lower bound admits everything, while a null upper bound
    // admits nothing.
    if (TruncToInt32(d1[i]) <= date && date <= TruncToInt32(d2[i]) && TruncToInt32(t1[i]) <= hhmm &&
        hhmm <= TruncToInt32(t2[i])) {
      out[i] = x[i];
    }
  }
}

namespace {

struct PeriodPair {
  int period;
  int number;
};

// Scans until a row with a negative period, so each table must end with such a row.
int LookUp(const PeriodPair* table, int period) {
  for (const PeriodPair* p = table; p->period >= 0; ++p) {
    if (p->period == period) return p->number;
  }
  return -1;
}

// The two tables number the same codes differently: code 9 is 5 here and 8 in the next one. Code 7
// has no row here, and code 2 has none in either, so they give -1.
const PeriodPair kPeriodNumbers[] = {{1, 0}, {3, 1},  {4, 2},  {5, 3},  {6, 4},   {9, 5}, {10, 6},
                                     {11, 7}, {8, 8}, {15, 9}, {12, 10}, {14, 11}, {-1, -1}};
const PeriodPair kDataTypeNumbers[] = {{8, 1},  {16, 2},  {1, 3},   {3, 4},   {4, 5},
                                       {5, 6},  {6, 7},   {9, 8},   {10, 9},  {11, 10},
                                       {15, 11}, {14, 12}, {12, 13}, {13, 14}, {7, 15},
                                       {-1, -1}};

}  // namespace

int PeriodNumber(int period) { return LookUp(kPeriodNumbers, period); }
int DataTypeNumber(int period) { return LookUp(kDataTypeNumbers, period); }

}  // namespace lumo::kernels
