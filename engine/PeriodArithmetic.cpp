// Bar-time arithmetic in the local time zone (see PeriodArithmetic.h).
#include "engine/PeriodArithmetic.h"

#include <ctime>

namespace {

struct DateFields {
  int year, month, day;
};

DateFields DateOf(const KLINE_TIME* t) {
  return DateFields{t->year, t->month, t->day};
}

void SetDateTime(KLINE_TIME* out, int year, int month, int day, int hour, int minute,
                 int second) {
  out->year = static_cast<uint16_t>(year);
  out->month = static_cast<uint8_t>(month);
  out->day = static_cast<uint8_t>(day);
  out->hour = static_cast<uint8_t>(hour);
  out->minute = static_cast<uint8_t>(minute);
  out->second = static_cast<uint8_t>(second);
}

void DayStart(KLINE_TIME* out, DateFields d) { SetDateTime(out, d.year, d.month, d.day, 0, 0, 0); }
void DayEnd(KLINE_TIME* out, DateFields d) { SetDateTime(out, d.year, d.month, d.day, 23, 59, 59); }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days of a month; a month outside 1-12 (a malformed bar) is read as 12 or 1 so no table is
// indexed out of range.
int ClampMonth(int month) { return month < 1 ? 1 : (month > 12 ? 12 : month); }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int m = ClampMonth(month);
  return (m == 2 && IsLeapYear(year)) ? 29 : kDays[m - 1];
}

int64_t LocalFieldsToTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // The bar time is a wall-clock time: let the conversion decide whether daylight saving is in
  // force, so that converting back gives the same fields. (A flag of 0 would read a summer time
  // as standard time, and shifting a bar by 0 minutes would move it by an hour.) In zones
  // without daylight saving, such as UTC and Asia/Shanghai today, the result is the same.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  return static_cast<int64_t>(t);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

DateFields CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return DateFields{static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// The local date of t (normalised as the calendar conversion normalises it) and its weekday,
// 0 Sunday to 6 Saturday.
DateFields LocalDateOf(const KLINE_TIME* t, int& weekday) {
  const std::time_t tt = static_cast<std::time_t>(KTimeToTime(t));
  std::tm tm{};
  if (localtime_r(&tt, &tm) == nullptr) {
    weekday = 0;
    return DateOf(t);
  }
  weekday = tm.tm_wday;
  return DateFields{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace

bool CompareKLineTime(const KLINE_TIME* a, const KLINE_TIME* b) {
  if (a->year != b->year) return a->year < b->year;
  if (a->month != b->month) return a->month < b->month;
  if (a->day != b->day) return a->day < b->day;
  if (a->hour != b->hour) return a->hour < b->hour;
  if (a->minute != b->minute) return a->minute < b->minute;
  return false;
}

int64_t PackedDateTimeToTime(KLINE_TIME t) { return KTimeToTime(&t); }

int64_t PackedDateTimeToTime(uint32_t dateWord, uint32_t timeWord) {
  return LocalFieldsToTime(static_cast<int>(dateWord & 0xFFFFu),
                           static_cast<int>((dateWord >> 16) & 0xFFu),
                           static_cast<int>((dateWord >> 24) & 0xFFu),
                           static_cast<int>(timeWord & 0xFFu),
                           static_cast<int>((timeWord >> 8) & 0xFFu),
                           static_cast<int>((timeWord >> 16) & 0xFFu));
}

int64_t KTimeToTime(const KLINE_TIME* t) {
  return LocalFieldsToTime(t->year, t->month, t->day, t->hour, t->minute, t->second);
}

void TimeToKTime(KLINE_TIME* out, int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  SetDateTime(out, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
              tm.tm_sec);
}

void KTimeSubMinutes(const KLINE_TIME* in, KLINE_TIME* out, int minutes) {
  TimeToKTime(out, KTimeToTime(in) - static_cast<int64_t>(minutes) * 60);
}

void KTimeAddMinutes(const KLINE_TIME* in, KLINE_TIME* out, int minutes) {
  TimeToKTime(out, KTimeToTime(in) + static_cast<int64_t>(minutes) * 60);
}

int PeriodMinutes(int period) {
  switch (period) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 5;
    case 4: return 15;
    case 5: return 30;
    case 6: return 60;
    case 7: return 120;
    case 16: return 1;
    default: return 0;
  }
}

void GetPeriodWindow(int period, const KLINE_TIME* t, KLINE_TIME* start, KLINE_TIME* end) {
  const KLINE_TIME at = *t;  // start or end may alias t
  const DateFields d = DateOf(&at);
  DayStart(start, d);
  DayEnd(end, d);
  switch (period) {
    case 0:
      *start = at;
      *end = at;
      break;
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
      KLINE_TIME first;
      KTimeSubMinutes(&at, &first, PeriodMinutes(period) - 1);
      *start = first;
      *end = at;
      break;
    }
    case 10: {
      // Sunday to Saturday of t's week, counted in calendar days: shifting t by whole days of
      // seconds would land on the wrong date near midnight when a daylight-saving change lies
      // between t and that day. (In a zone without daylight saving both give the same dates.)
      int w = 0;
      const DateFields local = LocalDateOf(&at, w);
      const int64_t day = DaysFromCivil(local.year, local.month, local.day);
      DayStart(start, CivilFromDays(day - w));
      DayEnd(end, CivilFromDays(day + (6 - w)));
      break;
    }
    case 11:
      DayStart(start, DateFields{d.year, d.month, 1});
      DayEnd(end, DateFields{d.year, d.month, DaysInMonth(d.year, d.month)});
      break;
    case 12: {
      const int firstMonth = (ClampMonth(d.month) - 1) / 3 * 3 + 1;
      const int lastMonth = firstMonth + 2;
      DayStart(start, DateFields{d.year, firstMonth, 1});
      DayEnd(end, DateFields{d.year, lastMonth, DaysInMonth(d.year, lastMonth)});
      break;
    }
    case 14:
      DayStart(start, DateFields{d.year, 1, 1});
      DayEnd(end, DateFields{d.year, 12, 31});
      break;
    case 16:
      SetDateTime(end, d.year, d.month, d.day, at.hour, at.minute, 59);
      break;
    default:
      break;  // the day window
  }
}
