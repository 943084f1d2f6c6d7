// Moving-average kernels against hand-computed values and against the straightforward oracle.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "builtins/MovingAverageKernels.h"
#include "tests/builtins/MovingAverageOracle.h"
#include "tests/support/RandomSeries.h"
#include "tests/support/SeriesCheck.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;

Series Constant(size_t size, double v) { return Series(size, v); }

using Unary = void (*)(const double*, const double*, int, double*);
using Binary = void (*)(const double*, const double*, const double*, int, double*);

Series Apply(Unary f, const Series& x, const Series& n) {
  Series out(x.size(), N0);
  f(x.data(), n.data(), static_cast<int>(x.size()), out.data());
  return out;
}
Series Apply(Unary f, const Series& x, double n) { return Apply(f, x, Constant(x.size(), n)); }
Series Apply(Binary f, const Series& x, double a, double b) {
  Series out(x.size(), N0);
  const Series as = Constant(x.size(), a), bs = Constant(x.size(), b);
  f(x.data(), as.data(), bs.data(), static_cast<int>(x.size()), out.data());
  return out;
}

const Series kTen = {3, 5, 4, 8, 10, 7, 6, 9, 11, 12};

TEST(MovingAverageKernel, MaWarmUpThenThreeBarMeans) {
  const Series ma = Apply(k::MovingAverage, kTen, 3);
  EXPECT_EQ(ma[0], N0);
  EXPECT_EQ(ma[1], N0);
  EXPECT_EQ(ma[2], (3.0 + 5 + 4) / 3);
  EXPECT_DOUBLE_EQ(ma[3], (5.0 + 4 + 8) / 3);
  EXPECT_DOUBLE_EQ(ma[9], (9.0 + 11 + 12) / 3);
}

TEST(MovingAverageKernel, MaNullInsideWindowThenFullRecompute) {
  Series x = kTen;
  x[5] = N0;
  const Series ma = Apply(k::MovingAverage, x, 3);
  EXPECT_EQ(ma[5], N0);
  EXPECT_EQ(ma[6], N0);
  EXPECT_EQ(ma[7], N0);
  // Bar 8 is summed afresh from the current bar backwards, starting from 0.
  EXPECT_EQ(Bits(ma[8]), Bits(((0.0 + 11) + 9 + 6) / 3));
  EXPECT_EQ(ma[4], (4.0 + 8 + 10) / 3);
}

TEST(MovingAverageKernel, MaCountTruncationAndInvalidCounts) {
  ExpectSameBits(Apply(k::MovingAverage, kTen, 2.7), Apply(k::MovingAverage, kTen, 2));
  for (double n : {0.5, 0.0, -3.0, 3e9, -3e9, std::nan(""), N0}) {
    const Series ma = Apply(k::MovingAverage, kTen, n);
    for (size_t i = 0; i < ma.size(); ++i) {
      // Null, never 0 or -0.0 (a count beyond 32 bits is not a window length).
      EXPECT_EQ(Bits(ma[i]), Bits(N0)) << "N=" << n << " bar " << i;
    }
  }
}

TEST(MovingAverageKernel, MaUsesTheIncrementalSum) {
  // 0.1, 0.2, 0.3 ... : the running (prev - old) + new differs in the last bits from a fresh sum.
  Series x;
  for (int i = 0; i < 200; ++i) x.push_back(0.1 * (i % 7) + 1e-3 * i);
  const Series ma = Apply(k::MovingAverage, x, 4);
  double sum = 0.0;
  for (int j = 3; j >= 0; --j) sum = sum + x[j];
  bool differsFromFreshSum = false;
  for (size_t i = 4; i < x.size(); ++i) {
    sum = (sum - x[i - 4]) + x[i];
    ASSERT_EQ(Bits(ma[i]), Bits(sum / 4)) << "bar " << i;
    const double fresh = (((0.0 + x[i]) + x[i - 1]) + x[i - 2]) + x[i - 3];
    if (Bits(fresh / 4) != Bits(ma[i])) differsFromFreshSum = true;
  }
  EXPECT_TRUE(differsFromFreshSum) << "fixture does not tell the two sums apart";
}

TEST(MovingAverageKernel, SumWarmUpAndNulls) {
  Series x = {N0, 2, 3, 4, 5, 6};
  const Series s = Apply(k::WindowSum, x, 3);
  EXPECT_EQ(s[0], N0);
  EXPECT_EQ(s[1], 2);
  EXPECT_EQ(s[2], N0);  // window 0..2 holds the null
  EXPECT_EQ(s[3], 2 + 3 + 4);
  EXPECT_EQ(s[4], 3 + 4 + 5);
  EXPECT_EQ(s[5], 4 + 5 + 6);
}

TEST(MovingAverageKernel, SumRunningTotalSkipsNulls) {
  const Series x = {1, 2, N0, 4, 5};
  const Series s = Apply(k::WindowSum, x, 0);
  ExpectSameBits(s, {1, 3, N0, 7, 12});
  const Series neg = Apply(k::WindowSum, x, -2);
  ExpectSameBits(neg, {0, 0, N0, 0, 0});
  for (double v : Apply(k::WindowSum, x, 3e9)) EXPECT_EQ(v, N0);
}

TEST(MovingAverageKernel, SumChangingCountRecomputesInFull) {
  Series x = {1, 2, 3, 4, 5, 6, 7, 8};
  Series n = {5, 5, 5, 5, 5, 5, 3, 3};
  const Series s = Apply(k::WindowSum, x, n);
  EXPECT_EQ(s[3], 1 + 2 + 3 + 4);       // warm-up: running total
  EXPECT_EQ(s[4], 15);                 // first full window
  EXPECT_EQ(s[5], 20);
  EXPECT_EQ(Bits(s[6]), Bits(((0.0 + 7) + 6) + 5));  // N changed: full three-bar sum
  EXPECT_EQ(s[7], 21);
}

TEST(MovingAverageKernel, MularWindowsAndRunningProduct) {
  const Series x = {2, 3, 4, 5, 0.5};
  const Series p4 = Apply(k::WindowProduct, x, 4);
  EXPECT_EQ(p4[2], N0);
  EXPECT_EQ(p4[3], 5 * 4 * 3 * 2);
  EXPECT_EQ(p4[4], 0.5 * 5 * 4 * 3);
  ExpectSameBits(Apply(k::WindowProduct, x, 0), {2, 6, 24, 120, 60});
  ExpectSameBits(Apply(k::WindowProduct, x, -1), {1, 1, 1, 1, 1});
  const Series withNull = Apply(k::WindowProduct, {2, N0, 4, 5}, 2);
  ExpectSameBits(withNull, {N0, N0, N0, 20});
}

TEST(MovingAverageKernel, EmaRecursionAndRestart) {
  Series x = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  x[7] = N0;
  const Series e = Apply(k::ExponentialAverage, x, 3);
  EXPECT_EQ(e[0], 10);
  const double e1 = ((3 - 1) * 10.0 + (11.0 + 11.0)) / (1 + 3);
  EXPECT_EQ(Bits(e[1]), Bits(e1));
  EXPECT_EQ(e[7], N0);
  EXPECT_EQ(e[8], 18);  // restarts from X
  ExpectSameBits(Apply(k::ExponentialAverage, kTen, 1), kTen);
  const Series e25 = Apply(k::ExponentialAverage, kTen, 2.5);
  EXPECT_EQ(Bits(e25[1]), Bits((1.5 * 3 + (5.0 + 5.0)) / 3.5));
  for (double v : Apply(k::ExponentialAverage, kTen, 0.9)) EXPECT_EQ(v, N0);
}

TEST(MovingAverageKernel, SmaAndMema) {
  const Series s = Apply(k::RecursiveAverage, kTen, 3, 1);
  EXPECT_EQ(s[0], N0);
  EXPECT_EQ(s[1], N0);
  const double y1 = (1 * 5.0 + (3.0 - 1) * 3) / 3;
  const double y2 = (1 * 4.0 + (3.0 - 1) * y1) / 3;
  EXPECT_EQ(Bits(s[2]), Bits(y2));
  ExpectSameBits(Apply(k::RecursiveAverageUnitWeight, kTen, 3), s);
  for (double v : Apply(k::RecursiveAverage, kTen, 5, 6)) EXPECT_EQ(v, N0);
  // M = 0 keeps the first value.
  const Series m0 = Apply(k::RecursiveAverage, kTen, 2, 0);
  for (size_t i = 1; i < m0.size(); ++i) EXPECT_EQ(m0[i], 3);
}

TEST(MovingAverageKernel, DmaLimitsTheWeight) {
  Series x = kTen;
  x[4] = N0;
  Series d = Apply(k::DynamicAverage, x, Constant(x.size(), 2));
  ExpectSameBits(d, x);
  const Series half = Apply(k::DynamicAverage, kTen, 0.5);
  EXPECT_EQ(half[0], 3);
  EXPECT_EQ(Bits(half[1]), Bits((1 - 0.5) * 3 + 5 * 0.5));
}

TEST(MovingAverageKernel, WmaWeightsAndKernels) {
  const Series w = Apply(k::WeightedAverage, kTen, 3);
  EXPECT_EQ(w[1], N0);
  EXPECT_EQ(Bits(w[2]), Bits((((0.0 + 1 * 3.0) + 2 * 5.0) + 3 * 4.0) / 6));
  ExpectSameBits(Apply(k::WeightedAverage, kTen, 3.7), w);
  const Series n3 = Constant(kTen.size(), 3);
  EXPECT_EQ(k::WeightedWindowSum(2, kTen.data(), 10, n3.data()), 3 + 10 + 12);
  EXPECT_EQ(k::WeightedWindowSum(1, kTen.data(), 10, n3.data()), N0);
  EXPECT_EQ(k::WeightTotal(3.7), 6);
  EXPECT_EQ(k::WeightTotal(0.5), N0);
  EXPECT_EQ(k::WeightTotal(N0), N0);
  EXPECT_EQ(k::WeightTotal(3e9), N0);
  EXPECT_EQ(k::WeightTotal(100000), 5000050000.0);  // no 32-bit overflow
}

TEST(MovingAverageKernel, TmaRecursion) {
  const Series t = Apply(k::LinearRecursion, kTen, 0.9, 0.1);
  EXPECT_EQ(Bits(t[0]), Bits(3 * 0.1));
  EXPECT_EQ(Bits(t[1]), Bits(0.9 * (3 * 0.1) + 5 * 0.1));
  Series x = kTen;
  x[3] = N0;
  const Series broken = Apply(k::LinearRecursion, x, 0.9, 0.1);
  EXPECT_EQ(broken[3], N0);
  EXPECT_EQ(Bits(broken[4]), Bits(10 * 0.1));
}

TEST(MovingAverageKernel, XmaLooksOneBarAhead) {
  const Series x = {2, 4, 6, 8, 10};
  const Series m = Apply(k::CenteredAverage, x, 3);
  EXPECT_EQ(m[0], (2.0 + 4) / 2);
  EXPECT_EQ(m[2], (4.0 + 6 + 8) / 3);
  EXPECT_EQ(m[4], (8.0 + 10) / 2);
  EXPECT_EQ(Apply(k::CenteredAverage, x, 1), x);
  ExpectSameBits(Apply(k::CenteredAverage, x, -1), {4, 6, 8, 10, N0});
  // N truncating to 0 stops the computation for good.
  const Series stop = Apply(k::CenteredAverage, x, Series{3, 3, 0, 3, 3});
  ExpectSameBits(stop, {3, 4, N0, N0, N0});
  // XMA(X, 5): bars i-3 .. i+1; the last bar is the mean of the last four bars.
  const Series x5 = Apply(k::CenteredAverage, {1, 2, 3, 4, 5, 6, 7}, 5);
  EXPECT_EQ(x5[4], (2.0 + 3 + 4 + 5 + 6) / 5);
  EXPECT_DOUBLE_EQ(x5[6], (4.0 + 5 + 6 + 7) / 4);
}

// Random series with nulls, NaN, ties and per-bar window lengths.
struct RandomCase {
  Series x, n;
};

// Prices: a null on 8% of the bars, NaN on 2%, -0 and +infinity on 1% each, a tie at 7 on 13%.
const std::vector<double> kAwkwardPrices = {N0, N0, N0, N0, N0, N0, N0, N0, NaN, NaN, -0.0, Inf, 7, 7, 7,
                                            7,  7,  7,  7,  7,  7,  7,  7,  7,  7};
// Windows: null, zero, negative, far beyond the 32-bit range and fractional ones among the
// series' own length.
const std::vector<double> kAwkwardWindows = {N0,  N0,  N0,  N0,  0,    0,    -2,   -2,   3e9,  1.5,  2.5,  3.5,
                                             4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5, 13.5, 14.5, 15.5};

RandomCase MakeRandomCase(unsigned seed, size_t size) {
  Rng rng(seed);
  const int base = std::uniform_int_distribution<int>(1, 12)(rng);
  RandomCase c;
  c.x = Scatter(rng, size, -50.0, 50.0, 0.25, kAwkwardPrices);
  c.n = Counts(rng, size, base, base, 0.2, kAwkwardWindows);
  return c;
}

TEST(MovingAverageKernel, WindowKernelsMatchOracleOnRandomSeries) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    const RandomCase c = MakeRandomCase(seed, 1 + seed % 97);
    ExpectSameBits(Apply(k::MovingAverage, c.x, c.n), oracle::MovingAverage(c.x, c.n));
    ExpectSameBits(Apply(k::WindowSum, c.x, c.n), oracle::WindowSum(c.x, c.n));
    ExpectSameBits(Apply(k::WindowProduct, c.x, c.n), oracle::WindowProduct(c.x, c.n));
    ExpectSameBits(Apply(k::WeightedAverage, c.x, c.n), oracle::WeightedAverage(c.x, c.n));
    Series xmaN = c.n;
    for (double& v : xmaN) if (v == 0) v = 4;  // keep XMA from stopping on the first bar
    ExpectSameBits(Apply(k::CenteredAverage, c.x, xmaN), oracle::CenteredAverage(c.x, xmaN));
    for (int i = 0; i < static_cast<int>(c.x.size()); ++i) {
      const double s = k::WeightedWindowSum(i, c.x.data(), static_cast<int>(c.x.size()),
                                            c.n.data());
      const double t = k::WeightTotal(c.n[i]);
      const double want = oracle::WeightedAverage(c.x, c.n)[i];
      if (s == N0 || t == N0) {
        EXPECT_EQ(want, N0);
      } else if (!std::isnan(want)) {
        EXPECT_EQ(Bits(s / t), Bits(want));
      }
    }
  }
}

// Constant window lengths over series without nulls (NaN, infinities, ties and signed zeros
// kept), next to the same series with one null placed at the start, the middle or the end.
TEST(MovingAverageKernel, ConstantCountsWithoutNullsMatchOracle) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    RandomCase c = MakeRandomCase(seed, 1 + seed * 13 % 211);
    for (double& v : c.x) if (v == N0) v = 3.25;
    for (double n : {1.0, 2.0, 3.0, 7.9, 20.0, 250.0, 0.5, 0.0, -3.0, N0, std::nan("")}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " n " << n);
      const Series ns = Constant(c.x.size(), n);
      ExpectSameBits(Apply(k::MovingAverage, c.x, ns), oracle::MovingAverage(c.x, ns));
      for (size_t at : {size_t{0}, c.x.size() / 2, c.x.size() - 1}) {
        Series withNull = c.x;
        withNull[at] = N0;
        ExpectSameBits(Apply(k::MovingAverage, withNull, ns), oracle::MovingAverage(withNull, ns));
      }
      Series changed = ns;  // one bar with another length
      changed[changed.size() / 2] = 4.0;
      ExpectSameBits(Apply(k::MovingAverage, c.x, changed), oracle::MovingAverage(c.x, changed));
    }
  }
}

TEST(MovingAverageKernel, ConstantCountsMatchOracleOnLongSeries) {
  const RandomCase c = MakeRandomCase(77, 5000);
  for (double n : {1.0, 2.0, 5.0, 20.0, 60.0, 0.0}) {
    SCOPED_TRACE(n);
    const Series ns = Constant(c.x.size(), n);
    ExpectSameBits(Apply(k::MovingAverage, c.x, ns), oracle::MovingAverage(c.x, ns));
    ExpectSameBits(Apply(k::WindowSum, c.x, ns), oracle::WindowSum(c.x, ns));
  }
}

}  // namespace

namespace {

// RollingSum without the cumulative flag (MA's form) leaves every bar whose N truncates to 0
// untouched: only SUM has a running total.
TEST(MovingAverageKernel, RollingSumWithoutTheFlagHasNoRunningTotal) {
  struct Case {
    const char* what;
    Series n;
    Series want;  // out arrives filled with -1 so untouched bars are visible
  };
  const double U = -1;  // untouched
  const Series x = {1, 2, 4, 8, 16, 32};
  const Case cases[] = {
      {"N=0", Series(6, 0.0), {U, U, U, U, U, U}},
      {"N=0.5", Series(6, 0.5), {U, U, U, U, U, U}},
      {"N=-0.9", Series(6, -0.9), {U, U, U, U, U, U}},
      {"N=2", Series(6, 2.0), {U, 3, 6, 12, 24, 48}},
      {"N=-2", Series(6, -2.0), {0, 0, 0, 0, 0, 0}},
      // A zero count between windows: that bar untouched, the next one a full window sum.
      {"N=2,2,0,2,2,0", {2, 2, 0, 2, 2, 0}, {U, 3, U, 12, 24, U}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Series out(x.size(), U);
    k::RollingSum(x.data(), c.n.data(), static_cast<int>(x.size()), out.data(), false);
    ExpectSameBits(out, c.want);
    Series viaParser(x.size(), U);
    RollingSum(nullptr, x.data(), static_cast<int>(x.size()), viaParser.data(), c.n.data(), 0);
    ExpectSameBits(viaParser, c.want);
    Series byOracle(x.size(), U);
    oracle::RollingSum(x, c.n, byOracle, false);
    ExpectSameBits(byOracle, c.want);
  }
}

TEST(MovingAverageKernel, RollingSumMatchesOracleOnRandomSeries) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    const RandomCase c = MakeRandomCase(seed, 1 + seed % 97);
    for (bool cumulative : {false, true}) {
      Series got(c.x.size(), N0), want(c.x.size(), N0);
      k::RollingSum(c.x.data(), c.n.data(), static_cast<int>(c.x.size()), got.data(), cumulative);
      oracle::RollingSum(c.x, c.n, want, cumulative);
      ExpectSameBits(got, want);
    }
  }
}

}  // namespace

namespace {

// The recursive averages read every parameter on the bar being computed; a bar whose
// parameters fail the test breaks the chain and the next bar restarts from X.
TEST(MovingAverageKernel, RecursiveAveragesReadTheirParametersBarByBar) {
  {
    const Series x = {10, 20, 30, 40, 50};
    const Series n = {2, 2, 3, 3, 3}, m = {1, 1, 1, 4, 1};
    Series out(x.size(), N0);
    k::RecursiveAverage(x.data(), n.data(), m.data(), 5, out.data());
    // bar 0: Y = 10 but 1 < N; bar 3: N < M leaves Y null; bar 4 restarts from X.
    ExpectSameBits(out, {N0, (1 * 20.0 + (2.0 - 1) * 10) / 2, (1 * 30.0 + (3.0 - 1) * 15) / 3, N0,
                         50});
  }
  {
    // M negative is allowed (only N >= M is asked); M = 0 keeps the first value.
    const Series x = {10, 20, 30};
    const Series n = {1, 1, 1}, m = {-1, -1, 0};
    Series out(x.size(), N0);
    k::RecursiveAverage(x.data(), n.data(), m.data(), 3, out.data());
    const double y1 = (-1 * 20.0 + (1.0 - -1) * 10) / 1;
    ExpectSameBits(out, {10, y1, (0 * 30.0 + (1.0 - 0) * y1) / 1});
  }
  {
    const Series x = {4, 8, 16, 32, 64};
    const Series a = {0.5, 2, -1, N0, 0.25};
    Series out(x.size(), N0);
    k::DynamicAverage(x.data(), a.data(), 5, out.data());
    // A above 1 weighs 1; below 0 it is kept as it is.
    ExpectSameBits(out, {4, (1 - 1.0) * 4 + 8 * 1.0, (1 - -1.0) * 8 + 16 * -1.0, N0, 64});
  }
  {
    const Series x = {2, 4, 8, N0, 16};
    const Series a = {0.5, 0.5, 2, 1, 3}, b = {1, 2, 0.5, 1, 0.25};
    Series out(x.size(), N0);
    k::LinearRecursion(x.data(), a.data(), b.data(), 5, out.data());
    ExpectSameBits(out, {2 * 1.0, 0.5 * 2 + 4 * 2.0, 2 * 9.0 + 8 * 0.5, N0, 16 * 0.25});
  }
  {
    const Series x = {10, 20, 30, 40};
    const Series n = {3, 1, 0.5, 2.5};
    Series out(x.size(), N0);
    k::ExponentialAverage(x.data(), n.data(), 4, out.data());
    ExpectSameBits(out, {10, ((1.0 - 1) * 10 + (20.0 + 20.0)) / (1 + 1.0), N0, 40});
  }
}

}  // namespace

namespace {

// The oracle's result laid over an output that arrived holding other values: bars the oracle
// leaves null keep what they held.
Series OverPrefill(const Series& oracleOut, const Series& prefill) {
  Series want = prefill;
  for (size_t i = 0; i < want.size(); ++i) {
    if (oracleOut[i] != N0) want[i] = oracleOut[i];
  }
  return want;
}

Series Garbage(size_t size) {
  Series g(size);
  for (size_t i = 0; i < size; ++i) g[i] = -1000.0 - static_cast<double>(i);
  return g;
}

// MA checks its one-length, no-null case inside its loop: wherever that case breaks (a null,
// another length, a length with the same truncation but other bits, an invalid length), the
// general walk takes over there. Every bar must end as the straightforward form leaves it, and
// bars it leaves alone must keep what the output held.
TEST(MovingAverageKernel, MaConstantWindowBrokenAtAnyBarMatchesOracle) {
  enum Where { kX, kLonger, kSameCount, kN };
  struct Break {
    const char* what;
    Where where;
    double value;  // the bar's new x or N (kX, kN)
  };
  const Break breaks[] = {{"null x", kX, N0},
                          {"NaN x", kX, std::nan("")},
                          {"infinite x", kX, INFINITY},
                          {"longer N", kLonger, 0},
                          {"same count, other bits", kSameCount, 0},
                          {"null N", kN, N0},
                          {"NaN N", kN, std::nan("")},
                          {"N below 1", kN, 0.5}};
  const RandomCase base = MakeRandomCase(4242, 48);
  Series x = base.x;
  for (double& v : x) if (v == N0 || std::isnan(v) || std::isinf(v)) v = 2.5;
  for (int k : {1, 2, 3, 5, 20, 60}) {
    for (const Break& b : breaks) {
      for (size_t at = 0; at < x.size(); ++at) {
        SCOPED_TRACE(testing::Message() << "k " << k << ", " << b.what << " at bar " << at);
        Series xs = x, ns = Constant(x.size(), static_cast<double>(k));
        switch (b.where) {
          case kX: xs[at] = b.value; break;
          case kLonger: ns[at] = k + 1.0; break;
          case kSameCount: ns[at] = k + 0.5; break;
          case kN: ns[at] = b.value; break;
        }
        Series out = Garbage(x.size());
        k::MovingAverage(xs.data(), ns.data(), static_cast<int>(xs.size()), out.data());
        ExpectSameBits(out, OverPrefill(oracle::MovingAverage(xs, ns), Garbage(x.size())));
      }
    }
  }
}

// Two EMAs in one pass give each chain exactly what it gets alone, over random series with
// nulls, NaN, per-bar and invalid N (or one N for every bar), one input shared by both chains
// or not, and outputs that arrive holding other values.
TEST(MovingAverageKernel, EmaPairMatchesTwoSingleRuns) {
  const double constants[] = {12.0, 2.5, 1.0, 0.5, N0, std::nan("")};
  for (unsigned seed = 1; seed <= 240; ++seed) {
    SCOPED_TRACE(seed);
    const size_t size = 1 + seed % 131;
    const RandomCase a = MakeRandomCase(seed, size);
    const RandomCase b = MakeRandomCase(seed + 1000, size);
    const Series& xb = seed % 3 == 0 ? a.x : b.x;  // EMA(C,12)-EMA(C,26) reads one series twice
    // Per-bar N on both, or one N for every bar on the first, the second or both.
    const bool constA = seed % 4 == 1 || seed % 4 == 3, constB = seed % 4 >= 2;
    const double na = constants[seed % 6], nb = constants[(seed / 6) % 6];
    const Series nsA = constA ? Constant(size, na) : a.n, nsB = constB ? Constant(size, nb) : b.n;
    Series wantA = Garbage(size), wantB = Garbage(size);
    for (double& v : wantB) v = -v;
    Series gotA = wantA, gotB = wantB, aloneA = wantA;
    k::ExponentialAverage(a.x.data(), nsA.data(), static_cast<int>(size), wantA.data());
    k::ExponentialAverage(xb.data(), nsB.data(), static_cast<int>(size), wantB.data());
    const k::EmaChain chainA{a.x.data(), constA ? &na : a.n.data(), constA, gotA.data()};
    const k::EmaChain chainB{xb.data(), constB ? &nb : b.n.data(), constB, gotB.data()};
    k::ExponentialAveragePair(chainA, chainB, static_cast<int>(size));
    ExpectSameBits(gotA, wantA);
    ExpectSameBits(gotB, wantB);
    k::ExponentialAverage(k::EmaChain{chainA.x, chainA.n, constA, aloneA.data()}, static_cast<int>(size));
    ExpectSameBits(aloneA, wantA);
  }
}

}  // namespace
