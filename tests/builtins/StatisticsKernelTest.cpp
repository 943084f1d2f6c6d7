// Statistics kernels against values worked out by hand from their rules. Windows are chosen
// so that means and sums are exact in binary, so most expectations are exact too.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "builtins/MovingAverageKernels.h"
#include "builtins/StatisticsKernels.h"
#include "runtime/Numbers.h"
#include "tests/builtins/StatisticsOracle.h"
#include "tests/support/SeriesCheck.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;

// Windows of three: {1,2,3} mean 2, {2,3,7} mean 4, {3,7,5} mean 5, {7,5,3} mean 5.
const Series kX = {1, 2, 3, 7, 5, 3};

TEST(StatisticsKernel, DeviationFamilyOverThreeBarWindows) {
  struct Case {
    const char* name;
    K2 kernel;
    Series want;
  };
  const Case cases[] = {
      // |d| sums 2, 6, 4, 4 over three bars.
      {"AVEDEV", k::MeanAbsoluteDeviation, {N0, N0, 2.0 / 3, 2, 4.0 / 3, 4.0 / 3}},
      // d^2 sums: 1+0+1, 4+1+9, 4+4+0, 4+0+4.
      {"DEVSQ", k::SquaredDeviations, {N0, N0, 2, 14, 8, 8}},
      {"VAR", k::SampleVariance, {N0, N0, 1, 7, 4, 4}},
      {"VARP", k::PopulationVariance, {N0, N0, 2.0 / 3, 14.0 / 3, 8.0 / 3, 8.0 / 3}},
      {"STD", k::SampleDeviation, {N0, N0, 1, std::sqrt(7.0), 2, 2}},
      {"STDP", k::PopulationDeviation,
       {N0, N0, std::sqrt(2.0 / 3), std::sqrt(14.0 / 3), std::sqrt(8.0 / 3), std::sqrt(8.0 / 3)}},
  };
  for (const Case& c : cases) EXPECT_TRUE(SameBits(Apply(c.kernel, kX, 3), c.want)) << c.name;
}

TEST(StatisticsKernel, DeviationFamilyEdgeWindows) {
  const Series five = {1, 2, 3, 4, 5};  // mean 3, squared deviations 4+1+0+1+4 = 10
  struct Case {
    const char* name;
    K2 kernel;
    Series x;
    Series n;
    Series want;
  };
  const Series nullBar = {1, 5, N0, 2};
  const Case cases[] = {
      // The divisor is N itself; the window is trunc(N) bars.
      {"VAR N = 5.5", k::SampleVariance, five, Series(5, 5.5), {N0, N0, N0, N0, 10 / 4.5}},
      {"VARP N = 5.5", k::PopulationVariance, five, Series(5, 5.5), {N0, N0, N0, N0, 10 / 5.5}},
      {"STD N = 5.5", k::SampleDeviation, five, Series(5, 5.5),
       {N0, N0, N0, N0, std::sqrt(10 / 4.5)}},
      {"VAR N = 1 keeps 0", k::SampleVariance, nullBar, Series(4, 1.0), {0, 0, N0, 0}},
      {"VARP N = 1", k::PopulationVariance, nullBar, Series(4, 1.0), {0, 0, N0, 0}},
      {"AVEDEV N = 1", k::MeanAbsoluteDeviation, nullBar, Series(4, 1.0), {0, 0, N0, 0}},
      {"DEVSQ null in the window", k::SquaredDeviations, {1, N0, 3, 4, 5}, Series(5, 2.0),
       {N0, N0, N0, 0.5, 0.5}},
      {"DEVSQ N = 0", k::SquaredDeviations, five, Series(5, 0.0), Series(5, N0)},
      {"DEVSQ N = 0.5", k::SquaredDeviations, five, Series(5, 0.5), Series(5, N0)},
      {"DEVSQ N negative", k::SquaredDeviations, five, Series(5, -3.0), Series(5, N0)},
      {"DEVSQ N beyond 32 bits", k::SquaredDeviations, five, Series(5, 1e10), Series(5, N0)},
      {"DEVSQ N null", k::SquaredDeviations, five, Series(5, N0), Series(5, N0)},
      {"DEVSQ N beyond the bars", k::SquaredDeviations, five, Series(5, 6.0), Series(5, N0)},
      {"DEVSQ whole history", k::SquaredDeviations, five, Series(5, 5.0), {N0, N0, N0, N0, 10}},
      // Per-bar N: bar 2 over {1,2,3}, bar 3 over {3,4}, bar 4 over {2,3,4,5} (mean 3.5).
      {"DEVSQ per-bar N", k::SquaredDeviations, five, {N0, 3, 3, 2, 4}, {N0, N0, 2, 0.5, 5}},
      {"AVEDEV per-bar N", k::MeanAbsoluteDeviation, five, {N0, 3, 3, 2, 4},
       {N0, N0, 2.0 / 3, 0.5, 1}},
  };
  for (const Case& c : cases) EXPECT_TRUE(SameBits(Apply(c.kernel, c.x, c.n), c.want)) << c.name;
}

TEST(StatisticsKernel, ForecastOfALineIsTheLine) {
  // WMA over {6,12,18} = (6 + 24 + 54) / 6 = 14, MA 12: 3 * 14 - 24 = 18, and so on.
  EXPECT_TRUE(SameBits(Apply(k::LinearForecast, {6, 12, 18, 24, 30}, 3), {N0, N0, 18, 24, 30}));
  EXPECT_TRUE(SameBits(Apply(k::LinearForecast, {6, N0, 18, 24, 30}, 2), {N0, N0, N0, 24, 30}));
  EXPECT_TRUE(SameBits(Apply(k::LinearForecast, {6, 12}, 0), {N0, N0}));
}

TEST(StatisticsKernel, SlopeAgainstTheBarPosition) {
  struct Case {
    const char* name;
    Series x;
    double n;
    Series want;
  };
  const Case cases[] = {
      {"1,3,5", {1, 3, 5}, 3, {N0, N0, 2}},
      // Bar 3: points (1,3) (2,5) (3,4): slope ((-1)(-1) + 0 + (1)(0)) / 2 = 0.5.
      {"later window", {1, 3, 5, 4}, 3, {N0, N0, 2, 0.5}},
      {"N = 1", {1, 3, 5}, 1, {N0, N0, N0}},
      {"N = 0", {1, 3, 5}, 0, {N0, N0, N0}},
      {"N beyond the bars", {1, 3, 5}, 4, {N0, N0, N0}},
      // A null bar: its own bar and every window holding it stay null.
      {"null bar", {1, 3, N0, 5, 7, 9}, 2, {N0, 2, N0, N0, 2, 2}},
      {"falling", {9, 6, 3, 0}, 4, {N0, N0, N0, -3}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameBits(Apply(k::RegressionSlope, c.x, c.n), c.want)) << c.name;
  }
}

TEST(StatisticsKernel, CovarianceIsZeroForAWindowHoldingANull) {
  const Series x = {1, 2, 3, 4, 5};
  const Series y = {2, N0, 6, 8, 10};
  // Bar 4: deviations (-1,-2) (0,0) (1,2): (2 + 0 + 2) / 3.
  EXPECT_TRUE(SameBits(Apply(k::Covariance, x, y, 3), {N0, N0, 0, 0, 4.0 / 3}));
  EXPECT_TRUE(SameBits(Apply(k::Covariance, x, x, 1), {0, 0, 0, 0, 0}));
  EXPECT_TRUE(SameBits(Apply(k::Covariance, x, {5, 4, 3, 2, 1}, 5), {N0, N0, N0, N0, -2}));
  EXPECT_TRUE(SameBits(Apply(k::Covariance, x, x, 0), Series(5, N0)));
  EXPECT_TRUE(SameBits(Apply(k::Covariance, x, x, N0), Series(5, N0)));
}

TEST(StatisticsKernel, CorrelationCoefficient) {
  struct Case {
    const char* name;
    Series x, y;
    double n;
    Series want;
  };
  const Case cases[] = {
      {"itself", {1, 2, 3, 4}, {1, 2, 3, 4}, 3, {N0, N0, 1, 1}},
      {"mirror", {1, 2, 3}, {3, 2, 1}, 3, {N0, N0, -1}},
      {"constant", {1, 2, 3}, {5, 5, 5}, 3, {N0, N0, N0}},
      {"null value", {1, N0, 3, 4}, {1, 2, 3, 5}, 2, {N0, N0, N0, 1}},
      {"null N", {1, 2, 3}, {1, 2, 3}, N0, {N0, N0, N0}},
      {"N = 0", {1, 2, 3}, {1, 2, 3}, 0, {N0, N0, N0}},
      // Rounding leaves 3.3 * 5 just below its own sum of squares: no NaN, no value.
      {"near-constant", {1, 2, 3, 4, 5}, {3.3, 3.3, 3.3, 3.3, 3.3}, 5, {N0, N0, N0, N0, N0}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameBits(Apply(k::Correlation, c.x, c.y, c.n), c.want)) << c.name;
  }
}

TEST(StatisticsKernel, RegressionBetaIsZeroWhereItCannotBeFormed) {
  const Series x = {1, 2, 3, 4, 5}, y = {2, 4, 6, 8, 10};
  // Cov 4/3 over 8/3: 0.5 exactly (8/3 is twice 4/3 in binary too).
  EXPECT_TRUE(SameBits(Apply(k::RegressionBeta, x, y, 3), {0, 0, 0.5, 0.5, 0.5}));
  EXPECT_TRUE(SameBits(Apply(k::RegressionBeta, y, x, 3), {0, 0, 2, 2, 2}));
  EXPECT_TRUE(SameBits(Apply(k::RegressionBeta, x, y, 1), Series(5, 0.0)));
  EXPECT_TRUE(SameBits(Apply(k::RegressionBeta, x, {7, 7, 7, 7, 7}, 3), Series(5, 0.0)));
  EXPECT_TRUE(SameBits(Apply(k::RegressionBeta, x, y, N0), Series(5, 0.0)));
  EXPECT_TRUE(SameBits(Apply(k::RegressionBeta, {1, 2, N0, 4, 5}, y, 2), {0, 0.5, 0, 0, 0.5}));
}

Series Beta(const Series& close, const Series& index, double n) {
  Series out(close.size(), N0);
  const Series ns(close.size(), n);
  k::ReturnBeta(close.data(), index.data(), ns.data(), static_cast<int>(close.size()), out.data());
  return out;
}

TEST(StatisticsKernel, BetaOfBarReturns) {
  // Returns 1, 3, 5, 7 against 1, 2, 3, 4: covariance 4/3 over variance 2/3 on each window.
  const Series close = {1, 1, 3, 15, 105};
  const Series index = {1, 1, 2, 6, 24};
  EXPECT_TRUE(SameBits(Beta(close, index, 3), {N0, N0, N0, 2, 2}));
  // A zero close: the next bar's return is null, not infinite, so both windows holding it
  // give a covariance of 0.
  EXPECT_TRUE(SameBits(Beta({1, 0, 3, 15, 105}, index, 3), {N0, N0, N0, 0, 0}));
  // A zero index close: its next return is null too; the variance of a window holding it is
  // null and so is the bar. Bar 4 (returns 5, 7 against 3, 4): 0.5 over 0.25.
  EXPECT_TRUE(SameBits(Beta(close, {1, 0, 2, 6, 24}, 2), {N0, N0, N0, N0, 2}));
  // A null close makes its own return and the next one null: covariance 0 in every window
  // holding one.
  EXPECT_TRUE(SameBits(Beta({1, 1, 3, N0, 105, 945}, {1, 1, 2, 6, 24, 120}, 2),
                       {N0, N0, 2, 0, 0, 0}));
  Series none;
  k::ReturnBeta(none.data(), none.data(), none.data(), 0, none.data());  // zero bars: no bar -1
}

// Least-squares slope of r against q, the beta of the bars a window took.
double SlopeOf(const Series& r, const Series& q) {
  double mr = 0, mq = 0;
  for (size_t j = 0; j < r.size(); ++j) {
    mr += r[j];
    mq += q[j];
  }
  mr /= r.size();
  mq /= q.size();
  double cov = 0, var = 0;
  for (size_t j = 0; j < r.size(); ++j) {
    cov += (r[j] - mr) * (q[j] - mq);
    var += (q[j] - mq) * (q[j] - mq);
  }
  return cov / var;
}

Series SplitBeta(const Series& close, const Series& index, const Series& n, bool rising) {
  Series out(close.size(), N0);
  k::SplitBeta(close.data(), index.data(), n.data(), static_cast<int>(close.size()), rising,
               out.data());
  return out;
}

void ExpectNear(const Series& got, const Series& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    if (want[i] == N0 || want[i] == 0) {
      EXPECT_EQ(got[i], want[i]) << what << " bar " << i;
    } else {
      EXPECT_NEAR(got[i], want[i], 1e-9) << what << " bar " << i;
    }
  }
}

TEST(StatisticsKernel, BetaUpAndDownTakeTheBarsOfOneDirection) {
  // The closes carry a third decimal that the rounding to two decimals removes.
  const Series close = {10.004, 11.006, 12, 11, 13};
  const Series index = {100, 110, 105, 115, 120};
  const Series n(5, 4.0);
  // Rising index bars of the window of bar 4 (bars 1..4): 1, 3, 4; of bar 3 (start 1): 1, 3.
  const double c0 = 10.00, c1 = 11.01;
  const Series r4 = {c1 / c0, 11.0 / 12, 13.0 / 11}, q4 = {1.1, 115.0 / 105, 120.0 / 115};
  const Series r3 = {c1 / c0, 11.0 / 12}, q3 = {1.1, 115.0 / 105};
  ExpectNear(SplitBeta(close, index, n, true), {N0, N0, N0, SlopeOf(r3, q3), SlopeOf(r4, q4)},
             "BETAUP");
  // Falling bars: bar 2 alone in both windows, and a single pair gives 0.
  ExpectNear(SplitBeta(close, index, n, false), {N0, N0, N0, 0, 0}, "BETADOWN");
  // An index that never rises: 0 wherever the window is complete.
  ExpectNear(SplitBeta(close, {5, 4, 3, 3, 1}, Series(5, 2.0), true), {N0, 0, 0, 0, 0},
             "BETAUP never rising");
  // N = 0 or negative: an empty window, 0 from bar 1 on; a null N leaves the bar null.
  ExpectNear(SplitBeta(close, index, Series(5, 0.0), true), {N0, 0, 0, 0, 0}, "BETAUP N = 0");
  ExpectNear(SplitBeta(close, index, {N0, N0, 3, N0, 3}, false), {N0, N0, 0, N0, 0},
             "BETADOWN null N");
}

TEST(StatisticsKernel, BetaUpKeepsTheRoundedIndexForLaterBars) {
  // Bar 2 (N = 3, bars 1..2) takes bar 1, rounding index[1] = 100.003 to 100.00 in place. Bar 3
  // then compares index[0] = 100 with the rounded 100.00: no rise, so bar 1 drops out and bar 3
  // takes bars 2 and 3 only.
  const Series close = {10, 12, 11, 15};
  const Series index = {100, 100.003, 101, 103};
  const Series n(4, 3.0);
  const Series r2 = {1.2, 11.0 / 12}, q2 = {1.0, 1.01};
  const Series r3 = {11.0 / 12, 15.0 / 11}, q3 = {1.01, 103.0 / 101};
  ExpectNear(SplitBeta(close, index, n, true), {N0, N0, SlopeOf(r2, q2), SlopeOf(r3, q3)},
             "BETAUP");
}

// Bars that give no return: a zero (or zero once rounded) or null previous close, a null
// close, a null index bar, a zero previous index close. Each case lists the returns that remain
// on its last bar; the whole series must also match the oracle bit for bit and stay finite.
TEST(StatisticsKernel, BetaUpAndDownSkipBarsWithoutAReturn) {
  struct Case {
    const char* name;
    Series close, index;
    bool rising;
    Series r, q;  // the returns of the last bar's window (bars 1..4)
  };
  const Series up = {100, 101, 102, 103, 104}, down = {104, 103, 102, 101, 100};
  const Series closes = {10, 11, 12, 13, 14};
  const Case cases[] = {
      {"zero previous close", {10, 0, 12, 13, 14}, up, true,
       {0.0, 13.0 / 12, 14.0 / 13}, {1.01, 103.0 / 102, 104.0 / 103}},
      {"previous close rounding to zero", {10, 0.004, 12, 13, 14}, up, true,
       {0.0, 13.0 / 12, 14.0 / 13}, {1.01, 103.0 / 102, 104.0 / 103}},
      {"zero previous close falling", {10, 0, 12, 13, 14}, down, false,
       {0.0, 13.0 / 12, 14.0 / 13}, {103.0 / 104, 101.0 / 102, 100.0 / 101}},
      {"null close", {10, 11, N0, 13, 14}, up, true, {1.1, 14.0 / 13}, {1.01, 104.0 / 103}},
      {"null previous close falling", {10, 11, 12, N0, 14}, down, false,
       {1.1, 12.0 / 11}, {103.0 / 104, 102.0 / 103}},
      {"null index bar rising", closes, {100, 101, N0, 103, 104}, true,
       {1.1, 14.0 / 13}, {1.01, 104.0 / 103}},
      {"null index bar falling", closes, {104, 103, N0, 101, 100}, false,
       {1.1, 14.0 / 13}, {103.0 / 104, 100.0 / 101}},
      {"zero previous index close", closes, {100, 0, 102, 103, 104}, true,
       {13.0 / 12, 14.0 / 13}, {103.0 / 102, 104.0 / 103}},
  };
  const Series n(5, 5.0);
  for (const Case& c : cases) {
    const Series got = SplitBeta(c.close, c.index, n, c.rising);
    EXPECT_TRUE(SameBits(got, statoracle::SplitBeta(c.close, c.index, n, c.rising))) << c.name;
    for (size_t i = 1; i < got.size(); ++i) EXPECT_TRUE(std::isfinite(got[i])) << c.name << " bar " << i;
    EXPECT_NEAR(got[4], SlopeOf(c.r, c.q), 1e-9) << c.name;
  }
}

// The deviation sums as the rule reads, one bar at a time: M = MA(X, N), then every window
// rescanned from bar i down, a null value leaving the bar null.
Series PlainDeviationSums(const Series& x, const Series& n, bool absolute) {
  const int count = static_cast<int>(x.size());
  Series m(x.size(), N0), out(x.size(), N0);
  k::MovingAverage(x.data(), n.data(), count, m.data());
  for (int64_t i = 0; i < count; ++i) {
    if (n[i] == N0 || !(n[i] >= 1.0)) continue;
    const int64_t w = TruncToInt32(n[i]);
    if (w < 1 || i + 1 < w || m[i] == N0) continue;
    double sum = 0.0;
    bool ok = true;
    for (int64_t j = i; j > i - w; --j) {
      if (x[j] == N0) {
        ok = false;
        break;
      }
      const double d = x[j] - m[i];
      sum = sum + (absolute ? std::fabs(d) : d * d);
    }
    if (ok) out[i] = sum;
  }
  return out;
}

TEST(StatisticsKernel, DeviationSumsMatchTheOneBarAtATimeRuleOnRandomSeries) {
  std::mt19937 rng(4242);
  std::normal_distribution<double> step(0.0, 0.02);
  const double windows[] = {1, 2, 3, 5, 20, 0, -2, N0, NaN, 2.5, 1e10, 60};
  for (int round = 0; round < 40; ++round) {
    const size_t size = 1 + rng() % 900;
    Series x(size), n(size);
    double p = 10;
    for (size_t i = 0; i < size; ++i) {
      p *= std::exp(step(rng));
      const unsigned r = rng() % 40;
      x[i] = r == 0 ? N0 : (r == 1 ? NaN : (r == 2 ? 7.0 : static_cast<float>(p)));
    }
    if (round % 2 == 1) {
      for (double& w : n) w = windows[rng() % 12];  // one window length per bar
    } else {
      n.assign(size, windows[rng() % 12]);
    }
    const Series devsq = PlainDeviationSums(x, n, false);
    const Series absSum = PlainDeviationSums(x, n, true);
    Series avedev(size, N0), varp(size, N0);
    for (size_t i = 0; i < size; ++i) {
      if (absSum[i] != N0) avedev[i] = absSum[i] / TruncToInt32(n[i]);
      if (devsq[i] != N0) varp[i] = devsq[i] / n[i];
    }
    ASSERT_TRUE(SameBits(Apply(k::SquaredDeviations, x, n), devsq)) << round;
    ASSERT_TRUE(SameBits(Apply(k::MeanAbsoluteDeviation, x, n), avedev)) << round;
    ASSERT_TRUE(SameBits(Apply(k::PopulationVariance, x, n), varp)) << round;
  }
}

}  // namespace
