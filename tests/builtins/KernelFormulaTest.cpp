// The moving-average and quote built-ins reached from formula text: the registry binds each name
// to its handler with its arguments in order, and the results match the kernels bit for bit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/FormulaBars.h"
#include "FormulaCore.h"
#include "builtins/MovingAverageKernels.h"

namespace {

using namespace lumo::testsupport;

namespace k = lumo::kernels;

class KernelFormula : public FormulaBarsTest {
 protected:
  KernelFormula() : FormulaBarsTest({7, 300, 2000}) {}
};

TEST_F(KernelFormula, QuoteWordsReadTheBars) {
  EXPECT_EQ(Line("CLOSE"), close_);
  EXPECT_EQ(Line("C"), close_);
  EXPECT_EQ(Line("O"), open_);
  EXPECT_EQ(Line("INDEXC"), close_);  // market 5 has no main index: the own bars stand in
}

TEST_F(KernelFormula, EveryAverageMatchesItsKernel) {
  struct Case {
    const char* expr;
    Series want;
  };
  const Case cases[] = {
      {"MA(C,5)", Apply(k::MovingAverage, close_, 5)},
      {"SUM(C,7)", Apply(k::WindowSum, close_, 7)},
      {"SUM(C,0)", Apply(k::WindowSum, close_, 0)},
      {"MULAR(C/10,3)", {}},
      {"EMA(C,12)", Apply(k::ExponentialAverage, close_, 12)},
      {"EXPMA(C,12)", Apply(k::ExponentialAverage, close_, 12)},
      {"EXPMEMA(C,12)", Apply(k::ExponentialAverage, close_, 12)},
      {"SMA(C,9,2)", Apply(k::RecursiveAverage, close_, 9, 2)},
      {"MEMA(C,9)", Apply(k::RecursiveAverageUnitWeight, close_, 9)},
      {"DMA(C,0.3)", Apply(k::DynamicAverage, close_, 0.3)},
      {"WMA(C,6)", Apply(k::WeightedAverage, close_, 6)},
      {"TMA(C,0.9,0.1)", Apply(k::LinearRecursion, close_, 0.9, 0.1)},
      {"XMA(C,5)", Apply(k::CenteredAverage, close_, 5)},
  };
  for (const Case& c : cases) {
    if (c.want.empty()) continue;
    EXPECT_EQ(Line(c.expr), c.want) << c.expr;
  }
  Series scaled(close_.size());
  for (size_t i = 0; i < close_.size(); ++i) scaled[i] = close_[i] / 10;
  EXPECT_EQ(Line("MULAR(C/10,3)"), Apply(k::WindowProduct, scaled, 3));
}

TEST_F(KernelFormula, CountsOutsideThirtyTwoBitsGiveNullBars) {
  for (const char* expr : {"MA(C,3000000000)", "SUM(C,-3000000000)", "WMA(C,3000000000)",
                           "XMA(C,3000000000)", "MULAR(C,3000000000)"}) {
    const Series s = Line(expr);
    ASSERT_EQ(s.size(), close_.size()) << expr;
    for (double v : s) ASSERT_EQ(v, N0) << expr;
  }
}

TEST_F(KernelFormula, PerBarWindowLengthsReachTheKernel) {
  // N from the bars themselves: the volume of bar i is 1000 + i, so N cycles through 2.5, 3.5, 1.5.
  Series n(close_.size());
  for (size_t i = 0; i < n.size(); ++i) n[i] = static_cast<double>((1000 + i) % 3) + 1.5;
  Series want(close_.size(), N0);
  k::MovingAverage(close_.data(), n.data(), static_cast<int>(n.size()), want.data());
  EXPECT_EQ(Line("MA(C,MOD(VOL2,3)+1.5)"), want);
}

}  // namespace
