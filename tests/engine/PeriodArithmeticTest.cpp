// Bar-time arithmetic and period windows, in UTC and in Asia/Shanghai.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/PeriodArithmetic.h"
#include "tests/support/EngineBarFixtures.h"

namespace {

// Omitted time fields are zero, so a date alone means midnight. Some tests pass impossible fields
// through it, such as 30 February, to see how the arithmetic treats them.
KLINE_TIME T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return enginetest::MakeTime(y, mo, d, h, mi, s); }

// Times are compared as text so that a failure shows both values in full. Seconds are included
// because CompareKLineTime ignores them and could not tell 23:59:00 from 23:59:59.
std::string Text(const KLINE_TIME& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", int{t.year}, int{t.month},
                int{t.day}, int{t.hour}, int{t.minute}, int{t.second});
  return buf;
}

// Runs each test once per time zone and restores the zone afterwards.
class PeriodArithmetic : public ::testing::TestWithParam<const char*> {
 protected:
  // The conversions follow the process-wide TZ variable, so the zone has to be in place before a
  // test body runs.
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // An unset TZ is not the same as an empty one, so the flag records which it was and TearDown
    // can unset the variable again.
    hadTz_ = old != nullptr;
    // The text is copied because setenv below may invalidate the pointer that getenv returned.
    if (hadTz_) oldTz_ = old;
    setenv("TZ", GetParam(), 1);
    // localtime_r need not reread TZ by itself; without this call a test could run in the previous
    // zone.
    tzset();
  }
  // Runs even after a failed ASSERT in the test body, so the zone does not leak into later tests.
  void TearDown() override {
    if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  bool Shanghai() const { return std::string(GetParam()) == "Asia/Shanghai"; }

 private:
  bool hadTz_ = false;
  std::string oldTz_;
};

// The comparison is a strict "earlier than" on whole minutes. Two times within one minute are
// false in both directions, while 10:05:59 and 10:06:00, one second apart, are ordered.
TEST_P(PeriodArithmetic, CompareIgnoresSeconds) {
  const KLINE_TIME a = T(2015, 9, 1, 10, 5, 0), b = T(2015, 9, 1, 10, 5, 30);
  EXPECT_FALSE(CompareKLineTime(&a, &b));
  EXPECT_FALSE(CompareKLineTime(&b, &a));
  const KLINE_TIME c = T(2015, 9, 1, 10, 5, 59), d = T(2015, 9, 1, 10, 6, 0);
  EXPECT_TRUE(CompareKLineTime(&c, &d));
  EXPECT_FALSE(CompareKLineTime(&d, &c));
  const KLINE_TIME e = T(2014, 12, 31, 23, 59), f = T(2015, 1, 1, 0, 0);
  EXPECT_TRUE(CompareKLineTime(&e, &f));
  const KLINE_TIME g = T(2015, 2, 1), h = T(2015, 1, 31);  // month decides before day
  EXPECT_TRUE(CompareKLineTime(&h, &g));
}

TEST_P(PeriodArithmetic, ConversionsAreLocalTime) {
  const KLINE_TIME t = T(2015, 9, 1, 9, 30, 0);
  // 09:30 in Shanghai is 01:30 UTC, so the expected value is 28800 seconds (8 hours) below the UTC
  // one.
  const int64_t expected = Shanghai() ? 1441071000 : 1441099800;
  EXPECT_EQ(KTimeToTime(&t), expected);
  EXPECT_EQ(PackedDateTimeToTime(t), expected);
  // The date word holds the year in its low 16 bits, then the month and the day in one byte each.
  // The time word starts with the hour in its lowest byte, then minute and second.
  const uint32_t dateWord = 2015u | (9u << 16) | (1u << 24);
  const uint32_t timeWord = 9u | (30u << 8) | (0u << 16) | (0xABu << 24);  // top byte unread
  EXPECT_EQ(PackedDateTimeToTime(dateWord, timeWord), expected);
  KLINE_TIME back;
  TimeToKTime(&back, expected);
  EXPECT_EQ(Text(back), "2015-09-01 09:30:00");
  // Out-of-range fields are normalised: 2015-02-30 is 2015-03-02.
  const KLINE_TIME odd = T(2015, 2, 30, 12);
  TimeToKTime(&back, KTimeToTime(&odd));
  EXPECT_EQ(Text(back), "2015-03-02 12:00:00");
}

TEST_P(PeriodArithmetic, ShiftByMinutesCrossesDays) {
  const KLINE_TIME a = T(2015, 3, 2, 0, 10, 0);
  KLINE_TIME out;
  // Twenty minutes back from 00:10 on 2 March must borrow from the day before, giving 23:50 on 1
  // March.
  KTimeSubMinutes(&a, &out, 20);
  EXPECT_EQ(Text(out), "2015-03-01 23:50:00");
  const KLINE_TIME b = T(2016, 2, 28, 12, 0, 0);
  // 1440 minutes are one day, and 2016 is a leap year, so 28 February moves to the 29th and not to
  // 1 March.
  KTimeAddMinutes(&b, &out, 1440);
  EXPECT_EQ(Text(out), "2016-02-29 12:00:00");
  KTimeAddMinutes(&b, &out, -1440);
  EXPECT_EQ(Text(out), "2016-02-27 12:00:00");
  KTimeSubMinutes(&b, &out, 0);
  EXPECT_EQ(Text(out), "2016-02-28 12:00:00");
}

// Zero means the period has no fixed length in minutes. Period 16 counts as one minute here,
// although its window in the Windows test starts at midnight.
TEST_P(PeriodArithmetic, PeriodMinutesTable) {
  const int expected[] = {0, 1, 3, 5, 15, 30, 60, 120, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  for (int p = 0; p < 19; ++p) EXPECT_EQ(PeriodMinutes(p), expected[p]) << p;
  EXPECT_EQ(PeriodMinutes(-1), 0);
  // A huge period must give 0 like a negative one, not be used as an index.
  EXPECT_EQ(PeriodMinutes(1 << 30), 0);
}

// Both ends belong to the window: whole-day windows and longer ones end at 23:59:59.
struct WindowCase {
  int period;
  KLINE_TIME at;
  const char* start;
  const char* end;
};

// A minute bar is stamped with its end, so a window of N minutes starts N - 1 minutes earlier:
// period 3 has 5 minutes, and 10:05 gives 10:01 to 10:05. Periods 10, 11, 12 and 14 widen to the
// week from Sunday, month, quarter and year. Unlisted numbers such as -3 and 40 fall back to the
// whole day.
TEST_P(PeriodArithmetic, Windows) {
  const WindowCase cases[] = {
      {0, T(2015, 8, 15, 14, 3, 20), "2015-08-15 14:03:20", "2015-08-15 14:03:20"},
      {1, T(2015, 8, 15, 10, 5, 0), "2015-08-15 10:05:00", "2015-08-15 10:05:00"},
      {3, T(2015, 8, 15, 10, 5, 0), "2015-08-15 10:01:00", "2015-08-15 10:05:00"},
      {7, T(2015, 8, 15, 11, 30, 0), "2015-08-15 09:31:00", "2015-08-15 11:30:00"},
      {3, T(2015, 8, 15, 0, 2, 0), "2015-08-14 23:58:00", "2015-08-15 00:02:00"},
      {10, T(2015, 9, 2, 10, 0, 0), "2015-08-30 00:00:00", "2015-09-05 23:59:59"},   // Wednesday
      {10, T(2015, 8, 30, 10, 0, 0), "2015-08-30 00:00:00", "2015-09-05 23:59:59"},  // Sunday
      {10, T(2015, 9, 5, 10, 0, 0), "2015-08-30 00:00:00", "2015-09-05 23:59:59"},   // Saturday
      {10, T(2015, 12, 30, 9, 0, 0), "2015-12-27 00:00:00", "2016-01-02 23:59:59"},
      // Asia/Shanghai kept summer time from 1986 to 1991 (1988: 17 April to 11 September): the
      // week holding a bar just after midnight is still Sunday to Saturday.
      {10, T(1988, 4, 20, 0, 30, 0), "1988-04-17 00:00:00", "1988-04-23 23:59:59"},
      {10, T(1988, 4, 17, 0, 10, 0), "1988-04-17 00:00:00", "1988-04-23 23:59:59"},
      {10, T(1988, 9, 14, 23, 30, 0), "1988-09-11 00:00:00", "1988-09-17 23:59:59"},
      {10, T(1988, 9, 10, 23, 59, 59), "1988-09-04 00:00:00", "1988-09-10 23:59:59"},
      {10, T(1970, 1, 1, 0, 0, 0), "1969-12-28 00:00:00", "1970-01-03 23:59:59"},   // Thursday
      {10, T(2000, 2, 29, 12, 0, 0), "2000-02-27 00:00:00", "2000-03-04 23:59:59"},
      {11, T(2015, 6, 10), "2015-06-01 00:00:00", "2015-06-30 23:59:59"},
      {11, T(2016, 2, 10), "2016-02-01 00:00:00", "2016-02-29 23:59:59"},
      {11, T(2015, 2, 10), "2015-02-01 00:00:00", "2015-02-28 23:59:59"},
      {11, T(2000, 2, 10), "2000-02-01 00:00:00", "2000-02-29 23:59:59"},
      {11, T(1900, 2, 10), "1900-02-01 00:00:00", "1900-02-28 23:59:59"},
      {12, T(2015, 8, 15), "2015-07-01 00:00:00", "2015-09-30 23:59:59"},
      {12, T(2015, 1, 1), "2015-01-01 00:00:00", "2015-03-31 23:59:59"},
      {12, T(2015, 6, 30), "2015-04-01 00:00:00", "2015-06-30 23:59:59"},
      {12, T(2015, 12, 31), "2015-10-01 00:00:00", "2015-12-31 23:59:59"},
      {14, T(2015, 8, 15), "2015-01-01 00:00:00", "2015-12-31 23:59:59"},
      {9, T(2015, 8, 15, 14, 0), "2015-08-15 00:00:00", "2015-08-15 23:59:59"},
      {13, T(2015, 8, 15, 14, 0), "2015-08-15 00:00:00", "2015-08-15 23:59:59"},
      {8, T(2015, 8, 15, 14, 0), "2015-08-15 00:00:00", "2015-08-15 23:59:59"},
      {-3, T(2015, 8, 15, 14, 0), "2015-08-15 00:00:00", "2015-08-15 23:59:59"},
      {40, T(2015, 8, 15, 14, 0), "2015-08-15 00:00:00", "2015-08-15 23:59:59"},
      {16, T(2015, 8, 15, 14, 3, 20), "2015-08-15 00:00:00", "2015-08-15 14:03:59"},
  };
  for (const WindowCase& c : cases) {
    KLINE_TIME start, end;
    GetPeriodWindow(c.period, &c.at, &start, &end);
    EXPECT_EQ(Text(start), c.start) << "period " << c.period << " at " << Text(c.at);
    EXPECT_EQ(Text(end), c.end) << "period " << c.period << " at " << Text(c.at);
  }
}

TEST_P(PeriodArithmetic, WindowMayOverwriteItsInput) {
  KLINE_TIME t = T(2015, 8, 15, 10, 5, 0);
  KLINE_TIME end;
  // The start is written over the input. The end must still come from the original 10:05; read
  // after the overwrite, it would be 10:01.
  GetPeriodWindow(3, &t, &t, &end);
  EXPECT_EQ(Text(t), "2015-08-15 10:01:00");
  EXPECT_EQ(Text(end), "2015-08-15 10:05:00");
}

TEST_P(PeriodArithmetic, MalformedMonthsStayInRange) {
  // No calendar answer exists for these months, so only ranges are checked: a possible last day,
  // and quarter months within 1 to 12.
  for (int month : {0, 13, 255}) {
    KLINE_TIME t = T(2015, month, 15);
    KLINE_TIME start, end;
    GetPeriodWindow(11, &t, &start, &end);
    EXPECT_GE(int{end.day}, 28);
    EXPECT_LE(int{end.day}, 31);
    GetPeriodWindow(12, &t, &start, &end);
    EXPECT_GE(int{start.month}, 1);
    EXPECT_LE(int{end.month}, 12);
  }
}

TEST_P(PeriodArithmetic, LocalTimesRoundTrip) {
  // Every hour of a leap year converts to calendar time and back unchanged.
  for (int day = 0; day < 366; ++day) {
    KLINE_TIME t = T(2016, 1, 1 + day, 12, 34, 56);
    KLINE_TIME back;
    TimeToKTime(&back, KTimeToTime(&t));
    // Adding zero minutes normalises t in place. For day 31 the field says 32 January while the
    // converted time says 1 February, so the texts would differ without it.
    KTimeAddMinutes(&t, &t, 0);
    ASSERT_EQ(Text(back), Text(t)) << day;
  }
}

// Where the clocks never change (UTC, Asia/Shanghai since 1992) the week window is the one got by
// shifting the bar time by whole days of minutes, on every hour of two years.
TEST_P(PeriodArithmetic, WeekWindowEqualsShiftingByDaysOfMinutes) {
  // 731 days cover 2015 and the leap year 2016.
  for (int day = 0; day < 731; ++day) {
    for (int hour : {0, 1, 12, 23}) {
      const KLINE_TIME first = T(2015, 1, 1, hour, 30, 15);
      KLINE_TIME t;
      TimeToKTime(&t, KTimeToTime(&first) + static_cast<int64_t>(day) * 86400);
      const std::time_t tt = static_cast<std::time_t>(KTimeToTime(&t));
      std::tm tm{};
      localtime_r(&tt, &tm);
      // tm_wday is 0 for Sunday. 1 January 2015 is a Thursday, so w is 4: four days back is 28
      // December 2014, and 6 - 4 = 2 days on is Saturday 3 January.
      const int w = tm.tm_wday;
      KLINE_TIME sunday, saturday, start, end;
      KTimeSubMinutes(&t, &sunday, w * 1440);
      KTimeAddMinutes(&t, &saturday, (6 - w) * 1440);
      GetPeriodWindow(10, &t, &start, &end);
      // Shifting keeps the bar's hour, minute and second, so just the date is taken from it and
      // the window's own midnight is put in.
      ASSERT_EQ(Text(start), Text(T(sunday.year, sunday.month, sunday.day))) << Text(t);
      ASSERT_EQ(Text(end), Text(T(saturday.year, saturday.month, saturday.day, 23, 59, 59)))
          << Text(t);
    }
  }
}

// In a zone with daylight saving a summer bar keeps its wall-clock time through the arithmetic.
TEST(PeriodArithmeticDaylightSaving, SummerBarsKeepTheirTime) {
  const char* old = std::getenv("TZ");
  const std::string saved = old != nullptr ? old : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  const KLINE_TIME t = T(2015, 7, 1, 12, 0, 0);
  EXPECT_EQ(KTimeToTime(&t), 1435744800);  // 10:00 UTC: CEST is UTC+2
  KLINE_TIME out;
  // A zero shift still goes to UTC and back. Reading the summer time as standard time would return
  // 13:00.
  KTimeSubMinutes(&t, &out, 0);
  EXPECT_EQ(Text(out), "2015-07-01 12:00:00");
  KLINE_TIME start, end;
  GetPeriodWindow(3, &t, &start, &end);
  EXPECT_EQ(Text(start), "2015-07-01 11:56:00");
  EXPECT_EQ(Text(end), "2015-07-01 12:00:00");
  // Wednesday 1 April 2015, 00:30 summer time: the week began on Sunday 29 March, the day the
  // clocks went forward.
  const KLINE_TIME afterChange = T(2015, 4, 1, 0, 30, 0);
  // Three times 1440 minutes back from here is 23:30 on Saturday 28 March, because that Sunday had
  // only 23 hours. The week must therefore be found by calendar date.
  GetPeriodWindow(10, &afterChange, &start, &end);
  EXPECT_EQ(Text(start), "2015-03-29 00:00:00");
  EXPECT_EQ(Text(end), "2015-04-04 23:59:59");
  const KLINE_TIME autumn = T(2015, 10, 28, 23, 30, 0);  // after the clocks went back
  // The bar is in winter time, but the Sunday midnight that starts its week is still in summer
  // time.
  GetPeriodWindow(10, &autumn, &start, &end);
  EXPECT_EQ(Text(start), "2015-10-25 00:00:00");
  EXPECT_EQ(Text(end), "2015-10-31 23:59:59");
  const KLINE_TIME winter = T(2015, 1, 15, 12, 0, 0);
  EXPECT_EQ(KTimeToTime(&winter), 1421319600);  // 11:00 UTC
  // This test has no fixture to restore the zone. The checks above are EXPECT, which do not leave
  // the function; a failing ASSERT would skip this and leave Berlin time for later tests.
  if (old != nullptr) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

INSTANTIATE_TEST_SUITE_P(TimeZones, PeriodArithmetic,
                         ::testing::Values("UTC", "Asia/Shanghai"),
                         [](const auto& info) {
                           // Test names may not contain a slash, so the zone name cannot be used
                           // as it is.
                           return std::string(info.param) == "UTC" ? "UTC" : "Shanghai";
                         });

}  // namespace
