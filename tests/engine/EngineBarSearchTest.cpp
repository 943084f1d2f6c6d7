/*
 * Checks the search for a bar by its time and the two ways of lining up an index's bars with a
 * security's bars. The search returns a position or -1. Both alignments return one index bar per
 * security bar, and they differ in what they do when the index has no bar for a time: the forward
 * scan gives up there, while the bisection repeats its last match. Closes reduces the resulting
 * bars to their closing prices, which show where each bar came from.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/EngineBarFixtures.h"
#include "engine/BarSearch.h"

namespace {

using enginetest::CloseOf;
using enginetest::DailyBars;
using enginetest::MakeBar;
using enginetest::MakeTime;

std::vector<float> Closes(const std::vector<KLINE_ITEM>& bars) {
  std::vector<float> out;
  for (const KLINE_ITEM& b : bars) out.push_back(CloseOf(b));
  return out;
}

TEST(EngineBarSearch, FindsExactTimeDownToTheSecond) {
  // The first two bars differ only in their seconds, so a comparison that stopped at the minute
  // could not tell them apart.
  const std::vector<KLINE_ITEM> bars = {MakeBar(MakeTime(2015, 1, 5, 9, 31, 0), 1),
                                        MakeBar(MakeTime(2015, 1, 5, 9, 31, 30), 2),
                                        MakeBar(MakeTime(2015, 1, 6, 9, 31, 0), 3)};
  const int n = static_cast<int>(bars.size());
  KLINE_TIME t = MakeTime(2015, 1, 5, 9, 31, 30);
  EXPECT_EQ(FindKLineByTime(bars.data(), n, &t, 0, n - 1), 1);
  t = MakeTime(2015, 1, 5, 9, 31, 0);
  EXPECT_EQ(FindKLineByTime(bars.data(), n, &t, 0, n - 1), 0);
  t = MakeTime(2015, 1, 6, 9, 31, 0);
  EXPECT_EQ(FindKLineByTime(bars.data(), n, &t, 0, n - 1), 2);
  t = MakeTime(2015, 1, 5, 9, 31, 15);  // between two bars
  EXPECT_EQ(FindKLineByTime(bars.data(), n, &t, 0, n - 1), -1);
  t = MakeTime(2014, 12, 31, 9, 31, 0);  // before the first
  EXPECT_EQ(FindKLineByTime(bars.data(), n, &t, 0, n - 1), -1);
  t = MakeTime(2016, 1, 1, 9, 31, 0);  // after the last
  EXPECT_EQ(FindKLineByTime(bars.data(), n, &t, 0, n - 1), -1);
}

TEST(EngineBarSearch, EveryBarOfALongSeriesIsFoundAndGapsAreNot) {
  std::vector<KLINE_ITEM> bars;
  // Only the odd days from 1 to 27 get a bar, 14 in each month and 168 in all. The day after any
  // bar is therefore a valid date without a bar, which the second lookup below relies on.
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 28; d += 2) bars.push_back(MakeBar(MakeTime(2014, m, d), 0));
  const int n = static_cast<int>(bars.size());
  for (int i = 0; i < n; ++i) {
    KLINE_TIME t = bars[i].time;
    EXPECT_EQ(FindKLineByTime(bars.data(), n, &t, 0, n - 1), i);
    t.day = static_cast<uint8_t>(t.day + 1);
    EXPECT_EQ(FindKLineByTime(bars.data(), n, &t, 0, n - 1), -1);
  }
}

TEST(EngineBarSearch, EmptyOrBadRangesGiveMinusOne) {
  // DailyBars takes days of January 2015, and each close is the day plus the second argument. The
  // bar of 2 January is thus at position 1.
  const std::vector<KLINE_ITEM> bars = DailyBars({1, 2, 3}, 0);
  KLINE_TIME t = MakeTime(2015, 1, 2);
  EXPECT_EQ(FindKLineByTime(bars.data(), 0, &t, 0, -1), -1);
  EXPECT_EQ(FindKLineByTime(bars.data(), -5, &t, 0, 2), -1);
  EXPECT_EQ(FindKLineByTime(nullptr, 3, &t, 0, 2), -1);
  EXPECT_EQ(FindKLineByTime(bars.data(), 3, nullptr, 0, 2), -1);
  EXPECT_EQ(FindKLineByTime(bars.data(), 3, &t, 2, 1), -1);
  // A range wider than the array is narrowed to it instead of reading past it.
  EXPECT_EQ(FindKLineByTime(bars.data(), 3, &t, -10, 100), 1);
}

TEST(EngineBarSearch, ForwardScanStopsAtTheFirstMissingBar) {
  // The security's closes are 1 to 4 and the index's are 101, 103 and 104, so a result below 100
  // is the security's own bar.
  const std::vector<KLINE_ITEM> bars = DailyBars({1, 2, 3, 4}, 0);
  const std::vector<KLINE_ITEM> index = DailyBars({1, 3, 4}, 100);
  std::vector<KLINE_ITEM> outBars, outIndex;
  AlignIndexByForwardScan(bars.data(), 4, index.data(), 3, outBars, outIndex);
  EXPECT_EQ(Closes(outBars), (std::vector<float>{1, 2, 3, 4}));
  // Day 2 is missing from the index, and from there on the security's own bars are used, even for
  // days 3 and 4, which the index does have.
  EXPECT_EQ(Closes(outIndex), (std::vector<float>{101, 2, 3, 4}));
}

TEST(EngineBarSearch, BisectionCarriesTheLastMatchForward) {
  const std::vector<KLINE_ITEM> bars = DailyBars({1, 2, 3, 4}, 0);
  const std::vector<KLINE_ITEM> index = DailyBars({1, 3, 4}, 100);
  std::vector<KLINE_ITEM> outBars, outIndex;
  AlignIndexByBisection(bars.data(), 4, index.data(), 3, outBars, outIndex);
  EXPECT_EQ(Closes(outBars), (std::vector<float>{1, 2, 3, 4}));
  // Same input as for the forward scan, but day 2 repeats 101 and the search picks up the index
  // again at day 3.
  EXPECT_EQ(Closes(outIndex), (std::vector<float>{101, 101, 103, 104}));
}

TEST(EngineBarSearch, BisectionKeepsOwnBarsBeforeTheFirstMatch) {
  const std::vector<KLINE_ITEM> bars = DailyBars({1, 2, 3, 4, 5}, 0);
  const std::vector<KLINE_ITEM> index = DailyBars({3, 5}, 100);
  std::vector<KLINE_ITEM> outBars, outIndex;
  AlignIndexByBisection(bars.data(), 5, index.data(), 2, outBars, outIndex);
  // Days 1 and 2 have no earlier match to repeat, so they keep their own closes. Day 4 lies after
  // the first match and repeats 103.
  EXPECT_EQ(Closes(outIndex), (std::vector<float>{1, 2, 103, 103, 105}));
}

TEST(EngineBarSearch, NullOrEmptyIndexKeepsTheSecuritysBars) {
  const std::vector<KLINE_ITEM> bars = DailyBars({1, 2}, 0);
  // Both alignments must treat a null index alike: variant 0 runs the forward scan, variant 1 the
  // bisection.
  for (int variant = 0; variant < 2; ++variant) {
    std::vector<KLINE_ITEM> outBars, outIndex;
    // A null buffer with a count that claims bars must not be read.
    if (variant == 0)
      AlignIndexByForwardScan(bars.data(), 2, nullptr, 50, outBars, outIndex);
    else
      AlignIndexByBisection(bars.data(), 2, nullptr, 50, outBars, outIndex);
    EXPECT_EQ(Closes(outIndex), (std::vector<float>{1, 2}));
    EXPECT_EQ(Closes(outBars), (std::vector<float>{1, 2}));
  }
}

TEST(EngineBarSearch, DuplicateIndexTimesTakeTheFirstAtTheScanPosition) {
  const std::vector<KLINE_ITEM> bars = DailyBars({2, 3}, 0);
  // Two index bars share 2 January. The first one is taken, and the spare 202 must not stop the
  // scan from reaching the bar of 3 January.
  std::vector<KLINE_ITEM> index = {MakeBar(MakeTime(2015, 1, 2), 201),
                                   MakeBar(MakeTime(2015, 1, 2), 202),
                                   MakeBar(MakeTime(2015, 1, 3), 203)};
  std::vector<KLINE_ITEM> outBars, outIndex;
  AlignIndexByForwardScan(bars.data(), 2, index.data(), 3, outBars, outIndex);
  EXPECT_EQ(Closes(outIndex), (std::vector<float>{201, 203}));
}

}  // namespace
