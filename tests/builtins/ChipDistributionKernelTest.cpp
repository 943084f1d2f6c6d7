// COST and COSTEX kernels: a hand-computed distribution bit for bit, the rules of the read-outs,
// the price scale, the mended faults, and the fused kernel against the plain order.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "builtins/ChipDistributionKernels.h"
#include "tests/builtins/ChipOracle.h"
#include "tests/support/RandomSeries.h"
#include "tests/support/SeriesCheck.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;
constexpr double kC1 = static_cast<double>(0.01f);

double F(double v) { return static_cast<float>(v); }  // a bar price as the records hold it

struct TestBars {
  Series high, low, close, amount, turnover;
  void Add(double lo, double hi, double c, double amt, double t) {
    low.push_back(F(lo));
    high.push_back(F(hi));
    close.push_back(F(c));
    amount.push_back(amt);
    turnover.push_back(t);
  }
  k::ChipBars View() const { return k::ChipBars{high.data(), low.data(), close.data(), amount.data()}; }
  int Count() const { return static_cast<int>(high.size()); }
  chiporacle::Bars Oracle() const {
    chiporacle::Bars b;
    b.high = high, b.low = low, b.close = close, b.amount = amount;
    return b;
  }
};

Series Cost(const TestBars& b, const Series& n) {
  Series out(b.high.size(), N0);
  k::ChipCost(b.View(), b.turnover.data(), n.data(), b.Count(), out.data());
  return out;
}

Series CostEx(const TestBars& b, const Series& a, const Series& bb) {
  Series out(b.high.size(), N0);
  k::ChipCostEx(b.View(), b.turnover.data(), a.data(), bb.data(), b.Count(), out.data());
  return out;
}

// The chip-weighted average of the cells lo .. hi - 1 of d on a grid starting at bin minBin,
// summed from cell 0 upwards as the read-out defines it.
double AverageBetween(const Series& d, int64_t minBin, int lo, int hi) {
  double cumLo = 0, cumHi = 0, wLo = 0, wHi = 0, cum = 0, w = 0;
  for (int j = 0; j < hi; ++j) {
    cum += d[j];
    w += static_cast<double>(minBin + j) * kC1 * d[j];
    if (j + 1 == lo) cumLo = cum, wLo = w;
  }
  cumHi = cum, wHi = w;
  return (wHi - wLo) / (cumHi - cumLo);
}

// Three bars on the grid 10.00 .. 10.04 (five cells, bin 1000 first):
//  bar 0: one cell at 10.00, amount 1000                 -> D = [1000, 0, 0, 0, 0]
//  bar 1: 10.00 .. 10.04, close 10.03: lo 0, hi 4, c 3, apex (0 + 4 + 6) >> 2 = 2; turnover
//         0.25 decays D to [750, 0, ...]; s = 800 / 2^2 = 200, t = 800 / (2 x -2) = -200 give
//         the triangle [0, 200, 400, 200, 0]               -> D = [750, 200, 400, 200, 0]
//  bar 2: 10.01 .. 10.03, close 10.01: lo 1, hi 3, c 1, apex (1 + 3 + 2) >> 2 = 1 = lo; turnover
//         0.5 halves D, then all 600 go to the apex        -> D = [375, 700, 200, 100, 0]
TestBars ThreeBars() {
  TestBars b;
  b.Add(10.00, 10.00, 10.00, 1000, 0.1);
  b.Add(10.00, 10.04, 10.03, 800, 0.25);
  b.Add(10.01, 10.03, 10.01, 600, 0.5);
  return b;
}
const Series kD0 = {1000, 0, 0, 0, 0}, kD1 = {750, 200, 400, 200, 0}, kD2 = {375, 700, 200, 100, 0};

TEST(ChipDistributionKernel, ThreeBarCostBitForBit) {
  // Totals 1000, 1550, 1375. Targets N x c1 x total: 50 -> 499.99..., reached at cell 0;
  // 70 -> 1084.99..., running sums 750, 950, 1350: cell 2; 95 -> 1306.2..., sums 375, 1075,
  // 1275, 1375: cell 3. A cell k maps onto k x (maxHigh - minLow) / 5 + minLow.
  const double range = F(10.04) - 10.0;
  const Series want = {0.0 * range / 5 + 10.0, 2.0 * range / 5 + 10.0, 3.0 * range / 5 + 10.0};
  ExpectSameBits(Cost(ThreeBars(), {50, 70, 95}), want);
}

TEST(ChipDistributionKernel, ThreeBarCostExBitForBit) {
  // A = 20 is above the grid (cell count clamped to the top cell, 4); B = 10.015 gives
  // trunc(1001.5 - 1000) = 1. Bar 0 has no chips in cells 1 .. 3: a zero difference, null.
  const Series a(3, 20.0), b(3, 10.015);
  const Series want = {N0, AverageBetween(kD1, 1000, 1, 4), AverageBetween(kD2, 1000, 1, 4)};
  ExpectSameBits(CostEx(ThreeBars(), a, b), want);
  // The same range read with A and B swapped: both differences change sign.
  ExpectSameBits(CostEx(ThreeBars(), b, a), want);
  // From the bottom of the grid (B below every price: an empty sum).
  const Series low(3, 5.0);
  const Series fromBottom = {AverageBetween(kD0, 1000, 0, 4), AverageBetween(kD1, 1000, 0, 4),
                             AverageBetween(kD2, 1000, 0, 4)};
  ExpectSameBits(CostEx(ThreeBars(), a, low), fromBottom);
}

TEST(ChipDistributionKernel, CostReadOutRules) {
  const double range = F(10.04) - 10.0;
  const double top = 5.0 * range / 5 + 10.0;  // no cell reaches the target: k = bins
  struct Case {
    const char* what;
    double n;
    Series want;
  };
  const Case cases[] = {
      {"N = 0 gives cell 0, the lowest low", 0, {10.0, 10.0, 10.0}},
      {"N below 0 likewise", -20, {10.0, 10.0, 10.0}},
      {"N = 100 reaches 100 x c1 of the total: the last non-empty cell", 100,
       {10.0, 3.0 * range / 5 + 10.0, 3.0 * range / 5 + 10.0}},
      {"N above 100 is unreachable: the top of the range", 101, {top, top, top}},
      {"a null N is unreachable too", N0, {top, top, top}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameBits(Cost(ThreeBars(), Series(3, c.n)), c.want);
  }
}

TEST(ChipDistributionKernel, ApexOnTheLowOrHighCellTakesTheWholeAmount) {
  // lo 0, hi 2, close cell 0: apex (0 + 2 + 0) >> 2 = 0 = lo. Were it a triangle, cell 0 would
  // get nothing. Cell 0 holding all 900 shows as COST(50) = the lowest low and COSTEX over
  // cells 0 .. 1 (A = 10.02 -> 2 cells) = 10.00 x c1 x 100.
  TestBars b;
  b.Add(10.00, 10.02, 10.00, 900, 0.0);
  ExpectSameBits(Cost(b, {50}), {10.0});
  ExpectSameBits(CostEx(b, {20.0}, {0.0}), {1000 * kC1 * 900 / 900});
  // lo 0, hi 2, close cell 2: apex (0 + 2 + 4) >> 2 = 1, a true triangle [0, 900, 0]: COST(50)
  // reaches the target at cell 1.
  TestBars mid;
  mid.Add(10.00, 10.02, 10.02, 900, 0.0);
  ExpectSameBits(Cost(mid, {50}), {1.0 * (F(10.02) - 10.0) / 3 + 10.0});
  // lo 0, hi 3, close cell 3: apex (0 + 3 + 6) >> 2 = 2, triangle s = 900 / 4, t = 900 / -2:
  // cells [0, 225, 450, 0] (total 675). COST(40): target 0.4 x 675 = 270: 0, 225, 675 -> cell 2.
  TestBars lean;
  lean.Add(10.00, 10.03, 10.03, 900, 0.0);
  ExpectSameBits(Cost(lean, {40}), {2.0 * (F(10.03) - 10.0) / 4 + 10.0});
}

TEST(ChipDistributionKernel, PriceScaleAboveALastCloseOfTwenty) {
  // Two one-cell bars at 10 and at the last close L; COST(100) reaches its target at L's cell.
  struct Case {
    double last;
    bool scaled;
  };
  for (const Case c : {Case{20.0, false}, Case{20.01, true}, Case{19.99, false}, Case{40.0, true}}) {
    SCOPED_TRACE(c.last);
    TestBars b;
    b.Add(10, 10, 10, 100, 0);
    b.Add(c.last, c.last, c.last, 100, 0);
    auto bin = [](double p) { return static_cast<int64_t>((p + 0.005) * 100); };
    auto readOut = [&](double lo, double hi) {
      const int64_t bins = bin(hi) - bin(lo) + 1;
      return static_cast<double>(bins - 1) * (hi - lo) / static_cast<double>(bins) + lo;
    };
    const double plain = readOut(10.0, F(c.last));
    const double scale = static_cast<float>(F(c.last) / 20.0);
    const double withScale = readOut(F(10.0 / scale), F(F(c.last) / scale)) * scale;
    if (c.last != 20.0) {  // a factor of exactly 1 changes nothing
      ASSERT_NE(plain, withScale);
    }
    EXPECT_EQ(Cost(b, {100, 100})[1], c.scaled ? withScale : plain);
  }
}

TEST(ChipDistributionKernel, CostExWithEqualPricesRepeatsThePreviousBar) {
  const TestBars b = ThreeBars();
  const Series same(3, 10.03);
  ExpectSameBits(CostEx(b, same, same), {N0, N0, N0});
  // Bar 1 has a value; equal prices on bar 2 repeat it.
  const Series a = {20, 20, 10.03}, bb = {10.015, 10.015, 10.03};
  const Series got = CostEx(b, a, bb);
  EXPECT_EQ(got[0], N0);
  EXPECT_EQ(got[1], AverageBetween(kD1, 1000, 1, 4));
  EXPECT_EQ(Bits(got[2]), Bits(got[1]));
}

TEST(ChipDistributionKernel, CostExWithoutChipsBetweenThePricesIsNull) {
  // A turnover of 2 flips bar 0's 100 chips to -100; bar 1 adds 100 at 10.01: cells 0 .. 1 hold
  // -100 and 100, which sum to nothing while their weighted sum is 100 x c1. No average exists.
  TestBars b;
  b.Add(10.00, 10.00, 10.00, 100, 0);
  b.Add(10.01, 10.01, 10.01, 100, 2);
  b.Add(10.02, 10.02, 10.02, 0, 0);
  const Series got = CostEx(b, Series(3, 20), Series(3, 0));
  EXPECT_EQ(got[0], 1000 * kC1 * 100 / 100);
  EXPECT_EQ(got[1], N0);
  EXPECT_EQ(got[2], N0);  // the same cells on bar 2
}

TEST(ChipDistributionKernel, CloseOutsideItsBarIsClampedIntoTheBar) {
  // A close above the high acts as a close at the high, one below the low as one at the low.
  // (The bar is not the last one: the last close, as recorded, also sets the price scale.)
  struct Case {
    double close, same;
  };
  for (const Case c : {Case{12.0, 11.0}, Case{1e6, 11.0}, Case{9.0, 10.0}, Case{-3.0, 10.0}}) {
    SCOPED_TRACE(c.close);
    TestBars out, in;
    out.Add(10, 11, 10.5, 500, 0.2);
    out.Add(10.2, 11, c.close, 700, 0.3);
    out.Add(10.1, 10.9, 10.4, 300, 0.1);
    in.Add(10, 11, 10.5, 500, 0.2);
    in.Add(10.2, 11, c.same, 700, 0.3);
    in.Add(10.1, 10.9, 10.4, 300, 0.1);
    const Series n = {30, 60, 45};
    ExpectSameBits(Cost(out, n), Cost(in, n));
    const Series a(3, 10.7), b(3, 10.3);
    ExpectSameBits(CostEx(out, a, b), CostEx(in, a, b));
  }
}

TEST(ChipDistributionKernel, UnusablePricesGiveNullBarsWithoutAGrid) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double lo, hi, close;
  };
  const Case cases[] = {
      {"infinite high", 10, inf, 10},
      {"NaN low", nan, 11, 10},
      {"NaN close", 10, 11, nan},
      {"prices in the billions: a grid of 1e11 cells", 1, 1e9, 5e8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBars b;
    b.Add(10, 11, 10.5, 500, 0.1);
    b.low.push_back(c.lo), b.high.push_back(c.hi), b.close.push_back(c.close);
    b.amount.push_back(100), b.turnover.push_back(0.1);
    b.Add(10, 11, 10.5, 500, 0.1);
    ExpectSameBits(Cost(b, Series(3, 50)), Series(3, N0));
    ExpectSameBits(CostEx(b, Series(3, 11), Series(3, 10)), Series(3, N0));
  }
}

TEST(ChipDistributionKernel, AllBarsAtOnePriceGiveThatPrice) {
  // One cell: the range is zero, every read-out maps onto the lowest low.
  TestBars b;
  for (int i = 0; i < 4; ++i) b.Add(12.34, 12.34, 12.34, 100 + i, 0.1 * i);
  ExpectSameBits(Cost(b, {0, 50, 100, 200}), Series(4, F(12.34)));
}

TEST(ChipDistributionKernel, NoBarsWriteNothing) {
  Series out(1, N0);
  const Series one(1, 1.0);
  k::ChipCost(k::ChipBars{one.data(), one.data(), one.data(), one.data()}, one.data(), one.data(), 0,
              out.data());
  k::ChipCostEx(k::ChipBars{one.data(), one.data(), one.data(), one.data()}, one.data(), one.data(),
                one.data(), 0, out.data());
  EXPECT_EQ(out[0], N0);
  double hi = 0, lo = 0;
  EXPECT_FALSE(k::PriceRange(one.data(), one.data(), 0, &hi, &lo));
  EXPECT_EQ(hi, 2.2250738585072014e-308);
  EXPECT_EQ(lo, DBL_MAX);
}

// Random daily bars: a walk of closes, lows and highs around them, some ties, turnovers up to
// 0.3 with a few zero days.
TestBars RandomBars(std::mt19937& rng, int n, double start) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  TestBars b;
  lumo::testsupport::BandWalk(rng, n, {.start = start, .stepWidth = 0.06, .floor = 1.0},
                              [&](int i, double, double lo, double hi) {
                                const double c = (i % 7 == 3) ? lo : (i % 11 == 5 ? hi : lo + (hi - lo) * u(rng));
                                const double t = (i % 13 == 0) ? 0.0 : 0.3 * u(rng);
                                b.Add(lo, hi, c, 1e6 * (1 + 9 * u(rng)), t);
                              });
  return b;
}

TEST(ChipDistributionKernel, FusedPassMatchesThePlainOrderOnRandomBars) {
  std::mt19937 rng(20150105);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int round = 0; round < 24; ++round) {
    const int n = 1 + static_cast<int>(u(rng) * 120);
    const double start = round % 3 == 0 ? 8.0 : (round % 3 == 1 ? 19.5 : 35.0);  // scaled or not
    const TestBars b = RandomBars(rng, n, start);
    Series pct(n), a(n), bb(n);
    for (int i = 0; i < n; ++i) {
      pct[i] = i % 17 == 4 ? N0 : 120 * u(rng) - 10;
      a[i] = i % 19 == 2 ? N0 : start * (0.7 + 0.6 * u(rng));
      bb[i] = i % 5 == 0 ? a[i] : start * (0.7 + 0.6 * u(rng));
    }
    SCOPED_TRACE(round);
    ExpectSameBits(Cost(b, pct), chiporacle::Cost(b.Oracle(), b.turnover, pct));
    ExpectSameBits(CostEx(b, a, bb), chiporacle::CostEx(b.Oracle(), b.turnover, a, bb));
  }
}

}  // namespace

namespace {

// The price scale is read from the last bar's close as recorded, even when that close lies
// outside its bar (only the cell it maps to is clamped into the bar). Bar 0 is one cell at 10,
// the last bar one cell at `level` with its close at `close`; COST(100) on the last bar reaches
// its target at the last bar's cell, the top of the grid.
TEST(ChipDistributionKernel, ScaleReadsTheRecordedLastClose) {
  auto readOut = [](double lo, double hi) {
    auto bin = [](double p) { return static_cast<int64_t>((p + 0.005) * 100); };
    const int64_t bins = bin(hi) - bin(lo) + 1;
    return static_cast<double>(bins - 1) * (hi - lo) / static_cast<double>(bins) + lo;
  };
  struct Case {
    const char* what;
    double level, close, scale;  // scale 1: none
  };
  const Case cases[] = {
      {"close above a high below 20: scaled by the close", 19.0, 25.0, static_cast<float>(F(25.0) / 20.0)},
      {"close below a low above 20: not scaled", 25.0, 19.0, 1.0},
      {"close inside its bar: scaled by it", 25.0, 25.0, static_cast<float>(F(25.0) / 20.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBars b;
    b.Add(10, 10, 10, 100, 0);
    b.Add(c.level, c.level, c.close, 100, 0);
    const double want = c.scale == 1.0
                            ? readOut(10.0, F(c.level))
                            : readOut(F(10.0 / c.scale), F(F(c.level) / c.scale)) * c.scale;
    EXPECT_EQ(Bits(Cost(b, {100, 100})[1]), Bits(want)) << Cost(b, {100, 100})[1] << " vs " << want;
  }
}

}  // namespace

namespace {

// Records with closes outside their bars (the last bar's among them, on both sides of 20): the
// kernel clamps only the close's cell, as the plain form does.
TEST(ChipDistributionKernel, ClosesOutsideTheirBarsMatchThePlainOrder) {
  std::mt19937 rng(20150108);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int round = 0; round < 24; ++round) {
    const int n = 2 + static_cast<int>(u(rng) * 60);
    const double start = round % 2 == 0 ? 17.0 : 23.0;
    TestBars b = RandomBars(rng, n, start);
    for (int i = 0; i < n; ++i) {
      if (i == n - 1 || u(rng) < 0.2) b.close[i] = F(b.close[i] * (u(rng) < 0.5 ? 0.7 : 1.4));
    }
    Series pct(n), a(n), bb(n);
    for (int i = 0; i < n; ++i) {
      pct[i] = 100 * u(rng);
      a[i] = start * (0.8 + 0.4 * u(rng));
      bb[i] = start * (0.8 + 0.4 * u(rng));
    }
    SCOPED_TRACE(round);
    ExpectSameBits(Cost(b, pct), chiporacle::Cost(b.Oracle(), b.turnover, pct));
    ExpectSameBits(CostEx(b, a, bb), chiporacle::CostEx(b.Oracle(), b.turnover, a, bb));
  }
}

}  // namespace

namespace {

// Bars that trade below zero: the grid reaches up to 0 (the highest high starts at the
// smallest positive double), far above the bars, and only the cells the bars reach are held.
// Turnovers above 1 make the decay negative, an infinite or NaN one turns the cells it decays
// into NaN; prices A and B reach from below the bars to far above them (the top cell).
TEST(ChipDistributionKernel, BarsBelowZeroMatchThePlainOrder) {
  std::mt19937 rng(20270104);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double inf = std::numeric_limits<double>::infinity();
  for (int round = 0; round < 24; ++round) {
    const int n = 1 + static_cast<int>(u(rng) * 40);
    const double level = round % 3 == 0 ? -3.0 : (round % 3 == 1 ? -40.0 : -0.2);
    TestBars b;
    double p = level;
    for (int i = 0; i < n; ++i) {
      p = std::fmin(-0.05, p + (u(rng) - 0.5) * 0.4);
      const double lo = p - 0.3 * u(rng), hi = p + 0.04 * u(rng);
      double t = 0.3 * u(rng);
      if (round % 4 == 1 && u(rng) < 0.3) t = 1.5 + u(rng);
      if (round % 4 == 2 && i == n / 2) t = inf;
      if (round % 4 == 3 && i == n / 2) t = std::nan("");
      b.Add(lo, hi, lo + (hi - lo) * u(rng), 1e6 * (1 + 9 * u(rng)), t);
    }
    Series pct(n), a(n), bb(n);
    const double spots[] = {level * 2, level, p, 0.0, 5.0, 1e6, N0};
    for (int i = 0; i < n; ++i) {
      pct[i] = i % 9 == 4 ? N0 : 120 * u(rng) - 10;
      a[i] = u(rng) < 0.5 ? b.low[i] + (b.high[i] - b.low[i]) * u(rng) : spots[rng() % 7];
      bb[i] = u(rng) < 0.5 ? b.low[i] : spots[rng() % 7];
    }
    SCOPED_TRACE(round);
    ExpectSameBits(Cost(b, pct), chiporacle::Cost(b.Oracle(), b.turnover, pct));
    ExpectSameBits(CostEx(b, a, bb), chiporacle::CostEx(b.Oracle(), b.turnover, a, bb));
  }
}

// Three one-cell bars fill every cell they reach (bins -99 .. -97); the grid runs on up to bin 0.
// Bar 3's infinite turnover turns those cells into -inf and the 97 empty cells above into NaN,
// so the sum of the whole grid is NaN: COST's target is never met and it reads the top, where
// the bars' cells alone would give -inf and the lowest low.
TEST(ChipDistributionKernel, EmptyCellsAboveTheBarsStillCount) {
  const double inf = std::numeric_limits<double>::infinity();
  TestBars b;
  b.Add(-1.00, -1.00, -1.00, 1000, 0.1);
  b.Add(-0.99, -0.99, -0.99, 1000, 0.1);
  b.Add(-0.98, -0.98, -0.98, 1000, 0.1);
  b.Add(-0.99, -0.99, -0.99, 1000, inf);
  const Series pct(4, 50.0), a(4, 1e6), bb(4, -1.0);
  const Series cost = Cost(b, pct);
  ExpectSameBits(cost, chiporacle::Cost(b.Oracle(), b.turnover, pct));
  EXPECT_GT(cost[3], -0.5);  // the top of the range, not the lowest low
  ExpectSameBits(CostEx(b, a, bb), chiporacle::CostEx(b.Oracle(), b.turnover, a, bb));
}

}  // namespace
