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
#include "tests/builtins/LogicMathOracle.h"
#include "tests/builtins/LogicMathWindowCheck.h"
#include "tests/support/RandomSeries.h"
#include "tests/support/SeriesCheck.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;

// Window lengths: small usable ones most of the time, so that the runs and the windows reach
// back, with a hostile value on about one bar in four.
Series RandomWindows(Rng& rng, size_t size) { return Counts(rng, size, 1, 9, 0.25, kHostileCounts); }

// Integer steps: many ties.
const WalkKnobs kPrices = {10, -2, 2, 0.16, {N0, NaN, Inf, -Inf}};

double AnyHostile(Rng& rng) { return kHostileCounts[rng() % kHostileCounts.size()]; }

TEST(LogicMathHostileWindow, WindowConditionsMatchTheRescanWithPerBarHostileN) {
  std::mt19937 rng(1104);
  for (int round = 0; round < 200; ++round) {
    const size_t size = 1 + rng() % 300;
    const Series x = Levels(rng, size, kAwkwardConditions);
    const Series a = Walk(rng, size, kPrices), b = Walk(rng, size, kPrices);
    const Series n = RandomWindows(rng, size), m = RandomWindows(rng, size);
    const std::string at = "round " + std::to_string(round);
    // LONGCROSS ends at the first N below 1: a hostile value only on some rounds, late.
    Series ln(size);
    for (size_t i = 0; i < size; ++i) ln[i] = static_cast<double>(1 + rng() % 4);
    if (round % 3 == 0) ln[rng() % size] = AnyHostile(rng);
    if (round % 5 == 0) ln[rng() % size] = N0;  // a null N leaves one bar null, no stop
    ASSERT_NO_FATAL_FAILURE(ExpectWindowConditionsMatchTheRescan(x, a, b, n, m, ln, at));
  }
}

TEST(LogicMathHostileWindow, LastWithOffsetsAroundTheHistory) {
  // A and B near the bar index, so that i - A lands on both sides of bar 0.
  std::mt19937 rng(46);
  for (int round = 0; round < 60; ++round) {
    const size_t size = 1 + rng() % 120;
    const Series x = Levels(rng, size, kAwkwardConditions);
    Series a(size), b(size);
    for (size_t i = 0; i < size; ++i) {
      a[i] = (rng() % 6 == 0) ? AnyHostile(rng) : static_cast<double>(rng() % (i + 3));
      b[i] = (rng() % 6 == 0) ? AnyHostile(rng) : static_cast<double>(rng() % 4);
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
