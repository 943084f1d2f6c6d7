// The 64-bit calendar: day counts against a day-by-day walk, exact inverses far beyond any
// real date, leap years and month lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/CivilCalendar.h"

namespace {

// The day after a date.
CivilDate NextDay(CivilDate d) {
  if (++d.day > DaysInMonth(d.year, d.month)) {
    d.day = 1;
    if (++d.month > 12) {
      d.month = 1;
      ++d.year;
    }
  }
  return d;
}

TEST(CivilCalendar, DayCountsMatchADayByDayWalk) {
  // Every day from 1600 to 2400, across the century rules (1700, 1800, 1900 and 2100 are
  // common years, 1600, 2000 and 2400 leap years).
  CivilDate walked{1600, 1, 1};
  for (int64_t z = -135140; z <= 157000; ++z, walked = NextDay(walked)) {
    const CivilDate got = CivilFromDays(z);
    ASSERT_EQ(got.year, walked.year) << z;
    ASSERT_EQ(got.month, walked.month) << z;
    ASSERT_EQ(got.day, walked.day) << z;
    ASSERT_EQ(DaysFromCivil(walked.year, walked.month, walked.day), z);
  }
  EXPECT_EQ(walked.year, 2399);
  EXPECT_EQ(walked.month, 11);
  EXPECT_EQ(walked.day, 9);
}

TEST(CivilCalendar, KnownDates) {
  struct Case {
    int64_t year;
    int month, day;
    int64_t days;
  };
  const std::vector<Case> cases = {
      {1970, 1, 1, 0},     {1970, 2, 1, 31},       {1971, 1, 1, 365},      {1990, 12, 19, 7657},
      {2000, 2, 29, 11016}, {2000, 3, 1, 11017},   {1969, 12, 31, -1},     {1900, 3, 1, -25508},
      {2099, 12, 31, 47481}, {0, 3, 1, -719468},   {-1, 12, 31, -719529},  {5881580, 7, 11, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
    const CivilDate back = CivilFromDays(c.days);
    EXPECT_EQ(back.year, c.year) << c.days;
    EXPECT_EQ(back.month, c.month) << c.days;
    EXPECT_EQ(back.day, c.day) << c.days;
  }
}

TEST(CivilCalendar, InversesHoldFarBeyondThe32BitYearRange) {
  // Counts whose years no longer fit 32 bits once multiplied into a date number.
  for (int64_t z : {int64_t{2147483647}, int64_t{-2147483648}, int64_t{1} << 40, -(int64_t{1} << 40),
                    int64_t{784351575000}, int64_t{146097} * 1000003 + 59}) {
    const CivilDate d = CivilFromDays(z);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
    EXPECT_GE(d.day, 1);
    EXPECT_LE(d.day, DaysInMonth(d.year, d.month));
    EXPECT_EQ(DaysFromCivil(d.year, d.month, d.day), z) << z;
  }
  // 400 years are always 146097 days.
  EXPECT_EQ(DaysFromCivil(int64_t{4000000000}, 3, 1) - DaysFromCivil(int64_t{3999999600}, 3, 1), 146097);
}

TEST(CivilCalendar, LeapYearsAndMonthLengths) {
  for (int64_t y : {int64_t{1600}, int64_t{2000}, int64_t{2024}, int64_t{0}, int64_t{-4}, int64_t{4000000000}})
    EXPECT_TRUE(IsLeapYear(y)) << y;
  for (int64_t y : {int64_t{1700}, int64_t{1900}, int64_t{2100}, int64_t{2023}, int64_t{-1}, int64_t{4000000100}})
    EXPECT_FALSE(IsLeapYear(y)) << y;
  const int common[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(DaysInMonth(2023, m), common[m - 1]) << m;
    EXPECT_EQ(DaysInMonth(2024, m), m == 2 ? 29 : common[m - 1]) << m;
  }
}

}  // namespace
