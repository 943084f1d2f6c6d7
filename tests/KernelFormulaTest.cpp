// The moving-average and quote built-ins reached from formula text: the registry binds each name
// to its handler with its arguments in order, and the results match the kernels bit for bit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EngineLineRunner.h"
#include "FormulaCore.h"
#include "builtins/MovingAverageKernels.h"

namespace {

namespace k = lumo::kernels;
using Series = std::vector<double>;
// Runs formula text over 300 generated bars and compares each resulting line with a direct call of
// the matching kernel on the same numbers. SetUp builds the bars, their close and open series and
// the core; Line evaluates an expression in that core, and Kernel2 and Kernel3 compute the
// expected series. Comparisons are exact, without a tolerance. DBL_MAX marks a null bar
// throughout.
constexpr double N0 = DBL_MAX;

using enginetest::NoData;
using enginetest::NoFree;

// The seed is fixed, but the standard leaves the distribution's algorithm to the library, so
// expected values are always computed from the bars and never written out as numbers.
class KernelFormula : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(-0.3, 0.3);
    double price = 10;
    for (int i = 0; i < 300; ++i) {
      KLINE_ITEM b;
      std::memset(&b, 0, sizeof b);
      b.time.year = static_cast<uint16_t>(2000 + i / 300);
      // Days stop at 28, so every date is valid and later bars have later dates: bar 299 falls on
      // day 20 of month 11.
      b.time.month = static_cast<uint8_t>(1 + i / 28 % 12);
      b.time.day = static_cast<uint8_t>(1 + i % 28);
      b.time.hour = 15;
      // The floor of 1.0 keeps even the low, 0.2 beneath the price, positive.
      price = std::max(1.0, price + step(rng));
      b.open = static_cast<float>(price - 0.1);
      b.high = static_cast<float>(price + 0.2);
      b.low = static_cast<float>(price - 0.2);
      b.close = static_cast<float>(price);
      b.volume = 1000 + i;
      b.amount = 1e4 * price;
      bars_.push_back(b);
      // The expected series start from the bar's rounded float; the double price would differ in
      // its low bits and break the exact comparison.
      const float c = b.close, o = b.open;
      close_.push_back(c);
      open_.push_back(o);
    }
    const KLINE_TIME start = bars_.front().time, end = bars_.back().time;
    core_ = FORMULA_CORE_Create_Use_KLine_Data(NoData, NoFree, "", 0, 9, 5, "000002", start, end,
                                               bars_.data(), static_cast<int>(bars_.size()));
    ASSERT_NE(core_, nullptr);
  }
  void TearDown() override { FORMULA_CORE_Destroy(core_); }

  // Runs "X:expr;" on a fresh line name and returns X.
  Series Line(const std::string& expr) {
    // The counter gives each call its own name, L1, L2 and so on, so no line in the core is
    // defined twice.
    return enginetest::RunLine(core_, "L" + std::to_string(++lines_), expr);
  }

  Series Kernel2(void (*f)(const double*, const double*, int, double*), const Series& x, double n) {
    // The kernels take one parameter per bar, so the constant is spread over a full-length array.
    // Prefilling out with null makes any bar the kernel leaves unwritten compare as null.
    Series out(x.size(), N0), ns(x.size(), n);
    f(x.data(), ns.data(), static_cast<int>(x.size()), out.data());
    return out;
  }
  Series Kernel3(void (*f)(const double*, const double*, const double*, int, double*),
                 const Series& x, double a, double b) {
    Series out(x.size(), N0), as(x.size(), a), bs(x.size(), b);
    f(x.data(), as.data(), bs.data(), static_cast<int>(x.size()), out.data());
    return out;
  }

  std::vector<KLINE_ITEM> bars_;
  Series close_, open_;
  CFormulaCore* core_ = nullptr;
  int lines_ = 0;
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
      {"MA(C,5)", Kernel2(k::MovingAverage, close_, 5)},
      {"SUM(C,7)", Kernel2(k::WindowSum, close_, 7)},
      {"SUM(C,0)", Kernel2(k::WindowSum, close_, 0)},
      {"MULAR(C/10,3)", {}},
      {"EMA(C,12)", Kernel2(k::ExponentialAverage, close_, 12)},
      {"EXPMA(C,12)", Kernel2(k::ExponentialAverage, close_, 12)},
      {"EXPMEMA(C,12)", Kernel2(k::ExponentialAverage, close_, 12)},
      {"SMA(C,9,2)", Kernel3(k::RecursiveAverage, close_, 9, 2)},
      {"MEMA(C,9)", Kernel2(k::RecursiveAverageUnitWeight, close_, 9)},
      {"DMA(C,0.3)", Kernel2(k::DynamicAverage, close_, 0.3)},
      {"WMA(C,6)", Kernel2(k::WeightedAverage, close_, 6)},
      {"TMA(C,0.9,0.1)", Kernel3(k::LinearRecursion, close_, 0.9, 0.1)},
      {"XMA(C,5)", Kernel2(k::CenteredAverage, close_, 5)},
  };
  for (const Case& c : cases) {
    // An empty want marks MULAR, whose input is C/10 rather than the close series; it is checked
    // after the loop with a scaled input.
    if (c.want.empty()) continue;
    EXPECT_EQ(Line(c.expr), c.want) << c.expr;
  }
  Series scaled(close_.size());
  for (size_t i = 0; i < close_.size(); ++i) scaled[i] = close_[i] / 10;
  EXPECT_EQ(Line("MULAR(C/10,3)"), Kernel2(k::WindowProduct, scaled, 3));
}

// 3000000000 lies above the largest 32-bit integer, 2147483647, and its negative below the
// smallest, -2147483648. Such a count has to null the whole line, not wrap into a usable window.
TEST_F(KernelFormula, CountsOutsideThirtyTwoBitsGiveNullBars) {
  for (const char* expr : {"MA(C,3000000000)", "SUM(C,-3000000000)", "WMA(C,3000000000)",
                           "XMA(C,3000000000)", "MULAR(C,3000000000)"}) {
    const Series s = Line(expr);
    // The size comes first because the loop below would pass on an empty line without checking
    // anything.
    ASSERT_EQ(s.size(), close_.size()) << expr;
    for (double v : s) ASSERT_EQ(v, N0) << expr;
  }
}

// A constant N cannot show whether the engine passes a whole series or just one value; a length
// that changes on each bar can. The fractions also have to arrive at the kernel unrounded.
TEST_F(KernelFormula, PerBarWindowLengthsReachTheKernel) {
  // N from the bars themselves: the volume of bar i is 1000 + i, so N cycles through 2.5, 3.5, 1.5.
  Series n(close_.size());
  for (size_t i = 0; i < n.size(); ++i) n[i] = static_cast<double>((1000 + i) % 3) + 1.5;
  Series want(close_.size(), N0);
  k::MovingAverage(close_.data(), n.data(), static_cast<int>(n.size()), want.data());
  EXPECT_EQ(Line("MA(C,MOD(VOL2,3)+1.5)"), want);
}

}  // namespace
