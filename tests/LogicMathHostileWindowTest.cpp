// The window conditions against the rescanning oracle with window lengths that change bar by
// bar across every awkward value (0, -0, fractions, negatives, the null value, NaN, the
// infinities, the edges of the 32-bit range) and conditions holding the values the zero test
// and the null test must tell apart; and INTPART, FRACPART and ROUND inside the 32-bit range
// against the integer arithmetic of their rules.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "builtins/LogicMathKernels.h"
#include "tests/LogicMathOracle.h"

namespace {

namespace k = lumo::kernels;
using Series = std::vector<double>;
constexpr double N0 = DBL_MAX;
const double NaN = std::nan("");
const double Inf = std::numeric_limits<double>::infinity();

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

::testing::AssertionResult SameBits(const Series& got, const Series& want) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(got[i]) && std::isnan(want[i])) continue;
    if (Bits(got[i]) != Bits(want[i])) {
      return ::testing::AssertionFailure() << "bar " << i << ": got " << got[i] << " want "
                                           << want[i];
    }
  }
  return ::testing::AssertionSuccess();
}

using K2 = void (*)(const double*, const double*, int, double*);
using K3 = void (*)(const double*, const double*, const double*, int, double*);

Series Apply(K2 f, const Series& a, const Series& b) {
  Series out(a.size(), N0);
  f(a.data(), b.data(), static_cast<int>(a.size()), out.data());
  return out;
}
Series Apply(K3 f, const Series& a, const Series& b, const Series& c) {
  Series out(a.size(), N0);
  f(a.data(), b.data(), c.data(), static_cast<int>(a.size()), out.data());
  return out;
}

const double kHostile[] = {0,    -0.0,  0.5,  -0.5, 0.999, 1,    1.5,  -1,
                           -3,   N0,    NaN,  Inf,  -Inf,  -N0,  1e10, -1e10,
                           2147483647.0, 2147483647.9, 2147483648.0, -2147483648.0,
                           -2147483648.9, -2147483649.0, 4294967296.0, 1e300};
constexpr int kHostileCount = sizeof kHostile / sizeof kHostile[0];

// Window lengths: small usable ones most of the time, so that the runs and the windows reach
// back, with a hostile value on about one bar in four.
Series RandomWindows(std::mt19937& rng, size_t size) {
  Series n(size);
  for (double& v : n) {
    v = (rng() % 4 == 0) ? kHostile[rng() % kHostileCount] : static_cast<double>(1 + rng() % 9);
  }
  return n;
}

// Conditions: the values true, false and null look alike to a careless test.
Series RandomCondition(std::mt19937& rng, size_t size) {
  const double values[] = {1,   1,   1,  2,    -1,  0,       -0.0,        N0,
                           NaN, Inf, -Inf, -N0, 1e-17, DBL_EPSILON, -DBL_EPSILON, 2 * DBL_EPSILON};
  Series x(size);
  for (double& v : x) v = values[rng() % (sizeof values / sizeof values[0])];
  return x;
}

Series RandomPrices(std::mt19937& rng, size_t size) {
  Series x(size);
  double p = 10;
  for (double& v : x) {
    p += static_cast<int>(rng() % 5) - 2;  // integer steps: many ties
    const unsigned r = rng() % 25;
    v = r == 0 ? N0 : (r == 1 ? NaN : (r == 2 ? Inf : (r == 3 ? -Inf : p)));
  }
  return x;
}

TEST(LogicMathHostileWindow, WindowConditionsMatchTheRescanWithPerBarHostileN) {
  std::mt19937 rng(1104);
  for (int round = 0; round < 200; ++round) {
    const size_t size = 1 + rng() % 300;
    const Series x = RandomCondition(rng, size);
    const Series a = RandomPrices(rng, size), b = RandomPrices(rng, size);
    const Series n = RandomWindows(rng, size), m = RandomWindows(rng, size);
    const std::string at = "round " + std::to_string(round);
    ASSERT_TRUE(SameBits(Apply(k::Exist, x, n), logicoracle::Exist(x, n, false))) << at;
    ASSERT_TRUE(SameBits(Apply(k::Every, x, n), logicoracle::Exist(x, n, true))) << at;
    ASSERT_TRUE(SameBits(Apply(k::Any, x, n), logicoracle::Any(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::All, x, n), logicoracle::All(x, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::Last, x, n, m), logicoracle::Last(x, n, m))) << at;
    ASSERT_TRUE(SameBits(Apply(k::AboveRun, a, b, n), logicoracle::NDay(a, b, n))) << at;
    ASSERT_TRUE(SameBits(Apply(k::RisingRun, a, n), logicoracle::StepDays(a, n, true))) << at;
    ASSERT_TRUE(SameBits(Apply(k::FallingRun, a, n), logicoracle::StepDays(a, n, false))) << at;
    // LONGCROSS ends at the first N below 1: a hostile value only on some rounds, late.
    Series ln(size);
    for (size_t i = 0; i < size; ++i) ln[i] = static_cast<double>(1 + rng() % 4);
    if (round % 3 == 0) ln[rng() % size] = kHostile[rng() % kHostileCount];
    if (round % 5 == 0) ln[rng() % size] = N0;  // a null N leaves one bar null, no stop
    ASSERT_TRUE(SameBits(Apply(k::LongCross, a, b, ln), logicoracle::LongCross(a, b, ln))) << at;
  }
}

TEST(LogicMathHostileWindow, LastWithOffsetsAroundTheHistory) {
  // A and B near the bar index, so that i - A lands on both sides of bar 0.
  std::mt19937 rng(46);
  for (int round = 0; round < 60; ++round) {
    const size_t size = 1 + rng() % 120;
    const Series x = RandomCondition(rng, size);
    Series a(size), b(size);
    for (size_t i = 0; i < size; ++i) {
      a[i] = (rng() % 6 == 0) ? kHostile[rng() % kHostileCount] : static_cast<double>(rng() % (i + 3));
      b[i] = (rng() % 6 == 0) ? kHostile[rng() % kHostileCount] : static_cast<double>(rng() % 4);
    }
    ASSERT_TRUE(SameBits(Apply(k::Last, x, a, b), logicoracle::Last(x, a, b))) << round;
  }
}

// Inside the 32-bit range the rules go through a 32-bit integer: INTPART is trunc(X) as a
// double, FRACPART X - trunc(X), ROUND trunc(|X| * 10 + 5) / 10 in integer arithmetic with the
// sign of X.
TEST(LogicMathHostileWindow, IntegerPartsInsideTheRangeFollowTheIntegerArithmetic) {
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> wide(-2147483647.0, 2147483647.0);
  std::uniform_real_distribution<double> narrow(-50.0, 50.0);
  for (int t = 0; t < 200000; ++t) {
    double x = (t % 2 == 0) ? wide(rng) : narrow(rng);
    if (t % 7 == 0) x = std::round(x * 2) / 2;  // exact halves
    if (t % 11 == 0) x = std::round(x * 100) / 100;  // prices in cents
    const int32_t whole = static_cast<int32_t>(x);
    ASSERT_EQ(Bits(k::IntegerPart(x)), Bits(static_cast<double>(whole))) << x;
    ASSERT_EQ(Bits(k::FractionalPart(x)), Bits(x - static_cast<double>(whole))) << x;
    const double scaled = std::fabs(x) * 10 + 5;
    if (scaled < 2147483648.0) {
      int32_t r = static_cast<int32_t>(scaled);
      r /= 10;
      ASSERT_EQ(Bits(k::RoundHalfAway(x)), Bits(static_cast<double>(x < 0 ? -r : r))) << x;
    } else {
      ASSERT_EQ(k::RoundHalfAway(x), std::round(x)) << x;
    }
  }
}

}  // namespace
