// WINNEREX, WINNER, LWINNER, PWINNER and PPART kernels: hand-computed shares, the scale
// boundary, float shares that stop the kernel, the mended faults, and the reused-buffer and
// grouped forms against one plain WINNER run per bar.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "builtins/ProfitShareKernels.h"
#include "tests/builtins/ChipOracle.h"
#include "tests/builtins/ProfitShareBars.h"
#include "tests/support/RandomSeries.h"
#include "tests/support/SeriesCheck.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;

int64_t Bin(double p) { return static_cast<int64_t>((p + 0.005) * 100); }

using namespace profittest;
using TestBars = ProfitTestBars;

// One bar 10.00 .. 10.03 (four cells), open 10.01, turnover t = 250 / 1000 in single precision:
// the seed's cell keeps 1 - t and every cell of the bar gets w = t / 4.
TEST(ProfitShareKernel, FirstBarSharesByHand) {
  TestBars t;
  t.Add(10.01, 10.00, 10.03, 10.02, 250, 1000);
  const double tt = static_cast<float>(250.0 / 1000.0), w = tt / 4;
  const double seed = 1.0 * (1 - tt) + w;
  struct Case {
    double p, want;
  };
  const Case cases[] = {
      {9.00, 0.0},  // below every price: the grid reaches down to P, whose cell is empty
      {10.00, 0.0 + w},
      {10.01, (0.0 + w) + seed},
      {10.02, ((0.0 + w) + seed) + w},
      {10.03, (((0.0 + w) + seed) + w) + w},
      {50.00, (((0.0 + w) + seed) + w) + w},  // above every price: the whole distribution
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    ExpectSameBits(WinnerEx(t, {c.p}), {c.want});
    ExpectSameBits(Winner(t, {c.p}), {c.want});
  }
}

TEST(ProfitShareKernel, OneCellFirstBar) {
  // Low = high: the open's cell keeps 1 - t and receives all of t.
  TestBars t;
  t.Add(12.5, 12.5, 12.5, 12.5, 300, 1200);
  const double tt = static_cast<float>(300.0 / 1200.0);
  ExpectSameBits(WinnerEx(t, {12.5}), {(1 - tt) + tt});
  ExpectSameBits(WinnerEx(t, {12.49}), {0.0});
}

TEST(ProfitShareKernel, ScaleStartsAboveTwentyOne) {
  // One bar 20.00 .. 21.19 opening at its low, last close C, read at P = 20.50. Scaled by
  // s = |trunc(C)| / 20 when that is above 1, the bar spans fewer cells and the share changes.
  auto expected = [](double scale) {
    auto s = [&](double v) { return scale == 1.0 ? F(v) : F(F(v) / scale); };
    const int64_t lo = Bin(s(20.00)), hi = Bin(s(21.19));
    const int64_t p = Bin(scale == 1.0 ? 20.50 : 20.50 / scale);
    const double tt = static_cast<float>(100.0 / 400.0), w = tt / static_cast<double>(hi - lo + 1);
    double share = 0.0 + (1.0 * (1 - tt) + w);
    for (int64_t c = lo + 1; c <= p; ++c) share = share + w;
    return share;
  };
  struct Case {
    double close, scale;
  };
  for (const Case c : {Case{20.99, 1.0}, Case{21.0, static_cast<float>(21.0 / 20.0)},
                       Case{20.0, 1.0}, Case{21.19, static_cast<float>(21.0 / 20.0)}}) {
    SCOPED_TRACE(c.close);
    TestBars t;
    t.Add(20.00, 20.00, 21.19, c.close, 100, 400);
    ASSERT_NE(expected(1.0), expected(1.05f));
    ExpectSameBits(Winner(t, {20.50}), {expected(c.scale)});
    ExpectSameBits(WinnerEx(t, {20.50}), {expected(1.0)});  // WINNEREX never scales
  }
}

TEST(ProfitShareKernel, ZeroFloatSharesStopTheKernel) {
  struct Case {
    const char* what;
    Series shares;
    int firstWithout;  // first bar without a result
  };
  const Case cases[] = {
      {"first bar zero", {0, 1000, 1000, 1000}, 0},
      {"first bar null", {N0, 1000, 1000, 1000}, 0},
      {"first bar below epsilon", {1e-17, 1000, 1000, 1000}, 0},
      {"zero at bar 2", {1000, 1000, 0, 1000}, 2},
      {"NaN at bar 3", {1000, 1000, 1000, std::numeric_limits<double>::quiet_NaN()}, 3},
      {"all usable", {1000, 1000, 1000, 1000}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBars t;
    for (int i = 0; i < 4; ++i) t.Add(10 + 0.1 * i, 9.9 + 0.1 * i, 10.2 + 0.1 * i, 10 + 0.1 * i, 100, c.shares[i]);
    const Series p(4, 10.35);
    for (const Series& got : {WinnerEx(t, p), Winner(t, p)}) {
      for (int i = 0; i < 4; ++i) {
        if (i < c.firstWithout) {
          EXPECT_NE(got[i], N0) << "bar " << i;
        } else {
          EXPECT_EQ(got[i], N0) << "bar " << i;
        }
      }
    }
    // LWINNER(1) and PWINNER(1) read 0 where their window has no result.
    const Series lw = LastWinner(t, Series(4, 1), p);
    for (int i = 0; i < 4; ++i) {
      const bool usable = c.shares[i] == 1000;
      EXPECT_EQ(lw[i] == 0.0, !usable) << "bar " << i;
    }
  }
}

TEST(ProfitShareKernel, NullPricesSkipTheirBarsButNotTheGrid) {
  // P = a five-bar mean: bars 0 .. 3 have none. They get no result, and their bars neither decay
  // nor spread the distribution, while the grid still holds the other P values.
  TestBars t;
  for (int i = 0; i < 8; ++i) t.Add(10 + 0.2 * i, 9.8 + 0.2 * i, 10.3 + 0.2 * i, 10 + 0.2 * i, 50 + i, 900);
  Series p(8, N0);
  for (int i = 4; i < 8; ++i) p[i] = 9.0 + i;  // P reaches 16, above every high
  const Series got = Winner(t, p);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], N0);
  // From bar 4 on, P lies above every price: the share is the whole distribution, which is 1
  // only up to rounding.
  for (int i = 4; i < 8; ++i) EXPECT_NEAR(got[i], 1.0, 1e-12) << "bar " << i;
  ExpectSameBits(got, chiporacle::Winner(t, p));
}

TEST(ProfitShareKernel, LastWinnerOfOneBarIsThatBarAlone) {
  // LWINNER(1, P) on bar i: seed at bar i's open, one decay and spread.
  TestBars t;
  t.Add(5.00, 4.90, 5.10, 5.00, 10, 100);
  t.Add(10.01, 10.00, 10.03, 10.02, 250, 1000);  // the bar of FirstBarSharesByHand
  const double tt = static_cast<float>(250.0 / 1000.0), w = tt / 4;
  const Series got = LastWinner(t, {1, 1}, {5.0, 10.02});
  EXPECT_EQ(got[1], ((0.0 + w) + (1.0 * (1 - tt) + w)) + w);
  EXPECT_EQ(LastWinner(t, {N0, 0}, {5.0, 10.02}), (Series{N0, N0}));   // null N, N < 1
  const Series two = LastWinner(t, {2, 2}, {5.0, 10.02});  // N = 2 fits on bar 1 only
  EXPECT_EQ(two[0], N0);
  EXPECT_NE(two[1], N0);
  EXPECT_EQ(LastWinner(t, {2, 3}, {5.0, 10.02}), (Series{N0, N0}));  // N = 3 does not fit
}

TEST(ProfitShareKernel, PastWinnerStartsOnBarN) {
  TestBars t;
  for (int i = 0; i < 6; ++i) t.Add(10 + 0.1 * i, 9.9 + 0.1 * i, 10.2 + 0.1 * i, 10 + 0.1 * i, 100, 1000);
  const Series p(6, 10.2);
  const Series got = PastWinner(t, Series(6, 2), p);
  const Series winner = Winner(t, p);  // no scale: WINNER's value at bar i - 2 on any history
  for (int i = 0; i < 2; ++i) EXPECT_EQ(got[i], N0);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(Bits(got[i]), Bits(winner[i - 2])) << "bar " << i;
}

TEST(ProfitShareKernel, UnusablePricesGiveNoResult) {
  const double inf = std::numeric_limits<double>::infinity();
  TestBars good;
  for (int i = 0; i < 3; ++i) good.Add(10, 9.5, 10.5, 10, 100, 1000, 1e9);
  // P in the billions (WINNER(AMOUNT)): a grid of about 1e11 cells is refused.
  EXPECT_EQ(Winner(good, Series(3, 1e9)), Series(3, N0));
  EXPECT_EQ(WinnerEx(good, Series(3, 1e9)), Series(3, N0));
  // Infinite or NaN P counts as no price: that bar has no result, the others do.
  const Series odd = {10, inf, std::numeric_limits<double>::quiet_NaN()};
  const Series got = Winner(good, odd);
  EXPECT_NE(got[0], N0);
  EXPECT_EQ(got[1], N0);
  EXPECT_EQ(got[2], N0);
  // An infinite high: no grid.
  TestBars bad = good;
  bad.high[1] = inf;
  EXPECT_EQ(Winner(bad, Series(3, 10)), Series(3, N0));
  // LWINNER(1): only the window of bar 1 meets the infinite high; it reads 0.
  const Series lwGood = LastWinner(good, Series(3, 1), Series(3, 10));
  ExpectSameBits(LastWinner(bad, Series(3, 1), Series(3, 10)), {lwGood[0], 0.0, lwGood[2]});
}

TEST(ProfitShareKernel, OpenOutsideItsBarIsClampedIntoTheBar) {
  struct Case {
    double open, same;
  };
  for (const Case c : {Case{12.0, 10.5}, Case{1e7, 10.5}, Case{9.0, 9.5}, Case{-4.0, 9.5}}) {
    SCOPED_TRACE(c.open);
    TestBars out, in;
    out.Add(c.open, 9.5, 10.5, 10, 100, 1000);
    in.Add(c.same, 9.5, 10.5, 10, 100, 1000);
    out.Add(10, 9.8, 10.4, 10, 200, 1000);
    in.Add(10, 9.8, 10.4, 10, 200, 1000);
    const Series p = {9.9, 10.1};
    ExpectSameBits(WinnerEx(out, p), WinnerEx(in, p));
    ExpectSameBits(Winner(out, p), Winner(in, p));
  }
}

TEST(ProfitShareKernel, ProfitPartTable) {
  const Series amount = {100, 200, 300, 400};
  struct Case {
    const char* what;
    Series n, shares, want;
  };
  const Case cases[] = {
      {"N = 0: nothing traded", Series(4, 0), Series(4, 50), Series(4, 1.0)},
      {"N = 2: window from bar i - 1", Series(4, 2), Series(4, 50),
       {N0, 1 - (100.0 + 200) / (50 * 100.0), 1 - (200.0 + 300) / (50 * 100.0), 1 - (300.0 + 400) / (50 * 100.0)}},
      {"N per bar, the window may not start before bar 0", {1, 3, 3, 4}, Series(4, 50),
       {1 - 100.0 / 5000, N0, 1 - ((100.0 + 200) + 300) / 5000, 1 - (((100.0 + 200) + 300) + 400) / 5000}},
      {"null or out-of-range N", {N0, 1e12, -5, std::numeric_limits<double>::quiet_NaN()}, Series(4, 50),
       {N0, N0, 1.0, N0}},
      {"float shares of bar i, zero ones give null", Series(4, 1), {50, 0, 25, N0},
       {1 - 100.0 / 5000, N0, 1 - 300.0 / 2500, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Series out(4, N0);
    k::ProfitPart(amount.data(), c.shares.data(), c.n.data(), 4, out.data());
    ExpectSameBits(out, c.want);
  }
}

// Random daily bars with prices crossing the scale boundary at 21, per-bar N, null P, and (in
// some rounds) a bar with zero float shares.
TestBars RandomBars(std::mt19937& rng, int n, double start, int zeroAt) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  TestBars t;
  lumo::testsupport::BandWalk(rng, n, {.start = start, .stepWidth = 0.08, .floor = 2.0, .ceiling = 45.0},
                              [&](int i, double, double lo, double hi) {
                                const double open = lo + (hi - lo) * u(rng), close = lo + (hi - lo) * u(rng);
                                t.Add(i % 9 == 4 ? lo : open, lo, hi, close, 1e5 * (1 + 20 * u(rng)),
                                      i == zeroAt ? 0.0 : 4e6);
                              });
  return t;
}

TEST(ProfitShareKernel, WindowedFormsMatchOneWinnerRunPerBar) {
  std::mt19937 rng(20150106);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int round = 0; round < 16; ++round) {
    const int n = 1 + static_cast<int>(u(rng) * 90);
    const double start = round % 4 == 0 ? 8.0 : (round % 4 == 1 ? 20.5 : (round % 4 == 2 ? 30 : 40));
    const TestBars t = RandomBars(rng, n, start, round % 3 == 0 ? n / 2 : -1);
    Series p(n), nn(n);
    for (int i = 0; i < n; ++i) {
      p[i] = i < 4 && round % 2 == 0 ? N0 : t.close[i] * (0.9 + 0.2 * u(rng));
      nn[i] = i % 10 == 7 ? N0 : (round % 5 == 0 ? 1 + i % 4 : std::floor(1 + u(rng) * 12) + 0.5);
    }
    SCOPED_TRACE(round);
    ExpectSameBits(Winner(t, p), chiporacle::Winner(t, p));
    ExpectSameBits(LastWinner(t, nn, p), chiporacle::LastWinner(t, nn, p));
    ExpectSameBits(PastWinner(t, nn, p), chiporacle::PastWinner(t, nn, p));
  }
}

TEST(ProfitShareKernel, WorkingStorageStaysWithinOneGridAndOneWindow) {
  // 3,000 bars between 8 and 40: the grid holds at most 3,200 or so cells; the scaled copies and
  // results one window each. One WINNER run per bar with its own distribution would hold
  // 3,000 grids.
  std::mt19937 rng(7);
  const int n = 3000;
  const TestBars t = RandomBars(rng, n, 15, -1);
  const Series p(t.close.begin(), t.close.end());
  Series out(n, N0);
  for (int form = 0; form < 2; ++form) {
    k::WinnerWork work;
    if (form == 0) {
      k::LastWinner(t.View(), Series(n, 20).data(), p.data(), n, out.data(), work);
    } else {
      k::PastWinner(t.View(), Series(n, 20).data(), p.data(), n, out.data(), work);
    }
    EXPECT_LE(work.cells.capacity(), 5000u);  // highs stay below 46.4
    for (const std::vector<double>* v : {&work.open, &work.high, &work.low, &work.close, &work.price, &work.result}) {
      EXPECT_LE(v->capacity(), static_cast<size_t>(n));
    }
    EXPECT_LE(work.want.capacity(), static_cast<size_t>(n));
  }
}

}  // namespace

namespace {

// WINNER's scale comes from the last close as recorded, also when it lies outside its bar.
// Bar 0: one cell at 10, no turnover (the seed keeps 1). Bar 1: one cell at `level`, turnover
// 0.5. P = 18.994 sits in the cell below 19.00 unscaled (bin 1899 < 1900: share 0.5) but in the
// same cell scaled by 1.25 (15.1952 -> bin 1520 = bin of 19 / 1.25: share 0.5 + 0.5).
TEST(ProfitShareKernel, ScaleReadsTheRecordedLastClose) {
  struct Case {
    const char* what;
    double level, close, want;
  };
  const Case cases[] = {
      {"close 25 above a bar at 19: scaled", 19.0, 25.0, 1.0},
      {"close 19 inside a bar at 19: not scaled", 19.0, 19.0, 0.5},
      {"close 20.5 above a bar at 19: not scaled (trunc 20)", 19.0, 20.5, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBars t;
    t.Add(10, 10, 10, 10, 0, 1000);
    t.Add(c.level, c.level, c.level, c.close, 500, 1000);
    const Series p = {N0, 18.994};
    ExpectSameBits(Winner(t, p), {N0, c.want});
    const Series w1 = PastWinner(t, {N0, N0}, p);  // no windows: nothing read
    EXPECT_EQ(w1, Series(2, N0));
    ExpectSameBits(LastWinner(t, {N0, 2}, p), {N0, c.want});
  }
}

// PWINNER reads WINNER over bars 0 .. e; its scale is that of bar e's recorded close.
TEST(ProfitShareKernel, PastWinnerScaleReadsTheRecordedClose) {
  TestBars t;
  t.Add(10, 10, 10, 10, 0, 1000);
  t.Add(19, 19, 19, 25, 500, 1000);  // close above its bar: WINNER over 0 .. 1 is scaled
  t.Add(10, 10, 10, 10, 0, 1000);
  const Series p = {N0, 18.994, N0};
  ExpectSameBits(PastWinner(t, {N0, N0, 1}, p), {N0, N0, 1.0});
}

}  // namespace

namespace {

// Opens and closes outside their bars (the last close on either side of 21): the kernels clamp
// only the first open's cell and read the scale from the recorded close, as the plain form does.
TEST(ProfitShareKernel, PricesOutsideTheirBarsMatchOneWinnerRunPerBar) {
  std::mt19937 rng(20150109);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int round = 0; round < 12; ++round) {
    const int n = 2 + static_cast<int>(u(rng) * 50);
    TestBars t = RandomBars(rng, n, round % 2 == 0 ? 18.0 : 24.0, -1);
    for (int i = 0; i < n; ++i) {
      if (i == 0 || u(rng) < 0.2) t.open[i] = F(t.open[i] * (u(rng) < 0.5 ? 0.8 : 1.25));
      if (u(rng) < 0.3) t.close[i] = F(t.close[i] * (u(rng) < 0.5 ? 0.8 : 1.25));
    }
    Series p(n), nn(n);
    for (int i = 0; i < n; ++i) {
      p[i] = t.close[i] * (0.9 + 0.2 * u(rng));
      nn[i] = 1 + std::floor(u(rng) * 10);
    }
    SCOPED_TRACE(round);
    ExpectSameBits(Winner(t, p), chiporacle::Winner(t, p));
    ExpectSameBits(LastWinner(t, nn, p), chiporacle::LastWinner(t, nn, p));
    ExpectSameBits(PastWinner(t, nn, p), chiporacle::PastWinner(t, nn, p));
  }
}

}  // namespace
