// The logic, maths and statistics built-ins reached from formula text: every name (the aliases
// included) reaches its rule with its arguments in order, and TESTSKIP stops the statements
// that follow it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/FormulaBars.h"
#include "FormulaCore.h"
#include "builtins/StatisticsKernels.h"

namespace {

using namespace lumo::testsupport;

namespace k = lumo::kernels;

class LogicStatisticsFormula : public FormulaBarsTest {
 protected:
  LogicStatisticsFormula() : FormulaBarsTest({11, 120, 2012, 0.1, 3}) {}
};

TEST_F(LogicStatisticsFormula, SelectionNamesPickTheirOperands) {
  Series ifWant(close_.size()), ifnWant(close_.size());
  for (size_t i = 0; i < close_.size(); ++i) {
    ifWant[i] = close_[i] > open_[i] ? high_[i] : low_[i];
    ifnWant[i] = close_[i] > open_[i] ? low_[i] : high_[i];
  }
  for (const char* name : {"IF", "IFC", "IFF", "if"}) {
    EXPECT_EQ(Line(std::string(name) + "(C>O,H,L)"), ifWant) << name;
  }
  EXPECT_EQ(Line("IFN(C>O,H,L)"), ifnWant);

  Series between(close_.size());
  for (size_t i = 0; i < close_.size(); ++i) {
    between[i] = (low_[i] < close_[i] && close_[i] < open_[i]) ? 1 : 0;
  }
  EXPECT_EQ(Line("RANGE(C,L,O)"), between);
  EXPECT_EQ(Line("BETWEEN(C,O,L)"), between);  // either order of the bounds
}

TEST_F(LogicStatisticsFormula, ConditionsOverThePrices) {
  Series cross(close_.size()), every(close_.size(), N0), maxLine(close_.size());
  for (size_t i = 0; i < close_.size(); ++i) {
    cross[i] = (i > 0 && close_[i - 1] < open_[i - 1] && close_[i] > open_[i]) ? 1 : 0;
    if (i >= 2) {
      every[i] = (close_[i] > open_[i] && close_[i - 1] > open_[i - 1] &&
                  close_[i - 2] > open_[i - 2]) ? 1 : 0;
    }
    maxLine[i] = std::max(close_[i], open_[i]);
  }
  EXPECT_EQ(Line("CROSS(C,O)"), cross);
  EXPECT_EQ(Line("EVERY(C>O,3)"), every);
  EXPECT_EQ(Line("NDAY(C,O,3)"), every);
  EXPECT_EQ(Line("MAX(C,O)"), maxLine);
  EXPECT_EQ(Line("MAX(O,C)"), maxLine);
}

TEST_F(LogicStatisticsFormula, StatisticsNamesReachTheirKernels) {
  const int n = static_cast<int>(close_.size());
  auto kernel2 = [&](void (*f)(const double*, const double*, int, double*), double w) {
    Series out(close_.size(), N0), ws(close_.size(), w);
    f(close_.data(), ws.data(), n, out.data());
    return out;
  };
  auto kernel3 = [&](void (*f)(const double*, const double*, const double*, int, double*),
                     const Series& y, double w) {
    Series out(close_.size(), N0), ws(close_.size(), w);
    f(close_.data(), y.data(), ws.data(), n, out.data());
    return out;
  };
  EXPECT_EQ(Line("STD(C,20)"), kernel2(k::SampleDeviation, 20));
  EXPECT_EQ(Line("STDDEV(C,20)"), kernel2(k::PopulationDeviation, 20));
  EXPECT_EQ(Line("STDP(C,20)"), kernel2(k::PopulationDeviation, 20));
  EXPECT_EQ(Line("VAR(C,10)"), kernel2(k::SampleVariance, 10));
  EXPECT_EQ(Line("VARP(C,10)"), kernel2(k::PopulationVariance, 10));
  EXPECT_EQ(Line("DEVSQ(C,10)"), kernel2(k::SquaredDeviations, 10));
  EXPECT_EQ(Line("AVEDEV(C,14)"), kernel2(k::MeanAbsoluteDeviation, 14));
  EXPECT_EQ(Line("FORCAST(C,9)"), kernel2(k::LinearForecast, 9));
  EXPECT_EQ(Line("SLOPE(C,9)"), kernel2(k::RegressionSlope, 9));
  EXPECT_EQ(Line("COVAR(C,O,9)"), kernel3(k::Covariance, open_, 9));
  EXPECT_EQ(Line("RELATE(C,O,9)"), kernel3(k::Correlation, open_, 9));
  EXPECT_EQ(Line("BETA2(C,O,9)"), kernel3(k::RegressionBeta, open_, 9));
  EXPECT_EQ(Line("BETAEX(C,O,9)"), kernel3(k::RegressionBeta, open_, 9));

  // Market 5 has no main index: the security's own closes stand in, so BETA is exactly 1 once
  // a window of returns is complete (bar 0 has no return).
  const Series beta = Line("BETA(5)");
  for (int i = 0; i < n; ++i) EXPECT_EQ(beta[i], i >= 5 ? 1.0 : N0) << i;
}

TEST_F(LogicStatisticsFormula, TestSkipStopsTheStatementsThatFollow) {
  // C > 100 is 0 on bar 0: B, after TESTSKIP, never runs; A, before it, has run.
  const std::vector<Series> lines = Outputs("A:C;TESTSKIP(C>100);B:C+1;", {"A", "B"});
  EXPECT_EQ(lines[0], close_);
  ASSERT_EQ(lines[1].size(), close_.size());
  for (size_t i = 0; i < close_.size(); ++i) EXPECT_NE(lines[1][i], close_[i] + 1) << i;
}

TEST_F(LogicStatisticsFormula, TestSkipStopsOnAZeroOnAnyLaterBar) {
  // SUM(1,0) counts the bars: below 100 up to bar 98, then 0.
  const std::vector<Series> lines = Outputs("X:C*2;TESTSKIP(SUM(1,0)<100);Y:C*3;", {"X", "Y"});
  for (size_t i = 0; i < close_.size(); ++i) {
    EXPECT_EQ(lines[0][i], close_[i] * 2) << i;
    EXPECT_NE(lines[1][i], close_[i] * 3) << i;
  }
}

TEST_F(LogicStatisticsFormula, TestSkipOnATrueConditionLetsTheFormulaRun) {
  Series want(close_.size());
  for (size_t i = 0; i < close_.size(); ++i) want[i] = close_[i] + 1;
  EXPECT_EQ(Output("A:C;TESTSKIP(C>0);B:C+1;", "B"), want);
  // A condition null on every bar (a division by zero) stops nothing.
  EXPECT_EQ(Output("TESTSKIP(C/0);D:C+1;", "D"), want);
}

}  // namespace
