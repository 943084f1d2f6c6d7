/*
 * Checks the lookups that find the record in effect on a date, for share capital and for dated
 * financial values, and the conversion of a clock time to trading minutes. The linear capital
 * lookup reads records oldest first, while the bisecting lookups need a list sorted newest first,
 * so the sort has to run before them. The last test holds the one-pass walk to the results of the
 * linear lookup.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "tests/support/EngineBarFixtures.h"
#include "engine/CapitalLookup.h"
#include "engine/PfinLookup.h"
#include "engine/TradeMinutes.h"

namespace {

using enginetest::MakeCapital;
using enginetest::SharesOf;

struct BarDate {
  int year, month, day;
  double expectedShares;
};

TEST(EngineCapitalLookup, BothLookupsGiveTheRecordInEffect) {
  const std::vector<CAPITAL_ITEM> ascending = {MakeCapital(2010, 1, 1, 10),
                                               MakeCapital(2012, 6, 30, 20),
                                               MakeCapital(2014, 3, 1, 30)};
  std::vector<CAPITAL_ITEM> newestFirst = {ascending[1], ascending[2], ascending[0]};  // unsorted
  SortCapitalNewestFirst(newestFirst.data(), 3);
  // The record in effect is the latest one dated on or before the bar: 29 June 2012 still gives 10
  // and the next day gives 20. A date before all records, such as 31 December 2009, gets the
  // oldest one.
  const BarDate dates[] = {{2013, 5, 5, 20}, {2009, 12, 31, 10}, {2010, 1, 1, 10},
                           {2012, 6, 29, 10}, {2012, 6, 30, 20}, {2014, 3, 1, 30},
                           {2020, 1, 1, 30}};
  for (const BarDate& d : dates) {
    SCOPED_TRACE(d.year * 10000 + d.month * 100 + d.day);
    CAPITAL_ITEM linear, bisect;
    FindCapitalByDateLinear(ascending.data(), 3, static_cast<uint16_t>(d.year),
                            static_cast<uint8_t>(d.month), static_cast<uint8_t>(d.day), &linear);
    // Fills the output with a pattern first, so a lookup that wrote nothing could not pass by
    // accident.
    std::memset(&bisect, 0xAB, sizeof(bisect));
    FindCapitalByDate(newestFirst.data(), 3, static_cast<uint16_t>(d.year),
                      static_cast<uint8_t>(d.month), static_cast<uint8_t>(d.day), &bisect);
    EXPECT_EQ(SharesOf(linear), d.expectedShares);
    EXPECT_EQ(SharesOf(bisect), d.expectedShares);
  }
}

TEST(EngineCapitalLookup, NoRecords) {
  // The date and shares set here are a marker: afterwards they show whether the lookup cleared the
  // output or left it alone.
  CAPITAL_ITEM out = MakeCapital(1999, 9, 9, 5);
  FindCapitalByDateLinear(nullptr, 3, 2015, 1, 1, &out);
  EXPECT_EQ(CapitalDateKey(out), 0);
  EXPECT_EQ(SharesOf(out), 0.0);
  const CAPITAL_ITEM one = MakeCapital(2010, 1, 1, 10);
  out = MakeCapital(1999, 9, 9, 5);
  FindCapitalByDateLinear(&one, 0, 2015, 1, 1, &out);
  EXPECT_EQ(CapitalDateKey(out), 0);
  // The bisection leaves its output untouched without records.
  out = MakeCapital(1999, 9, 9, 5);
  FindCapitalByDate(nullptr, 3, 2015, 1, 1, &out);
  FindCapitalByDate(const_cast<CAPITAL_ITEM*>(&one), 0, 2015, 1, 1, &out);
  EXPECT_EQ(CapitalDateKey(out), 19990909);
}

TEST(EngineCapitalLookup, DateGreaterComparesTheDateOnly) {
  // Each pair gives the second record the larger share count, so a comparison that looked at
  // shares would be noticed. Equal dates must give false, as a sort needs a strict order.
  EXPECT_TRUE(CapitalDateGreater(MakeCapital(2012, 1, 2, 1), MakeCapital(2012, 1, 1, 9)));
  EXPECT_FALSE(CapitalDateGreater(MakeCapital(2012, 1, 1, 1), MakeCapital(2012, 1, 1, 9)));
  EXPECT_FALSE(CapitalDateGreater(MakeCapital(2011, 12, 31, 1), MakeCapital(2012, 1, 1, 9)));
}

PFIN_ITEM Item(int date, double value) {
  PFIN_ITEM it;
  it.date = date;
  it.value = value;
  return it;
}

// The list refers to the vector's own storage, so sorting the list reorders items itself. The
// vector must stay alive and must not grow while the list is in use.
HOST_VECTOR ListOf(std::vector<PFIN_ITEM>& items) { return enginetest::HostVectorOf(items); }

double ValueOf(const PFIN_ITEM& it) { return it.value; }

TEST(EnginePfinLookup, SeriesValueInEffectAtADate) {
  std::vector<PFIN_ITEM> items = {Item(20140101, 1), Item(20150101, 2)};  // oldest first
  HOST_VECTOR list = ListOf(items);
  SortPfinNewestFirst(&list);
  EXPECT_EQ(items[0].date, 20150101);
  const struct {
    int date;
    // A date before the oldest item gets that item, so 20130601 gives 1.
    double value;
  } cases[] = {{20130601, 1}, {20140101, 1}, {20141231, 1}, {20150101, 2}, {20200101, 2}};
  for (const auto& c : cases) {
    PFIN_ITEM out = Item(0, -1);
    FindPfinByDate(&list, c.date, &out);
    EXPECT_EQ(ValueOf(out), c.value) << c.date;
  }
}

TEST(EnginePfinLookup, EmptyOrAbsentListLeavesTheOutputAlone) {
  PFIN_ITEM out = Item(7, 7);
  FindPfinByDate(nullptr, 20150101, &out);
  std::vector<PFIN_ITEM> none;
  HOST_VECTOR empty = ListOf(none);
  FindPfinByDate(&empty, 20150101, &out);
  std::vector<PFIN_ITEM> items = {Item(20140101, 1)};
  HOST_VECTOR inverted = ListOf(items);
  auto first = inverted.first;  // a broken header (last before first) reads as empty
  inverted.first = inverted.last;
  inverted.last = first;
  EXPECT_EQ(PfinItemCount(&inverted), 0);
  FindPfinByDate(&inverted, 20150101, &out);
  EXPECT_EQ(ValueOf(out), 7.0);
}

TEST(EngineTradeMinutes, MinutesAndSecondsFromTheOpen) {
  const struct {
    // The break from 11:30 to 13:00 does not count, so both ends give 120. A time inside it still
    // runs on: 12:00 gives 150. Times before 9:30 are negative. Seconds are whole minutes times
    // 60, so 14:59:59 gives 239 and 14340.
    int hhmmss, minutes, seconds;
  } cases[] = {{93000, 0, 0},       {113000, 120, 7200}, {130000, 120, 7200},
               {145959, 239, 14340}, {90000, -30, -1800}, {120000, 150, 9000},
               {150000, 240, 14400}};
  for (const auto& c : cases) {
    // Start values that no case expects, so an output left unwritten is noticed.
    int minutes = 1234, seconds = 5678;
    TradeMinutesFromOpen(1, c.hhmmss, &minutes, &seconds);
    EXPECT_EQ(minutes, c.minutes) << c.hhmmss;
    EXPECT_EQ(seconds, c.seconds) << c.hhmmss;
  }
  TradeMinutesFromOpen(0, 93000, nullptr, nullptr);  // null outputs are skipped
}

}  // namespace

namespace {

TEST(EngineCapitalLookup, OnePassWalkMatchesTheLinearLookupOnEveryBar) {
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    // A small generator of its own gives the same records wherever unsigned has 32 bits. Unsigned
    // overflow wraps by definition, and the result uses the upper bits because the low bits of
    // such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  for (int round = 0; round < 200; ++round) {
    // Records mostly ascending, with duplicates and, in some rounds, out of order.
    std::vector<CAPITAL_ITEM> records;
    // Gives 0 to 7 records, so the empty list is covered.
    const int n = next(8);
    int year = 2000;
    for (int i = 0; i < n; ++i) {
      // In every third round the year moves by -2 to 2, which puts records out of order. Otherwise
      // it moves by 0 to 2.
      year += round % 3 == 0 ? next(5) - 2 : next(3);
      // The share count is the record's position, so records with the same date can still be told
      // apart.
      records.push_back(MakeCapital(year, 1 + next(12), 1 + next(28), i));
    }
    // One walk serves all 60 bars of a round, so whatever it keeps from one call to the next is
    // tested too.
    LinearCapitalWalk walk(records.data(), n);
    int barYear = 1998;
    for (int b = 0; b < 60; ++b) {
      // In every fourth round the bars may step back a year, so the walk cannot count on rising
      // dates. In the other rounds the year advances on about one bar in four.
      barYear += round % 4 == 0 ? next(3) - 1 : (next(4) == 0 ? 1 : 0);  // sometimes back in time
      const uint16_t y = static_cast<uint16_t>(barYear);
      const uint8_t m = static_cast<uint8_t>(1 + next(12)), d = static_cast<uint8_t>(1 + next(28));
      CAPITAL_ITEM expected, got;
      FindCapitalByDateLinear(records.data(), n, y, m, d, &expected);
      walk.Find(y, m, d, &got);
      ASSERT_EQ(std::memcmp(&expected, &got, sizeof(got)), 0) << "round " << round << " bar " << b;
    }
  }
}

}  // namespace
