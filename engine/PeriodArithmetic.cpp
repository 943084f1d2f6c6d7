// Bar-time arithmetic in the local time zone (see PeriodArithmetic.h).
#include "engine/PeriodArithmetic.h"

#include <ctime>

#include "runtime/CivilCalendar.h"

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

// Days of a month; a month outside 1-12 (a malformed bar) is read as 12 or 1 so no table is
// indexed out of range.
int ClampMonth(int month) { return month < 1 ? 1 : (month > 12 ? 12 : month); }

int MonthLength(int year, int month) { return DaysInMonth(year, ClampMonth(month)); }

DateFields DateOfDays(int64_t days) {
  const CivilDate c = CivilFromDays(days);
  return DateFields{static_cast<int>(c.year), c.month, c.day};
}

// The local date of t (normalised as the calendar conversion normalises it) and its weekday,
// 0 Sunday to 6 Saturday.
DateFields LocalDateOf(const KLINE_TIME* t, int& weekday) {
  std::tm tm{};
  if (!LocalTimeOf(KTimeToTime(t), &tm)) {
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
  std::tm tm{};
  LocalTimeOf(t, &tm);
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
      DayStart(start, DateOfDays(day - w));
      DayEnd(end, DateOfDays(day + (6 - w)));
      break;
    }
    case 11:
      DayStart(start, DateFields{d.year, d.month, 1});
      DayEnd(end, DateFields{d.year, d.month, MonthLength(d.year, d.month)});
      break;
    case 12: {
      const int firstMonth = (ClampMonth(d.month) - 1) / 3 * 3 + 1;
      const int lastMonth = firstMonth + 2;
      DayStart(start, DateFields{d.year, firstMonth, 1});
      DayEnd(end, DateFields{d.year, lastMonth, MonthLength(d.year, lastMonth)});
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
