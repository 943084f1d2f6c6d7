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

int WeekdayOf(const KLINE_TIME* t) {
  const std::time_t tt = static_cast<std::time_t>(KTimeToTime(t));
  std::tm tm{};
  if (localtime_r(&tt, &tm) == nullptr) return 0;
  return tm.tm_wday;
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
      const int w = WeekdayOf(&at);
      KLINE_TIME sunday, saturday;
      KTimeSubMinutes(&at, &sunday, w * 1440);
      KTimeAddMinutes(&at, &saturday, (6 - w) * 1440);
      DayStart(start, DateOf(&sunday));
      DayEnd(end, DateOf(&saturday));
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
