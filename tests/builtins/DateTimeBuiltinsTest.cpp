// Date and time built-ins: the kernels against tables of dates worked out from the calendar,
// the handlers over a data context filled by hand, under two time zones and a pinned clock.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "ParserBase.h"
#include "builtins/DateTimeBuiltins.h"
#include "builtins/DateTimeKernels.h"
#include "builtins/Handlers.h"
#include "runtime/Clock.h"

namespace {

namespace k = lumo::kernels;
constexpr double N0 = DBL_MAX;
using Series = std::vector<double>;

// Sets TZ for one scope and restores the previous value (or its absence).
class ZoneGuard {
 public:
  // The old value is copied before setenv, which may invalidate the pointer that getenv returned.
  // tzset then makes the C library take up the new zone. TZ belongs to the whole process, so the
  // change also reaches code outside the scope.
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set at all, which differs from TZ set to an empty string; the destructor
  // then removes the variable instead of setting it.
  std::optional<std::string> old_;
};

// The memset gives every field not named here the value zero. The casts narrow to the field widths
// without a check, so callers have to pass values that fit.
KLINE_ITEM Bar(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  KLINE_ITEM b;
  std::memset(&b, 0, sizeof b);
  b.time.year = static_cast<uint16_t>(y);
  b.time.month = static_cast<uint8_t>(mo);
  b.time.day = static_cast<uint8_t>(d);
  b.time.hour = static_cast<uint8_t>(h);
  b.time.minute = static_cast<uint8_t>(mi);
  b.time.second = static_cast<uint8_t>(s);
  b.close = 10.0f;
  return b;
}

// ---- conversions of one value ----

struct ValueCase {
  double in;
  double expected;
};

// Compares exactly and goes on after a mismatch, so one run shows each wrong row with its input.
// NaN would not equal itself, so a missing result is expected as N0.
void ExpectTable(double (*fn)(double), const std::vector<ValueCase>& cases, const char* what) {
  for (const ValueCase& c : cases) {
    EXPECT_EQ(fn(c.in), c.expected) << what << "(" << c.in << ")";
  }
}

// Dates are numbers of the form (year - 1900) * 10000 + month * 100 + day, so 2000-01-01 is
// 1000101. Its count is 30 years of 365 days plus 7 leap days, 10957, plus 1 because the count
// starts at one.
TEST(DateTimeKernels, DateToDay1970CountsFromOneOnTheFirstOfJanuary1970) {
  ExpectTable(k::DateToDay1970,
              {{700101, 1},
               {700131, 31},
               {700201, 32},
               {700301, 60},       // 1970 is a common year: 31 + 28 + 1
               {710101, 366},
               {720301, 365 + 365 + 31 + 29 + 1},  // 1972 is a leap year
               {1000101, 10958},
               {1000301, 10958 + 31 + 29},  // 2000 is a leap year (divisible by 400)
               {1991231, 47482},            // 2099-12-31, the last date accepted
               {700132, 32},                // the day is not checked against the month
               {700101.9, 1},               // truncated
               {691231, N0},
               {1991232 + 68, N0},          // beyond 2099-12-31
               {701301, N0},                // month 13
               {1000001, N0},               // month 0
               {N0, N0},
               {NAN, N0},
               {-700101, N0}},
              "DATETOD1970");
}

// Counts from 0, one less than DateToDay1970: 0 is 1970-01-01 and 365 is 1971-01-01. Unlike the
// forward direction it does not stop at 2099. For 2e9 days the expected number is 54758840106, so
// the result must not pass through a 32-bit integer although the input fits in one.
TEST(DateTimeKernels, Day1970ToDateWalksYearsAndMonths) {
  ExpectTable(k::Day1970ToDate,
              {{0, 700101},
               {30, 700131},
               {31, 700201},
               {59, 700301},
               {364, 701231},
               {365, 710101},
               {365 + 365 + 365, 721231},  // 1972 has 366 days: its last one
               {365 + 365 + 366, 730101},
               {10957, 1000101},
               {11016, 1000229},  // 2000-02-29 exists
               {0.99, 700101},
               {-1, N0},
               {-0.5, 700101},   // truncates to 0
               {N0, N0},
               {3e9, N0},        // beyond the 32-bit count
               // 2e9 days = 13689 cycles of 400 years (146097 days each) + 78167 days, and
               // 1970-01-01 + 78167 days is 2184-01-06: year 2184 + 13689 * 400.
               {2e9, (2184.0 + 13689 * 400 - 1900) * 10000 + 106},
               // 2147483647 = 14699 cycles + 3844 days; 1970-01-01 + 3844 days is 1980-07-11.
               {2147483647, (1980.0 + 14699 * 400 - 1900) * 10000 + 711}},
              "D1970TODATE");
}

// Here the first day is 0. 1991-01-01 is day 13, and nine more years with two leap days make 13 +
// 3285 + 2 = 3300 for 2000-01-01. The date before the first day and the number 2000000, which has
// month 0, give null.
TEST(DateTimeKernels, DateToDay1990CountsFromTheNineteenthOfDecember1990) {
  ExpectTable(k::DateToDay1990,
              {{901219, 0},
               {901231, 12},
               {910101, 13},
               {910301, 13 + 31 + 28},
               {1000101, 3300},
               {1991231, 39824},
               {901218, N0},
               {911301, N0},
               {N0, N0},
               {2000000, N0}},
              "DATETODAY");
}

// The inverse holds over the dates that DateToDay1990 accepts; larger day counts still convert, as
// the last row shows.
TEST(DateTimeKernels, Day1990ToDateIsTheInverseOfDateToDay1990) {
  ExpectTable(k::Day1990ToDate,
              {{0, 901219},
               {12, 901231},
               {13, 910101},
               {3300, 1000101},
               {39824, 1991231},
               {-1, N0},
               {N0, N0},
               // 1990-12-19 + 78167 days is 2204-12-24 (cycles of 400 years as above).
               {2e9, (2204.0 + 13689 * 400 - 1900) * 10000 + 1224}},
              "DAYTODATE");
}

// Times are numbers of the form hhmmss: 93000 is 9 * 3600 + 30 * 60 = 34200 seconds. 6070 reads as
// 60 minutes and 70 seconds, 3670 in all.
TEST(DateTimeKernels, TimeAndSecondsConvertBothWays) {
  ExpectTable(k::TimeToSeconds,
              {{93000, 34200},
               {0, 0},
               {235959, 86399},
               {6070, 60 * 60 + 70},  // minutes and seconds above 59 are not rejected
               {240000, N0},
               {-1, N0},
               {N0, N0}},
              "TIMETOSEC");
  // The two directions accept different ranges: 90000 seconds become 250000, while TimeToSeconds
  // already refuses 240000. A fraction of a second is cut off.
  ExpectTable(k::SecondsToTime,
              {{34200, 93000},
               {90000, 250000},  // hours are not limited to 23
               {86399, 235959},
               {0, 0},
               {59.9, 59},
               {-1, N0},
               {N0, N0},
               {3e9, N0},
               // 2e9 s = 555555 h (1999998000 s) + 2000 s = 33 min 20 s: beyond 32 bits.
               {2e9, 555555.0 * 10000 + 3320}},
              "SECTOTIME");
}

// Every date from 1990-12-19 to 2099-12-31, counted day by day from the month lengths.
TEST(DateTimeKernels, RoundTripsOverEveryAcceptedDate) {
  // Lengths for a common year; February of a leap year is corrected in the loop. The calendar is
  // walked by hand, so the expected numbers do not depend on the kernels under test.
  const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int y = 1990, m = 12, d = 19;
  // The two counters advance together, so they stay 7658 apart: 2000-01-01 is 3300 in one and
  // 10958 in the other.
  double day1990 = 0;
  // 1990-12-19 counting 1970-01-01 as 1: 20 years with 5 leap days, January to November 334.
  double day1970 = 365.0 * 20 + 5 + 334 + 19;
  while (y < 2100) {
    const double date = (y - 1900) * 10000.0 + m * 100 + d;
    // ASSERT stops at the first wrong date; after one slip the failures could otherwise run into
    // the thousands.
    ASSERT_EQ(k::DateToDay1990(date), day1990) << date;
    ASSERT_EQ(k::Day1990ToDate(day1990), date) << date;
    ASSERT_EQ(k::DateToDay1970(date), day1970) << date;
    // DATETOD1970 counts from 1, D1970TODATE from 0: the round trip lands on the next day.
    ASSERT_EQ(k::Day1970ToDate(day1970 - 1), date) << date;
    // Century years are leap years only when divisible by 400. The walk passes through 2000, which
    // is one, and ends before 2100, which is not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int len = (m == 2 && leap) ? 29 : kDays[m - 1];
    // The day moves on first, then the month, then the year, so 31 December rolls over into 1
    // January within one step.
    if (++d > len) {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
    ++day1990;
    ++day1970;
  }
}

TEST(DateTimeKernels, SeriesFormsConvertPerBarOrTheFirstValueOnEveryBar) {
  // The back conversions look for the first value that is not null, here 31 on bar 1, and write
  // its result on every bar, bar 0 included. The 0 and -1 that follow have no effect.
  const Series x = {N0, 31, 0, -1};
  Series out(4, N0);
  k::Day1970ToDateAll(x.data(), 4, out.data());
  EXPECT_EQ(out, (Series{700201, 700201, 700201, 700201}));
  out.assign(4, N0);
  k::Day1990ToDateAll(x.data(), 4, out.data());
  EXPECT_EQ(out, (Series{910119, 910119, 910119, 910119}));  // 1990-12-19 + 31 days
  out.assign(4, N0);
  k::SecondsToTimeAll(x.data(), 4, out.data());
  EXPECT_EQ(out, (Series{31, 31, 31, 31}));

  const Series negativeFirst = {N0, -1, 5};
  // Filled with 1.0 and not with null, so the nulls expected below must have been written by the
  // kernel.
  out.assign(3, 1.0);
  k::SecondsToTimeAll(negativeFirst.data(), 3, out.data());
  EXPECT_EQ(out, (Series{N0, N0, N0}));  // only the first non-null bar counts
  const Series allNull = {N0, N0};
  // 7.0 stands for whatever the caller had in the buffer. With no value to convert the kernel
  // leaves it alone, so a caller that wants nulls has to fill them in beforehand.
  out.assign(2, 7.0);
  k::Day1970ToDateAll(allNull.data(), 2, out.data());
  EXPECT_EQ(out, (Series{7.0, 7.0}));  // nothing written

  // The forward conversions work bar by bar: a null or refused date gives null on its own bar and
  // does not disturb its neighbours.
  const Series dates = {700101, N0, 691231, 1000101};
  out.assign(4, N0);
  k::DatesToDay1970(dates.data(), 4, out.data());
  EXPECT_EQ(out, (Series{1, N0, N0, 10958}));
  out.assign(4, N0);
  k::DatesToDay1990(dates.data(), 4, out.data());
  EXPECT_EQ(out, (Series{N0, N0, N0, 3300}));
  const Series times = {93000, 240000, N0, 1};
  out.assign(4, N0);
  k::TimesToSeconds(times.data(), 4, out.data());
  EXPECT_EQ(out, (Series{34200, N0, N0, 1}));
}

// ---- bar fields and weekdays ----

TEST(DateTimeKernels, BarFieldsAcrossYearAndMonthBoundaries) {
  // The bars sit on both sides of a year change, on a leap day and on the day after it, with
  // midnight among them, whose time of day is plain 0.
  const std::vector<KLINE_ITEM> bars = {Bar(1999, 12, 31, 23, 59, 59), Bar(2000, 1, 1, 0, 0, 0),
                                        Bar(2024, 2, 29, 9, 35, 0), Bar(2024, 3, 1, 15, 0, 7)};
  Series out(4, N0);
  // The same buffer serves all the kernels below without a reset, so each must write all four
  // bars. 2024-02-29 becomes 124 * 10000 + 229 = 1240229.
  k::BarDateNumbers(bars.data(), 4, out.data());
  EXPECT_EQ(out, (Series{991231, 1000101, 1240229, 1240301}));
  k::BarTimesOfDay(bars.data(), 4, out.data());
  EXPECT_EQ(out, (Series{235959, 0, 93500, 150007}));
  k::BarYears(bars.data(), 4, out.data());
  EXPECT_EQ(out, (Series{1999, 2000, 2024, 2024}));
  k::BarMonths(bars.data(), 4, out.data());
  EXPECT_EQ(out, (Series{12, 1, 2, 3}));
  k::BarDays(bars.data(), 4, out.data());
  EXPECT_EQ(out, (Series{31, 1, 29, 1}));
  k::BarHours(bars.data(), 4, out.data());
  EXPECT_EQ(out, (Series{23, 0, 9, 15}));
  k::BarMinutes(bars.data(), 4, out.data());
  EXPECT_EQ(out, (Series{59, 0, 35, 0}));
}

// Expected weekday under each zone, from 0 for Sunday to 6 for Saturday; -1 means that the bar has
// no weekday.
struct WeekCase {
  KLINE_ITEM bar;
  int utc;
  int shanghai;
};

TEST(DateTimeKernels, WeekdaysUnderTwoZonesAndDaylightSaving) {
  // A bar's time is read as local time of the current zone, so the two columns agree except near
  // the epoch. The last two rows mark the upper end: the last day of 3000 still has a weekday and
  // the next day has none.
  const WeekCase cases[] = {
      {Bar(2024, 3, 5, 10, 0), 2, 2},
      {Bar(1999, 12, 31, 23, 59, 59), 5, 5},
      {Bar(2000, 1, 1), 6, 6},
      {Bar(2024, 2, 29, 9, 35), 4, 4},
      // Midnight of 1970-01-01 in Shanghai is 16:00 UTC the day before: before the epoch.
      {Bar(1970, 1, 1), 4, -1},
      {Bar(1970, 1, 1, 8, 0), 4, 4},
      {Bar(1969, 12, 31, 12, 0), -1, -1},
      // Shanghai kept summer time 1986-1991: 1986-05-04 02:30 does not exist (clocks went
      // from 02:00 to 03:00), 1986-09-14 01:30 exists twice; both are that Sunday.
      {Bar(1986, 5, 4, 2, 30), 0, 0},
      {Bar(1986, 9, 14, 1, 30), 0, 0},
      // Late Saturday evening in summer time stays Saturday (read as standard time it would be
      // past midnight, Sunday); just past midnight is Sunday.
      {Bar(1991, 9, 14, 23, 30), 6, 6},
      {Bar(1991, 9, 15, 0, 30), 0, 0},
      {Bar(3000, 12, 31, 12, 0), 3, 3},
      {Bar(3001, 1, 1, 12, 0), -1, -1},
  };
  for (const char* zone : {"UTC", "Asia/Shanghai"}) {
    // Lives for one pass of the loop, so the former zone is back before the next one is set.
    ZoneGuard tz(zone);
    const bool utc = std::strcmp(zone, "UTC") == 0;
    for (const WeekCase& c : cases) {
      double out = N0;
      k::BarWeekdays(&c.bar, 1, &out);
      const KLINE_TIME t = c.bar.time;
      // The byte-wide fields are converted to int for the message, since a stream would print them
      // as characters.
      EXPECT_EQ(out, utc ? c.utc : c.shanghai)
          << zone << " " << t.year << "-" << int(t.month) << "-" << int(t.day) << " " << int(t.hour)
          << ":" << int(t.minute);
    }
  }
}

// Dates are given in the bar-date form and times as hhmm, without seconds. A bar has to satisfy
// both ranges, and both ends are included.
TEST(DateTimeKernels, TimeFilterTestsDateAndTimeOfDaySeparately) {
  const std::vector<KLINE_ITEM> bars = {Bar(2024, 2, 29, 9, 45), Bar(2024, 3, 1, 9, 29, 59),
                                        Bar(2024, 3, 1, 9, 30, 59), Bar(2024, 3, 4, 10, 0, 30),
                                        Bar(2024, 3, 4, 10, 1), Bar(2024, 3, 5, 9, 45),
                                        Bar(2024, 3, 6, 9, 45)};
  const int n = static_cast<int>(bars.size());
  Series x(n);
  // A distinct value per bar, so the output shows which bars passed: 102 can only come from bar 2.
  for (int i = 0; i < n; ++i) x[i] = 100 + i;
  // The kernel takes a series for each bound; this spreads one number over all bars. The output
  // starts as null, the value expected for bars that do not pass.
  auto run = [&](double d1, double t1, double d2, double t2) {
    const Series D1(n, d1), T1(n, t1), D2(n, d2), T2(n, t2);
    Series out(n, N0);
    k::TimeFilter(x.data(), D1.data(), T1.data(), D2.data(), T2.data(), bars.data(), n, out.data());
    return out;
  };
  // 09:30 to 10:00 of each day from 2024-03-01 to 2024-03-05; seconds are not compared.
  EXPECT_EQ(run(1240301, 930, 1240305, 1000), (Series{N0, N0, 102, 103, N0, 105, N0}));
  // A null lower bound admits every bar, a null upper bound none.
  EXPECT_EQ(run(N0, N0, 1240305, 2359), (Series{100, 101, 102, 103, 104, 105, N0}));
  // The null marker is the largest double, so a plain numeric comparison would give the opposite
  // of both null rules: it would admit everything below a null upper bound. The kernel has to test
  // for null on its own.
  EXPECT_EQ(run(1240301, 0, N0, 2359), (Series(n, N0)));
  EXPECT_EQ(run(1240301, 930, 1240301, N0), (Series(n, N0)));
}

TEST(DateTimeKernels, PeriodAndDataTypeNumbersOfEveryCode) {
  struct Row {
    int period, periodNumber, dataType;
  };
  // The two numberings are independent. Codes 7, 13 and 16 have a data type but no period number,
  // and codes outside the table's known ones give -1 in both columns.
  const Row rows[] = {{0, -1, -1}, {1, 0, 3},   {2, -1, -1},  {3, 1, 4},    {4, 2, 5},
                      {5, 3, 6},   {6, 4, 7},   {7, -1, 15},  {8, 8, 1},    {9, 5, 8},
                      {10, 6, 9},  {11, 7, 10}, {12, 10, 13}, {13, -1, 14}, {14, 11, 12},
                      {15, 9, 11}, {16, -1, 2}, {17, -1, -1}, {-1, -1, -1}, {20, -1, -1}};
  for (const Row& r : rows) {
    EXPECT_EQ(k::PeriodNumber(r.period), r.periodNumber) << r.period;
    EXPECT_EQ(k::DataTypeNumber(r.period), r.dataType) << r.period;
  }
}

TEST(DateTimeHelpers, ParsePeriodNameIsExactAndDefaultsToDay) {
  struct Row {
    const char* text;
    int period;
  };
  // Names must match in full and in case: min5, a trailing blank and WEEKS all fall back to 9.
  // That is also the result for DAY, for an empty text and for null, so the caller cannot tell an
  // unknown name from DAY.
  const Row rows[] = {{"WEEK", 10},  {"MONTH", 11}, {"SEASON", 12}, {"HALFYEAR", 13}, {"YEAR", 14},
                      {"MIN1", 1},   {"MIN3", 2},   {"MIN5", 3},    {"MIN15", 4},     {"MIN30", 5},
                      {"MIN60", 6},  {"MIN120", 7}, {"min5", 9},    {"Week", 9},      {"5MIN", 9},
                      {"DAY", 9},    {"", 9},       {"MIN", 9},     {"MIN1 ", 9},     {"WEEKS", 9},
                      {nullptr, 9}};
  // The null row needs its own text because a null character pointer must not be streamed.
  for (const Row& r : rows) EXPECT_EQ(ParsePeriodName(r.text), r.period) << (r.text ? r.text : "null");
}

TEST(DateTimeHelpers, CompareIntIsThreeWay) {
  EXPECT_EQ(CompareInt(9, 10), -1);
  EXPECT_EQ(CompareInt(10, 9), 1);
  EXPECT_EQ(CompareInt(9, 9), 0);
  EXPECT_EQ(CompareInt(INT32_MIN, INT32_MAX), -1);  // no subtraction that could overflow
  EXPECT_EQ(CompareInt(INT32_MAX, INT32_MIN), 1);
}

// ---- handlers ----

LocalClock PinnedClock() { return LocalClock{2027, 3, 9, 7, 5, 4, 321, 2}; }
// The year 1999 gives a date number of six digits, 991231, where the 2027 of PinnedClock gives
// seven, 1270309, so the two sources cover both widths.
LocalClock MillenniumEve() { return LocalClock{1999, 12, 31, 23, 59, 59, 999, 5}; }

// Fills just m_vecKLine of the parser, so the bar handlers tested here have to manage with those
// records. GoogleTest makes a new parser for each test, so a changed m_nPeriod does not carry
// over.
class DateTimeHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    parser_.m_vecKLine = {Bar(1999, 12, 31, 15, 0), Bar(2000, 1, 1, 9, 35), Bar(2024, 3, 5, 14, 1, 2)};
  }
  // Runs after a failed test as well, so a pinned clock cannot reach the test that follows.
  void TearDown() override { SetClockSourceForTesting(nullptr); }

  // Payloads go in without an end marker here, so the count equals the number of argument series.
  // With no arguments the handler gets a null array and 0. Each series should hold at least as
  // many values as there are bars.
  Series Call(BuiltinHandler h, int bars, std::vector<Series> args = {}) {
    Series out(static_cast<size_t>(bars), N0);
    std::vector<void*> payloads;
    for (Series& a : args) payloads.push_back(a.data());
    void* r = h(&parser_, 0, bars, out.data(), nullptr, payloads.empty() ? nullptr : payloads.data(),
                static_cast<int>(payloads.size()));
    EXPECT_EQ(r, out.data());
    return out;
  }

  CMyParserBase parser_;
};

TEST_F(DateTimeHandlers, BarBuiltinsReadTheBarsInUseAndNoFurther) {
  EXPECT_EQ(Call(Builtin_DATE, 3), (Series{991231, 1000101, 1240305}));
  EXPECT_EQ(Call(Builtin_TIME, 3), (Series{150000, 93500, 140102}));
  EXPECT_EQ(Call(Builtin_YEAR, 3), (Series{1999, 2000, 2024}));
  EXPECT_EQ(Call(Builtin_MONTH, 3), (Series{12, 1, 3}));
  EXPECT_EQ(Call(Builtin_DAY, 3), (Series{31, 1, 5}));
  EXPECT_EQ(Call(Builtin_HOUR, 3), (Series{15, 9, 14}));
  EXPECT_EQ(Call(Builtin_MINUTE, 3), (Series{0, 35, 1}));
  // No zone is fixed for this check: the times are read as local and lie well inside the supported
  // years, so the weekday is that of the written date.
  EXPECT_EQ(Call(Builtin_WEEK, 3), (Series{5, 6, 2}));
  // A bar count beyond the records: the extra bars stay null, nothing is read past the end.
  EXPECT_EQ(Call(Builtin_DATE, 5), (Series{991231, 1000101, 1240305, N0, N0}));
  EXPECT_EQ(Call(Builtin_DATE, 2), (Series{991231, 1000101}));
  // With no bars the output is empty, and Call still expects its data pointer back.
  EXPECT_EQ(Call(Builtin_DATE, 0), Series{});
}

// The handlers put one reading on every bar. 07:05:04 becomes 70504, as a leading zero has no
// place in a number.
TEST_F(DateTimeHandlers, CurrentDateAndTimeComeFromTheReplaceableClock) {
  SetClockSourceForTesting(&PinnedClock);
  EXPECT_EQ(Call(Builtin_CURRENTDATE, 3), (Series{1270309, 1270309, 1270309}));
  EXPECT_EQ(Call(Builtin_CURRENTTIME, 3), (Series{70504, 70504, 70504}));
  SetClockSourceForTesting(&MillenniumEve);
  EXPECT_EQ(Call(Builtin_CURRENTDATE, 2), (Series{991231, 991231}));
  EXPECT_EQ(Call(Builtin_CURRENTTIME, 2), (Series{235959, 235959}));
}

TEST_F(DateTimeHandlers, PeriodNumbersFollowTheEnginePeriod) {
  // A period without a number yields -1 as an ordinary value on every bar; it is not the null
  // marker.
  parser_.m_nPeriod = 2;
  EXPECT_EQ(Call(Builtin_PERIOD, 2), (Series{-1, -1}));
  parser_.m_nPeriod = 7;
  EXPECT_EQ(Call(Builtin_DATATYPE, 2), (Series{15, 15}));
  parser_.m_nPeriod = 10;
  EXPECT_EQ(Call(Builtin_PERIOD, 2), (Series{6, 6}));
  EXPECT_EQ(Call(Builtin_DATATYPE, 2), (Series{9, 9}));
}

TEST_F(DateTimeHandlers, ConversionHandlersUseTheirArgument) {
  EXPECT_EQ(Call(Builtin_DATETOD1970, 3, {{700101, 1000101, 691231}}), (Series{1, 10958, N0}));
  // The leading null is passed over, so day 59 decides: 1970-03-01 on all three bars, the first
  // included.
  EXPECT_EQ(Call(Builtin_D1970TODATE, 3, {{N0, 59, 0}}), (Series{700301, 700301, 700301}));
  EXPECT_EQ(Call(Builtin_DATETODAY, 3, {{901219, 910101, 901218}}), (Series{0, 13, N0}));
  EXPECT_EQ(Call(Builtin_DAYTODATE, 3, {{13, 0, 0}}), (Series{910101, 910101, 910101}));
  EXPECT_EQ(Call(Builtin_TIMETOSEC, 3, {{93000, 240000, 0}}), (Series{34200, N0, 0}));
  EXPECT_EQ(Call(Builtin_SECTOTIME, 3, {{2e9, 0, 0}}),
            (Series{5555553320.0, 5555553320.0, 5555553320.0}));
  // The first value is present but refused, so the whole output is null even though the 5 after it
  // would convert.
  EXPECT_EQ(Call(Builtin_SECTOTIME, 2, {{-1, 5}}), (Series{N0, N0}));
  // Without its argument a conversion leaves the output as it came.
  EXPECT_EQ(Call(Builtin_D1970TODATE, 2), (Series{N0, N0}));
  // TFILT gets one of its five series, and the missing ones must be noticed before any is read.
  EXPECT_EQ(Call(Builtin_TFILT, 2, {{1, 2}}), (Series{N0, N0}));
}

// The range is 09:00 to 14:59 on days from 1999-12-31 to 2024-03-05. Bar 0 has a fitting date but
// its time, 15:00, is one minute too late; bars 1 and 2, at 09:35 and 14:01, keep their values.
TEST_F(DateTimeHandlers, TfiltReadsTheEngineBars) {
  const Series x = {1, 2, 3};
  EXPECT_EQ(Call(Builtin_TFILT, 3, {x, Series(3, 991231), Series(3, 900), Series(3, 1240305),
                                     Series(3, 1459)}),
            (Series{N0, 2, 3}));
}

}  // namespace
