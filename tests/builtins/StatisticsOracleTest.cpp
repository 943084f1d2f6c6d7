// Every statistics kernel against the one-bar-at-a-time oracle on random series: nulls, NaN,
// zero prices, ties and runs of equal values, one window length for the whole series or one per
// bar taken from hostile values (0, negative, fractional, null, NaN, infinities, the edges of
// the 32-bit range). Compared bit for bit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "builtins/StatisticsKernels.h"
#include "tests/builtins/StatisticsOracle.h"
#include "tests/support/RandomSeries.h"
#include "tests/support/SeriesCheck.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;

// Prices on a random walk held as floats (as bar records carry them), with runs of one value,
// zeros, nulls and NaN.
Series RandomPrices(std::mt19937& rng, size_t size) {
  std::normal_distribution<double> step(0.0, 0.03);
  Series x(size);
  double p = 20;
  for (size_t i = 0; i < size; ++i) {
    const unsigned r = rng() % 60;
    if (r >= 6) p *= std::exp(step(rng));
    if (r == 0) {
      x[i] = N0;
    } else if (r == 1) {
      x[i] = NaN;
    } else if (r == 2) {
      x[i] = 0.0;
    } else if (r < 6 && i > 0) {
      x[i] = x[i - 1];  // a tie with the bar before
    } else {
      x[i] = static_cast<float>(p);
    }
  }
  return x;
}

const double kHostileWindows[] = {1,    2,    3,   5,   20,           0,           -0.0,
                                  -2,   0.5,  0.99, 1.0, 1.999,       2.5,         N0,
                                  NaN,  Inf,  -Inf, 1e10, -1e10,      2147483647.0, 2147483648.0,
                                  -2147483648.0, -2147483649.0, 60, 7};
constexpr int kHostileCount = sizeof kHostileWindows / sizeof kHostileWindows[0];

const std::vector<double> kWindowKnobs(std::begin(kHostileWindows), std::end(kHostileWindows));

Series RandomWindows(Rng& rng, size_t size, bool perBar) {
  if (!perBar) return Series(size, kHostileWindows[rng() % kHostileCount]);
  // Mostly small usable windows, so that most bars get a value, with hostile values mixed in.
  return Counts(rng, size, 1, 6, 1.0 / 3, kWindowKnobs);
}

TEST(StatisticsOracle, WindowStatisticsMatchTheOneBarAtATimeRule) {
  std::mt19937 rng(20270101);
  for (int round = 0; round < 120; ++round) {
    const size_t size = 1 + rng() % 400;
    const Series x = RandomPrices(rng, size), y = RandomPrices(rng, size);
    const Series n = RandomWindows(rng, size, round % 2 == 1);
    const std::string at = "round " + std::to_string(round);
    ASSERT_TRUE(SameBits(Apply(k::MeanAbsoluteDeviation, x, n), statoracle::AveDev(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::SquaredDeviations, x, n), statoracle::DevSq(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::SampleVariance, x, n), statoracle::Var(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::PopulationVariance, x, n), statoracle::VarP(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::SampleDeviation, x, n), statoracle::Std(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::PopulationDeviation, x, n), statoracle::StdP(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::LinearForecast, x, n), statoracle::Forcast(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::RegressionSlope, x, n), statoracle::Slope(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::Covariance, x, y, n), statoracle::Covar(x, y, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::Correlation, x, y, n), statoracle::Relate(x, y, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::RegressionBeta, x, y, n), statoracle::Beta2(x, y, n))) << at;
  }
}

TEST(StatisticsOracle, BetaFamilyMatchesTheOneBarAtATimeRule) {
  std::mt19937 rng(777);
  for (int round = 0; round < 80; ++round) {
    const size_t size = 1 + rng() % 250;
    const Series c = RandomPrices(rng, size), m = RandomPrices(rng, size);
    const Series n = RandomWindows(rng, size, round % 2 == 1);
    const int count = static_cast<int>(size);
    const std::string at = "round " + std::to_string(round);
    Series beta(size, N0), up(size, N0), down(size, N0);
    k::ReturnBeta(c.data(), m.data(), n.data(), count, beta.data());
    k::SplitBeta(c.data(), m.data(), n.data(), count, true, up.data());
    k::SplitBeta(c.data(), m.data(), n.data(), count, false, down.data());
    ASSERT_TRUE(SameBits(beta, statoracle::Beta(c, m, n))) << at;
    ASSERT_TRUE(SameBits(up, statoracle::SplitBeta(c, m, n, true))) << at;
    ASSERT_TRUE(SameBits(down, statoracle::SplitBeta(c, m, n, false))) << at;
  }
}

// Runs of one window length long enough for the kernels' side-by-side sums, broken by single
// bars of another length or a null value.
TEST(StatisticsOracle, LongRunsOfOneWindowBrokenByOddBars) {
  std::mt19937 rng(31337);
  for (int round = 0; round < 40; ++round) {
    const size_t size = 50 + rng() % 500;
    Series x = RandomPrices(rng, size);
    Series n(size, static_cast<double>(2 + rng() % 12));
    for (size_t i = 0; i < size; ++i) {
      if (rng() % 17 == 0) n[i] = kHostileWindows[rng() % kHostileCount];
    }
    const std::string at = "round " + std::to_string(round);
    ASSERT_TRUE(SameBits(Apply(k::MeanAbsoluteDeviation, x, n), statoracle::AveDev(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::SampleDeviation, x, n), statoracle::Std(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::PopulationDeviation, x, n), statoracle::StdP(x, n))) << at;
  }
}

}  // namespace
