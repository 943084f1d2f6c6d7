// Reference, bar-counting and window-extreme kernels against values worked out by hand from
// their rules, and the fast forms against the straightforward oracle on random series.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "builtins/ReferenceKernels.h"
#include "tests/builtins/ReferenceOracle.h"
#include "tests/support/RandomSeries.h"
#include "tests/support/SeriesCheck.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;
const double kNaN = std::nan("");

// A case of a two-argument kernel; an `n` of one element stands for that value on every bar.
struct Case2 {
  const char* what;
  K2 kernel;
  Series x, n, want;
};

void CheckCases(const std::vector<Case2>& cases) {
  for (const Case2& c : cases) {
    const Series n = c.n.size() == 1 ? Series(c.x.size(), c.n[0]) : c.n;
    EXPECT_TRUE(SameBits(Apply(c.kernel, c.x, n), c.want)) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Window extremes

const Series kDigits = {3, 1, 4, 1, 5, 9, 2, 6};

TEST(ReferenceKernel, WindowExtremesByHand) {
  CheckCases({
      // Windows of three bars, shorter on the first two bars (no warm-up).
      {"HHV 3", k::Highest, kDigits, {3}, {3, 3, 4, 4, 5, 9, 9, 9}},
      {"LLV 3", k::Lowest, kDigits, {3}, {3, 1, 1, 1, 1, 1, 2, 2}},
      {"HHVBARS 3", k::HighestBars, kDigits, {3}, {0, 1, 0, 1, 0, 0, 1, 2}},
      // Bar 3: the 1s of bars 1 and 3 tie, the most recent wins.
      {"LLVBARS 3", k::LowestBars, kDigits, {3}, {0, 0, 1, 0, 1, 2, 0, 1}},
      // N = 0: from bar 0; ties go to the earliest bar (the 1 of bar 1).
      {"HHV 0", k::Highest, kDigits, {0}, {3, 3, 4, 4, 5, 9, 9, 9}},
      {"LLVBARS 0", k::LowestBars, kDigits, {0}, {0, 0, 1, 2, 3, 4, 5, 6}},
      {"HHV 1", k::Highest, kDigits, {1}, kDigits},
      {"HHV 2.9 truncates", k::Highest, kDigits, {2.9}, {3, 3, 4, 4, 5, 9, 9, 6}},
      {"HHV -2.9 truncates to -2", k::Highest, kDigits, {-2.9}, Series(8, N0)},
      // A window longer than the history is the history so far; its ties go to the latest bar.
      {"LLVBARS 100", k::LowestBars, kDigits, {100}, {0, 0, 1, 0, 1, 2, 3, 4}},
      {"HHV negative", k::Highest, kDigits, {-1}, Series(8, N0)},
      {"HHV null N", k::Highest, kDigits, {N0}, Series(8, N0)},
      {"HHV NaN N", k::Highest, kDigits, {kNaN}, Series(8, N0)},
      {"HHV N beyond 32 bits", k::Highest, kDigits, {3e9}, Series(8, N0)},
      {"LLV N below 32 bits", k::Lowest, kDigits, {-3e9}, Series(8, N0)},
  });
}

TEST(ReferenceKernel, WindowExtremeTies) {
  const Series x = {2, 5, 5, 1, 5};
  CheckCases({
      {"HHVBARS 3 three equal", k::HighestBars, {7, 7, 7}, {3}, {0, 0, 0}},
      {"HHVBARS 0 three equal", k::HighestBars, {7, 7, 7}, {0}, {0, 1, 2}},
      {"HHVBARS 3", k::HighestBars, x, {3}, {0, 0, 0, 1, 0}},
      {"HHVBARS 0", k::HighestBars, x, {0}, {0, 0, 1, 2, 3}},
      {"LLVBARS 2 equal", k::LowestBars, {4, 4, 4, 4}, {2}, {0, 0, 0, 0}},
  });
  // 0 and -0 are equal: N > 0 reports the latest bar's bits, N = 0 the earliest bar's.
  const Series zeros = {0.0, -0.0};
  EXPECT_EQ(Bits(Apply(k::Highest, zeros, {2, 2})[1]), Bits(-0.0));
  EXPECT_EQ(Bits(Apply(k::Highest, zeros, {0, 0})[1]), Bits(0.0));
  EXPECT_EQ(Bits(Apply(k::Lowest, zeros, {2, 2})[1]), Bits(-0.0));
  EXPECT_EQ(Bits(Apply(k::Lowest, zeros, {0, 0})[1]), Bits(0.0));
}

TEST(ReferenceKernel, WindowExtremesSkipNullsAndNaN) {
  const Series x = {N0, 4, N0, 2, kNaN, N0, N0};
  CheckCases({
      {"HHV 2", k::Highest, x, {2}, {N0, 4, 4, 2, 2, N0, N0}},
      {"HHVBARS 2", k::HighestBars, x, {2}, {N0, 0, 1, 0, 1, N0, N0}},
      {"LLV 0", k::Lowest, x, {0}, {N0, 4, 4, 2, 2, 2, 2}},
      {"LLVBARS 0", k::LowestBars, x, {0}, {N0, 0, 1, 0, 1, 2, 3}},
      {"all NaN", k::Highest, {kNaN, kNaN}, {5}, {N0, N0}},
      {"NaN first", k::Lowest, {kNaN, 3, 8}, {3}, {N0, 3, 3}},
  });
}

// The running extreme starts from the window's first value, not from -1e9 / +1e9: amounts
// above a billion and values below minus a billion are reported.
TEST(ReferenceKernel, WindowExtremesBeyondABillion) {
  CheckCases({
      {"LLV of amounts", k::Lowest, {2.5e9, 1.5e9, 3e9}, {2}, {2.5e9, 1.5e9, 1.5e9}},
      {"HHV of -2e9", k::Highest, {-2e9, -2e9, -2e9}, {3}, {-2e9, -2e9, -2e9}},
      {"HHVBARS of -2e9", k::HighestBars, {-3e9, -2e9, -4e9}, {0}, {0, 0, 1}},
      {"LLV of +1e9 exactly", k::Lowest, {1e9, 1e9}, {2}, {1e9, 1e9}},
      {"HHV of -1e9 exactly", k::Highest, {-1e9}, {1}, {-1e9}},
      {"HHV of infinities", k::Highest, {-INFINITY, 1, INFINITY}, {2}, {-INFINITY, 1, INFINITY}},
  });
}

TEST(ReferenceKernel, WindowExtremesPerBarN) {
  const Series x = {5, 1, 2, 8, 3, 7};
  // Bar 1 looks back 3 bars, bar 2 two, bar 3 from bar 0, bar 4 five bars, bar 5 one bar.
  const Series n = {1, 3, 2, 0, 5, 1};
  CheckCases({
      {"HHV", k::Highest, x, n, {5, 5, 2, 8, 8, 7}},
      {"HHVBARS", k::HighestBars, x, n, {0, 1, 0, 0, 1, 0}},
      {"LLV", k::Lowest, x, n, {5, 1, 1, 1, 1, 7}},
      {"LLVBARS", k::LowestBars, x, n, {0, 0, 1, 2, 3, 0}},
      // A window that grows by several bars at once reaches bars the previous window left.
      {"growing", k::Highest, {9, 1, 1, 1, 1}, {1, 1, 1, 1, 5}, {9, 1, 1, 1, 9}},
      {"null N in between", k::Lowest, {4, 3, 5, 6}, {2, N0, 1, 4}, {4, N0, 5, 3}},
  });
}

// Values from a few levels (ties), with nulls, NaN, signed zeros and values beyond a billion.
const std::vector<double> kValueLevels = {1, 2, 3, 3.5, -1, 0.0, -0.0, 2e9, -2e9, N0, N0, kNaN};
Series RandomValues(Rng& rng, size_t size) { return Levels(rng, size, kValueLevels); }

Series RandomCounts(Rng& rng, size_t size) {
  return Counts(rng, size, 1, 25, 0.2, {0, -1, -2.5, N0, kNaN, 3e9, 1e6, 2.7});
}

// Short windows mixed with N = 0, negative and null bars: long stretches where no window
// trims the queue, so a queue sized for the longest window fills up.
Series RandomShortCounts(Rng& rng, size_t size) {
  return Counts(rng, size, 1, 4, 0.7, {0, 0, 0, -1, N0, 4.5});
}

// A steady fall (odd rounds) or rise with ties, nulls and NaN: long monotonic runs keep many
// bars in a queue of window extremes.
Series RandomTrend(Rng& rng, size_t size, bool falling) {
  return Walk(rng, size, {0, falling ? -1 : 0, falling ? 0 : 1, 0.1, {N0, kNaN}});
}

TEST(ReferenceKernel, WindowExtremesMatchTheOracle) {
  std::mt19937 rng(1103);
  for (int round = 0; round < 120; ++round) {
    const size_t size = 1 + round * 4;
    const Series x = round % 3 == 0 ? RandomValues(rng, size) : RandomTrend(rng, size, round % 2);
    // Per-bar N, then one N for the whole series (the queue's steady path).
    const Series ns[] = {RandomCounts(rng, size), RandomShortCounts(rng, size),
                         Series(size, 1.0 + round % 13), Series(size, 0.0),
                         Series(size, 1e6)};
    for (const Series& n : ns) {
      ASSERT_TRUE(SameBits(Apply(k::Highest, x, n), reforacle::Highest(x, n))) << "HHV " << round;
      ASSERT_TRUE(SameBits(Apply(k::Lowest, x, n), reforacle::Lowest(x, n))) << "LLV " << round;
      ASSERT_TRUE(SameBits(Apply(k::HighestBars, x, n), reforacle::HighestBars(x, n)))
          << "HHVBARS " << round;
      ASSERT_TRUE(SameBits(Apply(k::LowestBars, x, n), reforacle::LowestBars(x, n)))
          << "LLVBARS " << round;
    }
  }
}

// The oracle itself on the rule's own example: a three-bar window of equal values.
TEST(ReferenceKernel, OracleFollowsTheTieRule) {
  EXPECT_TRUE(SameBits(reforacle::HighestBars({7, 7, 7}, {3, 3, 3}), {0, 0, 0}));
  EXPECT_TRUE(SameBits(reforacle::HighestBars({7, 7, 7}, {0, 0, 0}), {0, 1, 2}));
}

// ---------------------------------------------------------------------------------------------
// References by offset

const Series kFive = {10, 11, 12, 13, 14};

TEST(ReferenceKernel, RefByHand) {
  CheckCases({
      {"REF 0", k::Reference, kFive, {0}, kFive},
      {"REF 1", k::Reference, kFive, {1}, {N0, 10, 11, 12, 13}},
      {"REF 4", k::Reference, kFive, {4}, {N0, N0, N0, N0, 10}},
      {"REF 5", k::Reference, kFive, {5}, Series(5, N0)},
      {"REF 1.9", k::Reference, kFive, {1.9}, {N0, 10, 11, 12, 13}},
      {"REF -1 reads no later bar", k::Reference, kFive, {-1}, Series(5, N0)},
      {"REF null N", k::Reference, kFive, {N0}, Series(5, N0)},
      {"REF 3e9", k::Reference, kFive, {3e9}, Series(5, N0)},
      {"REF -3e9", k::Reference, kFive, {-3e9}, Series(5, N0)},
      {"REF INT32_MAX", k::Reference, kFive, {2147483647.0}, Series(5, N0)},
      {"REF -INT32_MAX", k::Reference, kFive, {-2147483647.0}, Series(5, N0)},
      {"REF per bar", k::Reference, kFive, {0, 1, 2, 1, 0}, {10, 10, 10, 12, 14}},
      {"REF of a null", k::Reference, {1, N0, 3}, {1}, {N0, 1, N0}},
  });
}

TEST(ReferenceKernel, RefvFillsBackAndReachesForward) {
  CheckCases({
      // The first value found is copied back over the bars before it.
      {"REFV 3", k::ReferenceFillBack, {10, 11, 12, 13, 14, 15}, {3}, {10, 10, 10, 10, 11, 12}},
      {"REFV 0", k::ReferenceFillBack, kFive, {0}, kFive},
      {"REFV -1 reads the next bar", k::ReferenceFillBack, kFive, {-1}, {11, 12, 13, 14, N0}},
      // Bar 2 reads the null of bar 1 and stays null until bar 3 fills it.
      {"REFV over a null", k::ReferenceFillBack, {1, N0, 3, 4, 5}, {1}, {1, 1, 3, 3, 4}},
      {"REFV per bar", k::ReferenceFillBack, {1, 2, 3, 4, 5}, {0, 5, 5, 2, N0}, {1, 2, 2, 2, N0}},
      {"REFV null N", k::ReferenceFillBack, kFive, {N0}, Series(5, N0)},
      {"REFV 3e9", k::ReferenceFillBack, kFive, {3e9}, Series(5, N0)},
      {"REFV -3e9", k::ReferenceFillBack, kFive, {-3e9}, Series(5, N0)},
      {"REFV -INT32_MAX", k::ReferenceFillBack, kFive, {-2147483647.0}, Series(5, N0)},
  });
}

TEST(ReferenceKernel, RefxEndsAtTheFirstBarPastTheEnd) {
  CheckCases({
      {"REFX 2", k::ReferenceForward, kFive, {2}, {12, 13, 14, N0, N0}},
      {"REFX 0", k::ReferenceForward, kFive, {0}, kFive},
      // Bar 2 reaches past the last bar: bars 3 and 4 stay null though N = 0 there.
      {"REFX stops", k::ReferenceForward, kFive, {0, 0, 9, 0, 0}, {10, 11, N0, N0, N0}},
      {"REFX null N is skipped", k::ReferenceForward, kFive, {N0, 4, 0, 0, 0}, Series(5, N0)},
      {"REFX -1", k::ReferenceForward, kFive, {-1}, {N0, 10, 11, 12, 13}},
      // A count beyond 32 bits truncates to -2147483648: that bar reads before bar 0.
      {"REFX 3e9", k::ReferenceForward, kFive, {3e9, 1, 0, 0, 0}, {N0, 12, 12, 13, 14}},
      {"REFX INT32_MAX", k::ReferenceForward, kFive, {2147483647.0}, Series(5, N0)},
      // Bar 1 + 2147483647 is past the end (in 32 bits it would wrap to a negative index).
      {"REFX INT32_MAX ends", k::ReferenceForward, kFive, {0, 2147483647.0, 0, 0, 0},
       {10, N0, N0, N0, N0}},
  });
}

TEST(ReferenceKernel, RefxvHoldsTheLastValue) {
  CheckCases({
      {"REFXV 1", k::ReferenceForwardHold, kFive, {1}, {11, 12, 13, 14, 14}},
      {"REFXV over a null", k::ReferenceForwardHold, {1, 2, 3, 4, 5, N0, 7}, {1},
       {2, 3, 4, 5, 5, 7, 7}},
      {"REFXV -1 starts from 0", k::ReferenceForwardHold, kFive, {-1}, {0, 10, 11, 12, 13}},
      {"REFXV null N", k::ReferenceForwardHold, kFive, {N0}, Series(5, 0.0)},
      {"REFXV 3e9", k::ReferenceForwardHold, kFive, {3e9}, Series(5, 0.0)},
      {"REFXV INT32_MAX", k::ReferenceForwardHold, kFive, {2147483647.0}, Series(5, 0.0)},
      {"REFXV per bar", k::ReferenceForwardHold, kFive, {2, N0, 9, -2, 0}, {12, 12, 12, 11, 14}},
  });
}

TEST(ReferenceKernel, RefdateByHand) {
  const std::vector<int32_t> dates = {20240304, 20240305, 20240306};
  struct Case {
    const char* what;
    Series x, d;
    int datedBars;
    Series want;
  };
  const Case cases[] = {
      {"the dated bar on every bar", {1, 2, 3}, {20240305, 20240305, 20240305}, 3, {2, 2, 2}},
      {"truncated date", {1, 2, 3}, {20240305.7, 20240305.7, 20240305.7}, 3, {2, 2, 2}},
      {"no such date", {1, 2, 3}, {20240307, 20240307, 20240307}, 3, {0, 0, 0}},
      {"a matching null", {1, N0, 3}, {20240305, 20240305, 20240305}, 3, {N0, N0, N0}},
      // D is read on its own bar and compared with that bar's date; the last match wins.
      {"own bar's date", {1, 2, 3}, {20240306, 20240304, N0}, 3, {0, 0, 0}},
      {"last match wins", {1, 2, 3}, {20240304, 0, 20240306}, 3, {3, 3, 3}},
      {"undated bar", {1, 2, 3}, {20240306, 20240306, 20240306}, 2, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Series out(3, N0);
    k::ReferenceByDate(c.x.data(), c.d.data(), dates.data(), c.datedBars, 3, out.data());
    EXPECT_TRUE(SameBits(out, c.want)) << c.what;
  }
  // Two bars of one day (minute bars): the later one.
  const std::vector<int32_t> sameDay = {20240305, 20240305};
  Series out(2, N0);
  const Series x = {5, 6}, d = {20240305, 20240305};
  k::ReferenceByDate(x.data(), d.data(), sameDay.data(), 2, 2, out.data());
  EXPECT_TRUE(SameBits(out, {6, 6}));
}

TEST(ReferenceKernel, WholeSeriesValues) {
  EXPECT_TRUE(SameBits(Apply(k::LastValue, {1, 2, 3}), {3, 3, 3}));
  EXPECT_TRUE(SameBits(Apply(k::LastValue, {1, 2, N0}), {N0, N0, N0}));
  EXPECT_TRUE(SameBits(Apply(k::Negate, {1, -2, N0, 0.0}), {-1, 2, N0, -0.0}));
  struct Case {
    const char* what;
    void (*kernel)(int, double*);
    Series want;
    double oneBar;  // the value when the series has a single bar
  };
  const Case cases[] = {
      {"BARPOS", k::BarPosition, {1, 2, 3, 4}, 1},
      {"CURRBARSCOUNT", k::BarsToEnd, {3, 2, 1, 0}, 0},
      {"TOTALBARSCOUNT", k::BarTotal, {4, 4, 4, 4}, 1},
      {"ISLASTBAR", k::LastBarFlag, {0, 0, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    Series out(4, N0);
    c.kernel(4, out.data());
    EXPECT_TRUE(SameBits(out, c.want)) << c.what;
    Series one(1, N0);
    c.kernel(1, one.data());
    EXPECT_EQ(one[0], c.oneBar) << c.what;
  }
}

// With no bars nothing is read or written: no bar -1.
TEST(ReferenceKernel, ZeroBarsReadNothing) {
  k::LastValue(nullptr, 0, nullptr);
  k::ValueWhen(nullptr, nullptr, 0, nullptr);
  k::ReferenceByDate(nullptr, nullptr, nullptr, 0, 0, nullptr);
  k::ReferenceByDate(nullptr, nullptr, nullptr, 5, 0, nullptr);
  for (K2 f : {k::Reference, k::ReferenceFillBack, k::ReferenceForward,
                    k::ReferenceForwardHold, k::Highest, k::LowestBars, k::CountTrue,
                    k::BarsSinceWithin, k::SumBars}) {
    f(nullptr, nullptr, 0, nullptr);
  }
  for (K1 f : {k::Negate, k::BarsCount, k::BarsLast, k::BarsSince, k::BarsNext,
                    k::BarsLastCount, k::TopRange, k::LowRange}) {
    f(nullptr, 0, nullptr);
  }
  SUCCEED();
}

// ---------------------------------------------------------------------------------------------
// Bar counting

struct Case1 {
  const char* what;
  K1 kernel;
  Series x, want;
};

TEST(ReferenceKernel, BarCountersByHand) {
  const Case1 cases[] = {
      {"BARSCOUNT", k::BarsCount, {N0, N0, 5, N0, 0}, {0, 0, 1, 2, 3}},
      {"BARSLAST", k::BarsLast, {0, 1, 0, 0, 1, N0}, {N0, 0, 1, 2, 0, 1}},
      // 1e-17 is zero under the zero test and NaN is not true.
      {"BARSLAST tiny and NaN", k::BarsLast, {1e-17, kNaN, -2}, {N0, N0, 0}},
      {"BARSSINCE", k::BarsSince, {0, 1, 0, 1, 0}, {N0, 0, 1, 2, 3}},
      {"BARSSINCE never", k::BarsSince, {0, 0, N0, 1e-17}, {N0, N0, N0, N0}},
      {"BARSNEXT", k::BarsNext, {1, 0, 0, 1}, {0, 2, 1, 0}},
      {"BARSNEXT last bar 0", k::BarsNext, {1, 0}, {0, 1}},
      {"BARSNEXT null and none", k::BarsNext, {0, N0, 0, 1, 0}, {3, N0, 1, 0, 1}},
      {"BARSLASTCOUNT", k::BarsLastCount, {1, 1, 0, 1, 1, 1, N0, 1}, {1, 2, 0, 1, 2, 3, 0, 1}},
      {"BARSLASTCOUNT NaN", k::BarsLastCount, {1, kNaN, 2}, {1, 0, 1}},
  };
  for (const Case1& c : cases) EXPECT_TRUE(SameBits(Apply(c.kernel, c.x), c.want)) << c.what;
}

TEST(ReferenceKernel, BarsSinceWithinByHand) {
  const Series x = {0, 1, 0, 1, 0, 0};
  CheckCases({
      // The oldest true bar of the window, not the latest.
      {"N 3", k::BarsSinceWithin, x, {3}, {N0, 0, 1, 2, 1, 2}},
      {"N 1", k::BarsSinceWithin, x, {1}, {N0, 0, N0, 0, N0, N0}},
      {"N 0", k::BarsSinceWithin, x, {0}, Series(6, N0)},
      {"N null", k::BarsSinceWithin, x, {N0}, Series(6, N0)},
      {"N 3e9", k::BarsSinceWithin, x, {3e9}, Series(6, N0)},
      {"N huge window", k::BarsSinceWithin, x, {2147483647.0}, {N0, 0, 1, 2, 3, 4}},
      {"null bar", k::BarsSinceWithin, {1, N0, 0}, {5}, {0, N0, 2}},
      {"per bar", k::BarsSinceWithin, x, {1, 1, 1, 3, 2, 6}, {N0, 0, N0, 2, 1, 4}},
  });
}

TEST(ReferenceKernel, CountByHand) {
  const Series x = {1, 0, 1, 1, N0, 1};
  CheckCases({
      {"COUNT 3", k::CountTrue, x, {3}, {1, 1, 2, 2, 2, 2}},
      {"COUNT 0 from bar 0", k::CountTrue, x, {0}, {1, 1, 2, 3, 3, 4}},
      {"COUNT -1", k::CountTrue, x, {-1}, Series(6, 0.0)},
      {"COUNT null N", k::CountTrue, x, {N0}, Series(6, N0)},
      {"COUNT 3e9", k::CountTrue, x, {3e9}, Series(6, 0.0)},
      {"COUNT INT32_MAX", k::CountTrue, x, {2147483647.0}, {1, 1, 2, 3, 3, 4}},
      {"COUNT per bar", k::CountTrue, x, {1, 0, 2, 10, N0, 1}, {1, 1, 1, 3, N0, 1}},
      {"COUNT NaN and tiny", k::CountTrue, {kNaN, 1e-17, -1}, {0}, {0, 0, 1}},
  });
}

TEST(ReferenceKernel, SumbarByHand) {
  CheckCases({
      {"A 5", k::SumBars, {1, 2, 3, 4}, {5}, {N0, N0, 2, 2}},
      {"X at least A gives 1", k::SumBars, {1, 2, 3, 4}, {3}, {N0, 2, 1, 1}},
      {"nulls skipped", k::SumBars, {2, N0, 2}, {4}, {N0, N0, 3}},
      {"A 0", k::SumBars, {2, N0, 2}, {0}, {1, 2, 1}},
      {"A null", k::SumBars, {2, 3}, {N0}, {N0, N0}},
      // Added from the current bar back: 0.3 + 0.2 + 0.1 is 0.6, just short of the target;
      // from the oldest bar forwards it would be 0.6000000000000001 and reach it.
      {"order", k::SumBars, {0.1, 0.1, 0.2, 0.3}, {0.6000000000000001}, {N0, N0, N0, 4}},
  });
}

TEST(ReferenceKernel, TopAndLowRangeByHand) {
  const Series x = {5, 3, 4, 6, 6, 2, N0, 7};
  const Case1 cases[] = {
      // Bar 3 is a new high: the three non-null bars before it; bar 7 skips the null bar.
      {"TOPRANGE", k::TopRange, x, {0, 0, 1, 3, 0, 0, N0, 6}},
      {"LOWRANGE", k::LowRange, x, {0, 1, 0, 0, 0, 5, N0, 0}},
      {"TOPRANGE NaN", k::TopRange, {5, kNaN, 3, kNaN}, {0, 1, 1, 3}},
      {"TOPRANGE leading null", k::TopRange, {N0, 4, 2}, {N0, 0, 0}},
      {"LOWRANGE falling", k::LowRange, {4, 3, 2, 1}, {0, 1, 2, 3}},
  };
  for (const Case1& c : cases) EXPECT_TRUE(SameBits(Apply(c.kernel, c.x), c.want)) << c.what;
}

TEST(ReferenceKernel, ValueWhenByHand) {
  struct Case {
    const char* what;
    Series cond, x, want;
  };
  const Case cases[] = {
      {"held", {0, 1, 0, 0, 1}, kFive, {10, 11, 11, 11, 14}},
      {"never true", {0, 0, N0, 0, 0}, kFive, Series(5, 10.0)},
      {"null copied", {0, 0, 1}, {N0, 5, 6}, {N0, N0, 6}},
      {"null held", {0, 1, 0}, {7, N0, 9}, {7, N0, N0}},
  };
  for (const Case& c : cases) {
    Series out(c.x.size(), N0);
    k::ValueWhen(c.cond.data(), c.x.data(), static_cast<int>(c.x.size()), out.data());
    EXPECT_TRUE(SameBits(out, c.want)) << c.what;
  }
}

// SUMBAR against its scan with targets at, just above and just below the totals the scan forms,
// over values of both signs, tiny and huge magnitudes, nulls, NaN and infinities.
TEST(ReferenceKernel, SumbarMatchesTheScan) {
  std::mt19937 rng(5150);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> kind(0, 39);
  for (int round = 0; round < 150; ++round) {
    const size_t size = 1 + round * 3;
    const bool mixedSigns = round % 2 == 1;
    Series x(size);
    for (double& v : x) {
      const int c = kind(rng);
      v = c == 0 ? N0 : c == 1 && round % 5 == 0 ? kNaN : c == 2 && round % 7 == 0 ? INFINITY
        : c == 3 && round % 11 == 0 ? -INFINITY : c == 4 ? 1e-300 : c == 5 ? 1e300
        : (mixedSigns ? unit(rng) - 0.4 : unit(rng)) * 0.1;
    }
    // Every total the scan forms from some bar, nudged by one step either way, as targets.
    Series a(size);
    for (size_t i = 0; i < size; ++i) {
      std::uniform_int_distribution<size_t> back(0, i);
      double total = 0.0;
      const size_t stop = i - back(rng);
      for (size_t j = i + 1; j-- > stop;) {
        if (x[j] != N0) total += x[j];
      }
      const int c = kind(rng) % 6;
      a[i] = c == 0 ? total : c == 1 ? std::nextafter(total, INFINITY)
           : c == 2 ? std::nextafter(total, -INFINITY) : c == 3 ? 1e308 : c == 4 ? N0
           : total * (1 + 1e-12);
    }
    ASSERT_TRUE(SameBits(Apply(k::SumBars, x, a), reforacle::SumBars(x, a))) << round;
  }
}

const std::vector<double> kConditionLevels = {0, 0, 0, 1, 1, -1, 1e-17, kNaN, N0, 0.5};

TEST(ReferenceKernel, CountersMatchTheOracle) {
  std::mt19937 rng(2111);
  for (int round = 0; round < 60; ++round) {
    const size_t size = 1 + round * 5;
    const Series c = Levels(rng, size, kConditionLevels);
    const Series v = RandomValues(rng, size);
    const Series ns[] = {RandomCounts(rng, size), RandomShortCounts(rng, size),
                         Series(size, 1.0 + round % 9), Series(size, 0.0)};
    ASSERT_TRUE(SameBits(Apply(k::BarsCount, c), reforacle::BarsCount(c))) << round;
    ASSERT_TRUE(SameBits(Apply(k::BarsLast, c), reforacle::BarsLast(c))) << round;
    ASSERT_TRUE(SameBits(Apply(k::BarsSince, c), reforacle::BarsSince(c))) << round;
    ASSERT_TRUE(SameBits(Apply(k::BarsNext, c), reforacle::BarsNext(c))) << round;
    ASSERT_TRUE(SameBits(Apply(k::BarsLastCount, c), reforacle::BarsLastCount(c))) << round;
    ASSERT_TRUE(SameBits(Apply(k::TopRange, v), reforacle::TopRange(v))) << round;
    ASSERT_TRUE(SameBits(Apply(k::LowRange, v), reforacle::LowRange(v))) << round;
    for (const Series& n : ns) {
      ASSERT_TRUE(SameBits(Apply(k::CountTrue, c, n), reforacle::Count(c, n))) << round;
      ASSERT_TRUE(SameBits(Apply(k::BarsSinceWithin, c, n), reforacle::BarsSinceWithin(c, n)))
          << round;
    }
  }
}

}  // namespace
