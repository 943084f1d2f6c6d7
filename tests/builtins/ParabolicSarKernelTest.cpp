// The stop-and-reverse kernel: starts, reversals both ways, the acceleration and its limit,
// skipped bars and the first bar, worked out by hand on small sets of bars.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "builtins/ParabolicSarKernels.h"

namespace {

namespace k = lumo::kernels;
using Series = std::vector<double>;
constexpr double N0 = DBL_MAX;

double F(double v) { return static_cast<float>(v); }

struct Bars {
  Series high, low, close;
  void Add(double lo, double hi, double c) {
    low.push_back(F(lo)), high.push_back(F(hi)), close.push_back(F(c));
  }
};

// Highest / lowest of the n bars ending at bar i (fewer at the start).
Series Extreme(const Series& x, const Series& n, bool highest) {
  Series out(x.size(), N0);
  for (size_t i = 0; i < x.size(); ++i) {
    if (n[i] == N0) continue;
    const long w = static_cast<long>(n[i]);
    double e = x[i];
    for (long j = static_cast<long>(i); j >= 0 && j > static_cast<long>(i) - w; --j) {
      e = highest ? (x[j] > e ? x[j] : e) : (x[j] < e ? x[j] : e);
    }
    out[i] = e;
  }
  return out;
}

struct SarRun {
  Series sar, turn;
};

SarRun Sar(const Bars& b, const Series& n, double step, double limit) {
  const Series hh = Extreme(b.high, n, true), ll = Extreme(b.low, n, false);
  SarRun r{Series(b.high.size(), N0), Series(b.high.size(), N0)};
  const k::SarInputs in{b.high.data(), b.low.data(), hh.data(), ll.data(), b.close.data()};
  k::ParabolicStop(in, n.data(), static_cast<int>(n.size()), step, limit, r.sar.data(), r.turn.data());
  // SAR and SARTURN computed alone give the same lines.
  Series alone(b.high.size(), N0);
  k::ParabolicStop(in, n.data(), static_cast<int>(n.size()), step, limit, alone.data(), nullptr);
  EXPECT_EQ(alone, r.sar);
  return r;
}

double Min3(double a, double b, double c) { return (b < a ? (c < b ? c : b) : (c < a ? c : a)); }
double Max3(double a, double b, double c) { return (b > a ? (c > b ? c : b) : (c > a ? c : a)); }

// Seven bars that rise, turn down on bar 3 and up again on bar 5 (windows of 2 bars).
Bars Swings() {
  Bars b;
  b.Add(10.0, 11.0, 10.5);
  b.Add(10.2, 11.2, 10.8);  // start: 10.8 > 10.5, rising
  b.Add(10.5, 11.5, 11.4);
  b.Add(9.9, 10.6, 10.0);   // the low crosses the stop: falling
  b.Add(9.5, 10.4, 9.6);
  b.Add(9.6, 11.6, 11.5);   // the high crosses the stop: rising
  b.Add(9.8, 11.9, 11.8);
  return b;
}

TEST(ParabolicSarKernel, ReversalsBothWays) {
  const Bars b = Swings();
  const double st = 2.0 / 100, lim = 20.0 / 100;
  const Series& H = b.high;
  const Series& L = b.low;
  // Bar 1: stop from LLV of bar 0 = L0; H1 > H0 so AF = 2 steps; pulled towards H0, then held
  // at or below L0 and L1.
  const double s1 = Min3(L[0] + (st + st) * (H[0] - L[0]), L[0], L[1]);
  const double s2 = Min3(s1 + ((st + st) + st) * (H[1] - s1), L[1], L[2]);
  ASSERT_GT(s2, L[3]);                          // bar 3's low is below the stop
  const double s3 = H[2] > H[3] ? H[2] : H[3];  // HHV(H, 2) on bar 3
  const double s4 = Max3(s3 + (st + st) * (L[3] - s3), H[3], H[4]);  // L4 < L3: AF = 2 steps
  ASSERT_LT(s4, H[5]);                          // bar 5's high is above the stop
  const double s5 = L[4] < L[5] ? L[4] : L[5];  // LLV(L, 2) on bar 5
  const double s6 = Min3(s5 + (st + st) * (H[5] - s5), L[5], L[6]);  // after the turn: 2 steps
  const SarRun r = Sar(b, Series(7, 2), st, lim);
  EXPECT_EQ(r.sar, (Series{N0, s1, s2, s3, s4, s5, s6}));
  EXPECT_EQ(r.turn, (Series{N0, 1, 0, -1, 0, 1, 0}));
}

TEST(ParabolicSarKernel, LimitBelowStepAppliesFromTheFirstBar) {
  const Bars b = Swings();
  const double st = 2.0 / 100, lim = 1.0 / 100;
  const double s1 = Min3(b.low[0] + lim * (b.high[0] - b.low[0]), b.low[0], b.low[1]);
  const double s2 = Min3(s1 + lim * (b.high[1] - s1), b.low[1], b.low[2]);
  const SarRun r = Sar(b, Series(7, 2), st, lim);
  EXPECT_EQ(r.sar[1], s1);
  EXPECT_EQ(r.sar[2], s2);
}

TEST(ParabolicSarKernel, StartBarRules) {
  const double st = 0.02, lim = 0.2;
  struct Case {
    const char* what;
    double lo1, hi1, c1;
    double sar1, turn1;
  };
  // Bar 0: 10 .. 11, close 10.5. A start close equal to the first starts falling, the stop at
  // HHV of bar 0 = 11.
  const Case cases[] = {
      {"equal close: falling, the stop held at the higher of the highs", 10.2, 10.9, 10.5,
       Max3(F(11) + st * (F(10) - F(11)), F(11), F(10.9)), -1},
      {"equal close, a higher high at once: the start bar turns to rising", 10.2, 11.2, 10.5, F(10), 1},
      {"lower close: falling", 10.1, 10.8, 10.3, Max3(F(11) + st * (F(10) - F(11)), F(11), F(10.8)), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bars b;
    b.Add(10, 11, 10.5);
    b.Add(c.lo1, c.hi1, c.c1);
    const SarRun r = Sar(b, Series(2, 2), st, lim);
    EXPECT_EQ(r.sar, (Series{N0, c.sar1}));
    EXPECT_EQ(r.turn, (Series{N0, c.turn1}));
  }
}

TEST(ParabolicSarKernel, SteadyUptrendStartsOnTheTenthBar) {
  // SAR(10, 2, 20): lows rise by 0.1 a bar, highs 0.5 above. The start comes on bar 9, rising,
  // from LLV(L, 10) of bar 8 = the low of bar 0; every bar makes a new high.
  Bars b;
  for (int i = 0; i < 30; ++i) b.Add(10 + 0.1 * i, 10.5 + 0.1 * i, 10.25 + 0.1 * i);
  const double st = 0.02, lim = 0.2;
  const SarRun r = Sar(b, Series(30, 10), st, lim);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(r.sar[i], N0) << i;
    EXPECT_EQ(r.turn[i], N0) << i;
  }
  double af = st + st;
  const double s9 = Min3(b.low[0] + af * (b.high[8] - b.low[0]), b.low[8], b.low[9]);
  af = af + st;
  const double s10 = Min3(s9 + af * (b.high[9] - s9), b.low[9], b.low[10]);
  EXPECT_EQ(r.sar[9], s9);
  EXPECT_EQ(r.sar[10], s10);
  EXPECT_EQ(r.turn[9], 1);
  // Never reversed: one 1 on the start bar, 0 after it.
  for (int i = 10; i < 30; ++i) EXPECT_EQ(r.turn[i], 0) << i;
  // Late in the trend the factor is the limit: AF reached 0.2 after nine more new highs.
  double s = s10;
  af = af + st;
  for (int i = 11; i < 30; ++i, af = af + st) {
    const double f = lim <= af ? lim : af;
    s = Min3(s + f * (b.high[i - 1] - s), b.low[i - 1], b.low[i]);
    EXPECT_EQ(r.sar[i], s) << i;
  }
}

TEST(ParabolicSarKernel, SkippedBarsLeaveTheStateAlone) {
  const Bars b = Swings();
  const double st = 0.02, lim = 0.2;
  Series n(7, 2);
  n[3] = N0;    // bar 3 skipped: its low never meets the stop
  n[5] = 0.5;   // below 1: skipped too
  const SarRun r = Sar(b, n, st, lim);
  const SarRun full = Sar(b, Series(7, 2), st, lim);
  EXPECT_EQ(r.sar[2], full.sar[2]);
  EXPECT_EQ(r.sar[3], N0);
  EXPECT_EQ(r.turn[3], 0);
  EXPECT_EQ(r.turn[5], 0);
  // Bar 4 goes on from bar 2's stop (rising, AF 3 steps); its low 9.5 is below it: a turn down
  // to HHV(H, 2) of bar 4.
  EXPECT_EQ(r.sar[4], b.high[3] > b.high[4] ? b.high[3] : b.high[4]);
  EXPECT_EQ(r.turn[4], -1);
  EXPECT_EQ(r.sar[5], N0);
}

TEST(ParabolicSarKernel, WindowOfOneStartsOnBarZeroWithoutReadingBeforeIt) {
  // Bar 0 stands in for its own previous bar: falling (its close is not above itself), the stop
  // HHV of bar 0 = its high, pulled towards its low and held at its high.
  for (int bars : {1, 3}) {
    Bars b;
    b.Add(10, 11, 10.5);
    if (bars == 3) b.Add(10.1, 10.9, 10.4), b.Add(10.0, 10.8, 10.2);
    const SarRun r = Sar(b, Series(bars, 1), 0.02, 0.2);
    EXPECT_EQ(r.sar[0], F(11));
    EXPECT_EQ(r.turn[0], -1);
  }
  Series none;
  k::ParabolicStop(k::SarInputs{none.data(), none.data(), none.data(), none.data(), none.data()}, none.data(),
                   0, 0.02, 0.2, none.data(), none.data());
}

}  // namespace
