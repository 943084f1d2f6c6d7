// The proleptic Gregorian calendar in 64 bits, and the machine's local time zone over it.
//
// Day counts are days since 1970-01-01 and years are full years, both 64-bit, so a count far
// beyond any real date (two billion days) still gives its exact date. Local conversions go
// through mktime/localtime_r: the zone's rules decide whether daylight saving is in force.
// Header-only, so that a host compiling the period arithmetic in needs nothing else.
#pragma once

#include <cstdint>
#include <ctime>

struct CivilDate {
  int64_t year;  // full year
  int month;     // 1-12
  int day;       // 1-31
};

// Divisible by 4 and not by 100, or divisible by 400.
inline bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// 28 to 31; month is 1-12.
inline int DaysInMonth(int64_t year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && IsLeapYear(year)) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a date, and the date of a day count: exact inverses. Days are
// counted in eras of 400 years (146097 days), each starting on 1 March, so that the leap day
// is the last day of its year.
inline int64_t DaysFromCivil(int64_t year, int month, int day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

inline CivilDate CivilFromDays(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return CivilDate{yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Calendar time (seconds since 1970-01-01 00:00:00 UTC) of a local wall-clock date-time;
// out-of-range fields are normalised as mktime normalises them; -1 when it cannot be
// represented.
inline int64_t LocalFieldsToTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A bar time is a wall-clock time: let the conversion decide whether daylight saving is in
  // force, so that converting back gives the same fields. (A flag of 0 would read a summer time
  // as standard time, and shifting a bar by 0 minutes would move it by an hour.) In zones
  // without daylight saving, such as UTC and Asia/Shanghai today, the result is the same.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

// The local broken-down time of a calendar time (localtime_r into out); false when the
// conversion fails, out then holding whatever the conversion left in it.
inline bool LocalTimeOf(int64_t time, std::tm* out) {
  const std::time_t t = static_cast<std::time_t>(time);
  return localtime_r(&t, out) != nullptr;
}
