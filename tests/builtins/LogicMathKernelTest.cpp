// Condition and maths kernels against values worked out from their rules, and the window
// conditions against the rescanning oracle on random series.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "builtins/LogicMathKernels.h"
#include "runtime/Random.h"
#include "tests/builtins/LogicMathOracle.h"
#include "tests/builtins/LogicMathWindowCheck.h"
#include "tests/support/RandomSeries.h"
#include "tests/support/SeriesCheck.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;

// A constant argument as the evaluator passes it: the value on every bar.
Series All(size_t size, double v) { return Series(size, v); }

// One row for a kernel with two input series. bConst is read only when b is empty, so a row that
// lists b puts a filler there.
struct Case2 {
  const char* what;
  K2 kernel;
  Series a, b, want;  // b empty: a constant given by bConst
  double bConst;
};

// The same for three input series, where only the last, c, can be replaced by a constant.
struct Case3 {
  const char* what;
  K3 kernel;
  Series a, b, c, want;
  double cConst;  // used when c is empty
};

// Spreads a constant over as many bars as a has, since the kernels read the second argument bar by
// bar. SameBits makes the comparison strict for NaN and for the sign of zero.
void Check(const Case2& c) {
  const Series b = c.b.empty() ? All(c.a.size(), c.bConst) : c.b;
  EXPECT_TRUE(SameBits(Apply(c.kernel, c.a, b), c.want)) << c.what;
}
void Check(const Case3& c) {
  const Series third = c.c.empty() ? All(c.a.size(), c.cConst) : c.c;
  EXPECT_TRUE(SameBits(Apply(c.kernel, c.a, c.b, third), c.want)) << c.what;
}

TEST(LogicMathKernel, CrossNeedsStrictOrderOnBothBars) {
  // A must be strictly below B on the previous bar and strictly above it now; bar 0 has no
  // previous bar and gives 0. The null rows matter because N0 is the largest double: by plain
  // comparison 1 then N0 against 2 would look like a cross, and so would a null B before. Both
  // must give 0.
  const Case2 cases[] = {
      {"up through", k::Cross, {1, 3}, {2, 2}, {0, 1}, 0},
      {"touching before", k::Cross, {2, 3}, {2, 2}, {0, 0}, 0},
      {"touching after", k::Cross, {1, 2}, {2, 2}, {0, 0}, 0},
      {"down through", k::Cross, {3, 1}, {2, 2}, {0, 0}, 0},
      {"stays above", k::Cross, {3, 4, 1, 5}, {2, 2, 2, 2}, {0, 0, 0, 1}, 0},
      {"null now", k::Cross, {1, N0}, {2, 2}, {0, 0}, 0},
      {"null before", k::Cross, {N0, 3}, {2, 2}, {0, 0}, 0},
      {"null B before", k::Cross, {1, 3}, {N0, 2}, {0, 0}, 0},
      {"NaN now", k::Cross, {1, NaN}, {2, 2}, {0, 0}, 0},
      {"one bar", k::Cross, {5}, {1}, {0}, 0},
  };
  for (const Case2& c : cases) Check(c);
}

TEST(LogicMathKernel, LongCrossNeedsNBarsBelowBefore) {
  const Series b(5, 2.0);
  // The N bars before the current one must all be strictly below B, so the first N bars are null.
  // With N = 1 the result equals CROSS except on bar 0, which is null and not 0. A null N blanks
  // only its own bar, but an N below 1 ends the calculation: in the last row N = 0 on bar 2 leaves
  // bars 3 and 4 null, though bar 3 would be a cross.
  const Case3 cases[] = {
      {"three below then above", k::LongCross, {1, 1, 1, 3, 3}, b, {}, {N0, N0, N0, 1, 0}, 3},
      {"N truncates", k::LongCross, {1, 1, 1, 3, 3}, b, {}, {N0, N0, N0, 1, 0}, 3.9},
      {"equal inside the run", k::LongCross, {1, 2, 1, 3, 1}, b, {}, {N0, N0, N0, 0, 0}, 3},
      {"N = 1 is CROSS", k::LongCross, {1, 3, 1, 3, 3}, b, {}, {N0, 1, 0, 1, 0}, 1},
      {"null in the run", k::LongCross, {N0, 1, 1, 3, 3}, b, {}, {N0, N0, N0, 0, 0}, 3},
      {"null now", k::LongCross, {1, 1, 1, N0, 3}, b, {}, {N0, N0, N0, N0, 0}, 3},
      {"N = 0 stops everything", k::LongCross, {1, 1, 1, 3, 3}, b, {}, Series(5, N0), 0},
      {"negative N", k::LongCross, {1, 1, 1, 3, 3}, b, {}, Series(5, N0), -2},
      {"N beyond 32 bits", k::LongCross, {1, 1, 1, 3, 3}, b, {}, Series(5, N0), 1e10},
      {"N beyond the bars", k::LongCross, {1, 1, 1, 3, 3}, b, {}, Series(5, N0), 7},
      {"null N keeps going", k::LongCross, {1, 1, 1, 3, 3}, b, {N0, N0, N0, 3, N0},
       {N0, N0, N0, 1, N0}, 0},
      {"N below 1 stops the later bars", k::LongCross, {1, 3, 1, 3, 1}, b, {1, 1, 0, 1, 1},
       {N0, 1, N0, N0, N0}, 0},
  };
  for (const Case3& c : cases) Check(c);
}

TEST(LogicMathKernel, RisingAndFallingRunsNeedEveryStep) {
  // N counts steps, not bars, so N = 2 looks at three bars and the first two are null. A null
  // value breaks each step that touches it: in 1, N0, 3, 4, 5 bars 2 and 3 give 0, and bar 4 is
  // the first with a clear window of 3, 4, 5. With a per-bar N each bar uses its own length, so
  // bar 3 with N = 3 checks 1, 2, 3, 4.
  const Case2 cases[] = {
      {"UPNDAY 1,2,3 by 2", k::RisingRun, {1, 2, 3}, {}, {N0, N0, 1}, 2},
      {"UPNDAY 1,2,2 by 2", k::RisingRun, {1, 2, 2}, {}, {N0, N0, 0}, 2},
      {"UPNDAY by 1", k::RisingRun, {1, 2, 1, 4}, {}, {N0, 1, 0, 1}, 1},
      {"UPNDAY null in the steps", k::RisingRun, {1, N0, 3, 4, 5}, {}, {N0, N0, 0, 0, 1}, 2},
      {"UPNDAY N = 0", k::RisingRun, {1, 2, 3}, {}, Series(3, N0), 0},
      {"UPNDAY N negative", k::RisingRun, {1, 2, 3}, {}, Series(3, N0), -1},
      {"UPNDAY N beyond 32 bits", k::RisingRun, {1, 2, 3}, {}, Series(3, N0), 5e9},
      {"UPNDAY per-bar N", k::RisingRun, {1, 2, 3, 4, 3}, {N0, 1, 2, 3, 1},
       {N0, 1, 1, 1, 0}, 0},
      {"DOWNNDAY 3,2,1 by 2", k::FallingRun, {3, 2, 1}, {}, {N0, N0, 1}, 2},
      {"DOWNNDAY flat step", k::FallingRun, {3, 3, 1}, {}, {N0, N0, 0}, 2},
      {"DOWNNDAY a rise breaks it", k::FallingRun, {5, 4, 6, 3, 2}, {}, {N0, N0, 0, 0, 1}, 2},
  };
  for (const Case2& c : cases) Check(c);
}

TEST(LogicMathKernel, NDayNeedsAAboveBOnEachBar) {
  const Series two(5, 2.0);
  // Here N counts bars and includes the current one, so only the first N - 1 are null; with N = 5
  // on five bars the last bar alone gets a value. The null B on bar 2 lies in the three-bar
  // windows of bars 2, 3 and 4 and makes them all 0.
  const Case3 cases[] = {
      {"N = 2", k::AboveRun, {3, 3, 1, 3, 3}, two, {}, {N0, 1, 0, 0, 1}, 2},
      {"N = 1 is A > B", k::AboveRun, {3, 2, 1, 3, 3}, two, {}, {1, 0, 0, 1, 1}, 1},
      {"null B in the window", k::AboveRun, {3, 3, 3, 3, 3}, {2, 2, N0, 2, 2}, {},
       {N0, N0, 0, 0, 0}, 3},
      {"N = 0", k::AboveRun, {3, 3, 3, 3, 3}, two, {}, Series(5, N0), 0},
      {"N beyond the bars", k::AboveRun, {3, 3, 3, 3, 3}, two, {}, Series(5, N0), 6},
      {"whole history", k::AboveRun, {3, 3, 3, 3, 3}, two, {}, {N0, N0, N0, N0, 1}, 5},
  };
  for (const Case3& c : cases) Check(c);
}

TEST(LogicMathKernel, ExistAndEveryOverCompleteWindows) {
  // A window is judged only once it is complete, so the first N - 1 bars are null even where EXIST
  // has already met a true value. Null, NaN and values within the zero test count as false. In the
  // EVERY 3 row the 0 on bar 3 spoils bars 3 to 5, and bar 6 is the first to see three true bars
  // again. An N below 1 makes the result null here, unlike in ANY and ALL.
  const Case2 cases[] = {
      {"EXIST 3", k::Exist, {1, 0, 0, 0, 1}, {}, {N0, N0, 1, 0, 1}, 3},
      {"EXIST 1", k::Exist, {1, 0, N0, 2, 0}, {}, {1, 0, 0, 1, 0}, 1},
      {"EXIST tiny values are zero", k::Exist, {1e-17, NaN, -1e-16}, {}, {0, 0, 0}, 1},
      {"EXIST whole history", k::Exist, {0, 0, 1}, {}, {N0, N0, 1}, 3},
      {"EXIST N = 0", k::Exist, {1, 1, 1}, {}, Series(3, N0), 0},
      {"EXIST N negative", k::Exist, {1, 1, 1}, {}, Series(3, N0), -4},
      {"EXIST per-bar N", k::Exist, {1, 0, 0, 0}, {1, 2, 3, 2}, {1, 1, 1, 0}, 0},
      {"EVERY 3", k::Every, {1, 1, 1, 0, 1, 1, 1}, {}, {N0, N0, 1, 0, 0, 0, 1}, 3},
      {"EVERY null is not true", k::Every, {1, N0, 1, 1}, {}, {N0, 0, 0, 1}, 2},
      {"EVERY negative values are true", k::Every, {-1, -0.5, 3}, {}, {N0, N0, 1}, 3},
      {"EVERY N = 0", k::Every, {1, 1, 1}, {}, Series(3, N0), 0},
  };
  for (const Case2& c : cases) Check(c);
}

TEST(LogicMathKernel, AnyAndAllTakeTheCurrentBarBelowOne) {
  const Series x = {1, 0, 1, 1};
  // The two kernels part ways below zero: with N = 0 both return the truth of the current bar, but
  // a negative N gives 0 for ANY and the current bar's truth for ALL. An N longer than the series
  // leaves null in both.
  const Case2 cases[] = {
      {"ANY 0 is the bar's truth", k::Any, x, {}, {1, 0, 1, 1}, 0},
      {"ANY negative is 0", k::Any, x, {}, {0, 0, 0, 0}, -1},
      {"ANY huge is 0 (truncation sentinel)", k::Any, x, {}, {0, 0, 0, 0}, 1e12},
      {"ANY 2", k::Any, {0, 0, 1, 0}, {}, {N0, 0, 1, 1}, 2},
      {"ANY beyond the bars", k::Any, x, {}, Series(4, N0), 5},
      {"ANY 0 on a null bar", k::Any, {N0, 1}, {}, {0, 1}, 0},
      {"ALL 0 is the bar's truth", k::All, x, {}, {1, 0, 1, 1}, 0},
      {"ALL negative is the bar's truth", k::All, x, {}, {1, 0, 1, 1}, -3},
      {"ALL 2", k::All, x, {}, {N0, 0, 0, 1}, 2},
      {"ALL beyond the bars", k::All, x, {}, Series(4, N0), 9},
      {"ALL null N", k::All, x, {}, Series(4, N0), N0},
  };
  for (const Case2& c : cases) Check(c);
}

TEST(LogicMathKernel, LastLooksFromABarsAgoToBBarsAgo) {
  const Series x = {1, 1, 1, 0, 1, 1};
  struct Case {
    const char* what;
    Series x;
    double a, b;
    Series want;
  };
  // The window runs from bar i - A to bar i - B, both included, and needs A > B >= 0 after
  // truncation as well as i >= A. So 3.7 and 1.2 act as 3 and 1. In the row with a null on bar 1,
  // A = 2 and B = 0 make bars 2 and 3 include it and give 0, while bar 4 covers bars 2 to 4 and
  // gives 1.
  const Case cases[] = {
      // Bar 3: bars 0..2 true whatever bar 3 is; bar 4: bars 1..3 hold the 0.
      {"3 to 1", x, 3, 1, {N0, N0, N0, 1, 0, 0}},
      {"1 to 0 is the bar and the one before", x, 1, 0, {N0, 1, 1, 0, 0, 1}},
      {"2 to 1", x, 2, 1, {N0, N0, 1, 1, 0, 0}},
      {"A equal to B", x, 2, 2, Series(6, N0)},
      {"A below B", x, 1, 2, Series(6, N0)},
      {"A = 0", x, 0, 0, Series(6, N0)},
      {"B negative", x, 2, -1, Series(6, N0)},
      {"A beyond the bars", x, 6, 0, Series(6, N0)},
      {"A beyond 32 bits", x, 3e9, 0, Series(6, N0)},
      {"A at the 32-bit limit", x, 2147483647.0, 2147483646.0, Series(6, N0)},
      {"A truncates", x, 3.7, 1.2, {N0, N0, N0, 1, 0, 0}},
      {"null in the window", {1, N0, 1, 1, 1, 1}, 2, 0, {N0, N0, 0, 0, 1, 1}},
      {"null A", x, N0, 0, Series(6, N0)},
  };
  for (const Case& c : cases) {
    const Series a(c.x.size(), c.a), b(c.x.size(), c.b);
    EXPECT_TRUE(SameBits(Apply(k::Last, c.x, a, b), c.want)) << c.what;
  }
}

TEST(LogicMathKernel, FirstZeroBarSkipsNullsAndSeesTheZeroTest) {
  struct Case {
    Series x;
    int want;
  };
  // The zero test takes in DBL_EPSILON itself on both sides, so -DBL_EPSILON is a zero bar and
  // 1e-15 is not. NaN counts as zero too, but a null bar is passed over. The result is -1 when no
  // bar qualifies, including for an empty series.
  const Case cases[] = {
      {{1, 2, 0, 0}, 2},      {{N0, N0, 0}, 2},  {{N0, 1, N0}, -1}, {{5e-17, 1}, 0},
      {{-DBL_EPSILON, 1}, 0}, {{1, NaN}, 1},     {{1e-15, 3}, -1},  {{}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(k::FirstZeroBar(c.x.data(), static_cast<int>(c.x.size())), c.want) << Show(c.x);
  }
}

TEST(LogicMathKernel, SelectionsAndRanges) {
  const Series cond = {1, 0, N0, 1e-17, -2, NaN};
  const Series a = {10, 11, 12, 13, N0, 15};
  const Series b = {20, 21, 22, N0, 24, 25};
  // Only 1 and -2 count as true. Null, 1e-17 and NaN choose the third argument. The chosen value
  // is passed on as it is, so bars 3 and 4 come out null because the selected side is null there,
  // not because of the condition.
  EXPECT_TRUE(SameBits(Apply(k::Select, cond, a, b), {10, 21, 22, N0, N0, 25}));

  // The bounds may come in either order and are themselves excluded. A null among the three inputs
  // makes the result null, whereas a NaN X merely fails the comparisons and gives 0.
  const Case3 ranges[] = {
      {"RANGE(5,5,10) is 0: strict", k::StrictlyBetween, {5}, {5}, {10}, {0}, 0},
      {"RANGE(7,10,5) either order", k::StrictlyBetween, {7}, {10}, {5}, {1}, 0},
      {"inside", k::StrictlyBetween, {7}, {5}, {10}, {1}, 0},
      {"upper bound", k::StrictlyBetween, {10}, {5}, {10}, {0}, 0},
      {"outside", k::StrictlyBetween, {11}, {5}, {10}, {0}, 0},
      {"null X", k::StrictlyBetween, {N0}, {5}, {10}, {N0}, 0},
      {"null bound", k::StrictlyBetween, {7}, {5}, {N0}, {N0}, 0},
      {"NaN X", k::StrictlyBetween, {NaN}, {5}, {10}, {0}, 0},
  };
  for (const Case3& c : ranges) Check(c);

  // A null operand gives way to the other one, and the result is null only if both are. This needs
  // an explicit check in MAX, since N0 is the largest double and would win each comparison.
  const Case2 extremes[] = {
      {"MAX", k::Larger, {1, 5, N0, 3, N0, -0.0}, {2, 4, 5, N0, N0, 0.0}, {2, 5, 5, 3, N0, 0.0}, 0},
      {"MIN", k::Smaller, {1, 5, N0, 3, N0, -0.0}, {2, 4, 5, N0, N0, 0.0}, {1, 4, 5, 3, N0, 0.0}, 0},
      // Equal operands: MAX takes B, MIN takes B as well (B <= A).
      {"MAX equal takes B", k::Larger, {0.0}, {-0.0}, {-0.0}, 0},
      {"MIN equal takes B", k::Smaller, {-0.0}, {0.0}, {0.0}, 0},
  };
  for (const Case2& c : extremes) Check(c);
}

TEST(LogicMathKernel, IntegerAndFractionalParts) {
  struct Case {
    double x, intPart, fracPart;
  };
  // Values that fit 32 bits pass through an integer, which has no negative zero, so -0.5 gives +0.
  // Beyond that range the value stays a double: -3e9 leaves a fraction of -0.0. The rows around
  // 2147483647 and -2147483648 cover the border between the two ways.
  const Case cases[] = {
      {2.5, 2, 0.5},
      {-2.5, -2, -0.5},
      {-0.5, 0, -0.5},  // the integer path gives +0
      {7, 7, 0},
      {2147483647.75, 2147483647, 0.75},
      {-2147483648.5, -2147483648.0, -0.5},
      {3e9, 3e9, 0},
      {-3e9, -3e9, -0.0},
      {4294967296.5, 4294967296.0, 0.5},
      {1e300, 1e300, 0},
  };
  for (const Case& c : cases) {
    // Bits tells +0 from -0, which EXPECT_EQ on doubles would treat as equal.
    EXPECT_EQ(Bits(k::IntegerPart(c.x)), Bits(c.intPart)) << c.x;
    EXPECT_EQ(Bits(k::FractionalPart(c.x)), Bits(c.fracPart)) << c.x;
  }
  EXPECT_TRUE(std::isnan(k::IntegerPart(NaN)));
  EXPECT_TRUE(std::isnan(k::FractionalPart(NaN)));
  EXPECT_EQ(k::IntegerPart(INFINITY), INFINITY);
  // Subtracting the whole part from an infinity would give NaN, so this value needs its own
  // treatment.
  EXPECT_EQ(k::FractionalPart(-INFINITY), 0.0);
}

TEST(LogicMathKernel, RoundHalvesAwayFromZero) {
  struct Case {
    double x, want;
  };
  // The rule is trunc(|x| * 10 + 5) / 10 in integer division, with the sign put back. 2.5 gives 30
  // and then 3; 2.45 gives 29.5, cut to 29, and then 2. For 214748364.2 the scaled value is
  // 2147483647, the largest 32-bit integer, while 214748364.5 would need 2147483650.
  const Case cases[] = {
      {2.5, 3},       {2.45, 2},   {-2.5, -3},      {0.04, 0},        {-0.6, -1},
      {-0.4, 0},      {0.5, 1},    {1.4999, 1},     {214748363.0, 214748363.0},
      {214748364.2, 214748364.0},  // x * 10 + 5 still fits 32 bits
      {214748364.5, 214748365.0},  // it does not: same rule, without the integer
      {3e9 + 0.5, 3e9 + 1},        // beyond: the nearest integer, half away from zero
      {-3e9 - 0.5, -3e9 - 1},      {3e9 + 0.25, 3e9},  {1e300, 1e300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bits(k::RoundHalfAway(c.x)), Bits(c.want)) << c.x;
  }
  EXPECT_TRUE(std::isnan(k::RoundHalfAway(NaN)));
}

TEST(LogicMathKernel, SignUsesTheZeroTestSgnTheBand) {
  struct Case {
    double x, sign, sgn;
  };
  // The sign column treats only values within DBL_EPSILON of 0 as zero, the sgn column those up to
  // 0.000001, bound included. 0.000001 therefore gives 1 and 0, and 0.0000011 gives 1 in both. NaN
  // gives 0 in both.
  const Case cases[] = {
      {0.000001, 1, 0},   {-0.000001, -1, 0}, {0.0000011, 1, 1}, {-0.0000011, -1, -1},
      {DBL_EPSILON, 0, 0}, {-DBL_EPSILON, 0, 0}, {0, 0, 0},       {-7, -1, -1},
      {NaN, 0, 0},        {INFINITY, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(k::SignOf(c.x), c.sign) << c.x;
    EXPECT_EQ(k::SignBeyondBand(c.x), c.sgn) << c.x;
  }
}

TEST(LogicMathKernel, RandDrawsTheClassicSequenceModN) {
  // The classic generator from seed 1 gives 41, 18467, 6334, 26500, 19169, ...
  SeedRandom(1);
  // The N values mix bars that draw with bars that must not: a fraction below 1, a null, a
  // negative and one beyond 32 bits give null and leave the sequence where it was. That is why bar
  // 5 still gets the third number: 6334 % 7 + 1 = 7.
  const Series n = {10, 1, 100, 0.5, N0, 7, -3, 3e9};
  Series out(n.size(), N0);
  k::RandomIntegers(n.data(), static_cast<int>(n.size()), out.data());
  // Bar 0 draws 41 -> 41 % 10 + 1; bar 1 (N = 1) draws nothing; bar 2 draws 18467; bar 5 6334.
  EXPECT_TRUE(SameBits(out, {2, 1, 68, N0, N0, 7, N0, N0}));
  EXPECT_EQ(NextRandom(), 26500);  // no bar drew more than once

  SeedRandom(12345);
  const Series six(20000, 6.0);
  Series dice(six.size(), N0);
  k::RandomIntegers(six.data(), static_cast<int>(six.size()), dice.data());
  int seen[7] = {};
  for (double v : dice) {
    // The range checks are fatal because the value then indexes seen, whose slot 0 stays unused.
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    ASSERT_EQ(v, std::floor(v));
    ++seen[static_cast<int>(v)];
  }
  // A fair die would give about 3333 for each face in 20000 throws. The fixed seed means that the
  // counts do not change from run to run.
  for (int face = 1; face <= 6; ++face) EXPECT_GT(seen[face], 3000) << face;
}

// ---- the window conditions against the rescanning oracle ----

const std::vector<double> kConditions = {0, 1, 1, 1, 2, -1, N0, NaN, 1e-17, 0.5};
const std::vector<double> kWindows = {1, 2, 3, 5, 8, 13, 0, -1, -7, N0, NaN, 2.9, 1e10, -1e10,
                                      2147483647.0, 400, 1.0};
// Small integer steps give many ties.
const WalkKnobs kPrices = {10, -2, 2, 0.1, {N0, NaN}};

TEST(LogicMathKernel, WindowConditionsMatchTheRescanOnRandomSeries) {
  // The fixed seed repeats the same series on each run, so a round reported as failing can be
  // reproduced.
  std::mt19937 rng(90210);
  for (int round = 0; round < 60; ++round) {
    const size_t size = 1 + rng() % 700;
    const Series x = Levels(rng, size, kConditions);
    const Series a = Walk(rng, size, kPrices), b = Walk(rng, size, kPrices);
    // Mostly one window length for a whole series (the common case), else one per bar.
    const bool perBar = round % 2 == 1;
    // Without perBar a single length is drawn and repeated over the series, as a constant argument
    // would be.
    const Series n = perBar ? Levels(rng, size, kWindows) : Series(size, Levels(rng, 1, kWindows)[0]);
    const Series m = perBar ? Levels(rng, size, kWindows) : Series(size, Levels(rng, 1, kWindows)[0]);
    const std::string at = "round " + std::to_string(round);
    // LONGCROSS stops at the first N below 1: keep N >= 1 on most rounds so it gets far.
    Series ln = n;
    if (round % 3 != 0) {
      for (double& v : ln) {
        // The negated form also catches NaN, for which both comparisons are false; testing v < 1
        // would let it through. Null and 1e10 fail the upper bound and become 3 as well, while 2.9
        // is kept so that truncation is still tested.
        if (!(v >= 1 && v < 2147483648.0)) v = 3;
      }
    }
    // A fatal assertion inside the helper only returns from the helper. This wrapper ends the test
    // at the first bad round, and the text in at names that round.
    ASSERT_NO_FATAL_FAILURE(ExpectWindowConditionsMatchTheRescan(x, a, b, n, m, ln, at));
  }
}

TEST(LogicMathKernel, LastWithSmallOffsetsMatchesTheRescan) {
  // Small A and B on every bar so that most bars get a value.
  std::mt19937 rng(5);
  // Both ends are included, so B = -1 and A <= B turn up among the usable pairs and the null
  // results are compared too.
  std::uniform_int_distribution<int> off(-1, 6);
  for (int round = 0; round < 30; ++round) {
    const size_t size = 1 + rng() % 300;
    const Series x = Levels(rng, size, kConditions);
    Series a(size), b(size);
    for (size_t i = 0; i < size; ++i) {
      a[i] = off(rng);
      b[i] = off(rng);
    }
    // The oracle rescans the window for each bar, so it serves as an independent answer to the
    // kernel's result.
    ASSERT_TRUE(SameBits(Apply(k::Last, x, a, b), logicoracle::Last(x, a, b))) << round;
  }
}

}  // namespace
