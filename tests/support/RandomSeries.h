// Seeded random series for the oracle comparisons. Each family passes its own edge-case knobs:
// the values it picks from (nulls, NaN, signed zeros, infinities, values beyond a billion,
// counts at the edges of the 32-bit range), how often they appear, and the usable window range.
#pragma once

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

#include "tests/support/SeriesCheck.h"

namespace lumo::testsupport {

using Rng = std::mt19937;

// Window lengths and offsets that a count parameter must survive: zero and minus zero,
// fractions, negatives, the null value and its negative, NaN, the infinities, the edges of the
// 32-bit range and far beyond it.
inline const std::vector<double> kHostileCounts = {
    0,    -0.0, 0.5,  -0.5, 0.99, 0.999, 1.999, 2.5, -1,   -2,  -3,
    N0,   -N0,  NaN,  Inf,  -Inf, 1e10,  -1e10, 1e300, 2147483647.0, 2147483647.9,
    2147483648.0, -2147483648.0, -2147483648.9, -2147483649.0, 4294967296.0};

// Condition values that the zero test and the null test must tell apart.
inline const std::vector<double> kAwkwardConditions = {
    1,   1,   1,    2,   -1,    0,           -0.0,         N0,
    NaN, Inf, -Inf, -N0, 1e-17, DBL_EPSILON, -DBL_EPSILON, 2 * DBL_EPSILON};

// Each bar one of `values`, picked uniformly (repeat a value to weight it).
inline Series Levels(Rng& rng, size_t size, const std::vector<double>& values) {
  std::uniform_int_distribution<size_t> pick(0, values.size() - 1);
  Series x(size);
  for (double& v : x) v = values[pick(rng)];
  return x;
}

// Each bar a uniform real number in [lo, hi], or on a share of the bars one of `specials`
// (repeat a value to weight it).
inline Series Scatter(Rng& rng, size_t size, double lo, double hi, double specialShare,
                      const std::vector<double>& specials) {
  std::uniform_real_distribution<double> share(0.0, 1.0), real(lo, hi);
  std::uniform_int_distribution<size_t> pick(0, specials.empty() ? 0 : specials.size() - 1);
  Series x(size);
  for (double& v : x) v = !specials.empty() && share(rng) < specialShare ? specials[pick(rng)] : real(rng);
  return x;
}

// Window lengths: a uniform whole number in [lo, hi] on most bars, one of `specials` on a share
// of them.
inline Series Counts(Rng& rng, size_t size, int lo, int hi, double specialShare,
                     const std::vector<double>& specials) {
  std::uniform_real_distribution<double> share(0.0, 1.0);
  std::uniform_int_distribution<int> window(lo, hi);
  std::uniform_int_distribution<size_t> pick(0, specials.empty() ? 0 : specials.size() - 1);
  Series n(size);
  for (double& v : n) v = !specials.empty() && share(rng) < specialShare ? specials[pick(rng)] : window(rng);
  return n;
}

// A walk from `start` by a uniform whole step in [minStep, maxStep] a bar (small steps give many
// ties, a one-signed range long monotonic runs); a share of the bars shows one of `specials`
// instead while the walk goes on.
struct WalkKnobs {
  double start = 10;
  int minStep = -2, maxStep = 2;
  double specialShare = 0;
  std::vector<double> specials;
};

inline Series Walk(Rng& rng, size_t size, const WalkKnobs& knobs) {
  std::uniform_real_distribution<double> share(0.0, 1.0);
  std::uniform_int_distribution<int> step(knobs.minStep, knobs.maxStep);
  std::uniform_int_distribution<size_t> pick(0, knobs.specials.empty() ? 0 : knobs.specials.size() - 1);
  Series x(size);
  double level = knobs.start;
  for (double& v : x) {
    level += step(rng);
    v = !knobs.specials.empty() && share(rng) < knobs.specialShare ? knobs.specials[pick(rng)] : level;
  }
  return x;
}

// Daily bars around a price that moves by a uniform share of at most stepWidth / 2 a bar, kept
// in [floor, ceiling]; each bar's low and high lie up to `band` of the price below and above it.
// bar(i, price, low, high) sees each bar in turn and may draw the bar's other fields from rng.
struct BandWalkKnobs {
  double start = 10;
  double stepWidth = 0.06;
  double floor = 1;
  double ceiling = INFINITY;
  double band = 0.03;
};

template <class Bar>
void BandWalk(Rng& rng, int n, const BandWalkKnobs& knobs, Bar&& bar) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  double p = knobs.start;
  for (int i = 0; i < n; ++i) {
    p = std::fmin(knobs.ceiling, std::fmax(knobs.floor, p * (1 + (u(rng) - 0.5) * knobs.stepWidth)));
    const double lo = p * (1 - knobs.band * u(rng)), hi = p * (1 + knobs.band * u(rng));
    bar(i, p, lo, hi);
  }
}

}  // namespace lumo::testsupport
