// The recursive averages write every bar of their output, so the evaluator hands them a series
// it did not fill with the null value first: garbage in the output before the call changes
// nothing, over series with nulls, NaN, zeros and per-bar parameters of every kind.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "ParserBase.h"
#include "builtins/BarOnlyHandlers.h"
#include "builtins/Handlers.h"
#include "builtins/MovingAverageKernels.h"

namespace {

namespace k = lumo::kernels;

std::vector<double> Series(std::mt19937& rng, int n, const std::vector<double>& pool) {
  std::vector<double> x(static_cast<size_t>(n));
  for (double& v : x) v = pool[rng() % pool.size()];
  return x;
}

struct Average {
  const char* name;
  void (*run)(const std::vector<double>& x, const std::vector<double>& a, const std::vector<double>& b, double* out);
  BuiltinHandler handler;
};

int Count(const std::vector<double>& x) { return static_cast<int>(x.size()); }

const Average kAverages[] = {
    {"EMA", [](const auto& x, const auto& a, const auto&, double* o) { k::ExponentialAverage(x.data(), a.data(), Count(x), o); },
     Builtin_EMA},
    {"SMA", [](const auto& x, const auto& a, const auto& b, double* o) { k::RecursiveAverage(x.data(), a.data(), b.data(), Count(x), o); },
     Builtin_SMA},
    {"MEMA", [](const auto& x, const auto& a, const auto&, double* o) { k::RecursiveAverageUnitWeight(x.data(), a.data(), Count(x), o); },
     Builtin_MEMA},
    {"DMA", [](const auto& x, const auto& a, const auto&, double* o) { k::DynamicAverage(x.data(), a.data(), Count(x), o); },
     Builtin_DMA},
    {"TMA", [](const auto& x, const auto& a, const auto& b, double* o) { k::LinearRecursion(x.data(), a.data(), b.data(), Count(x), o); },
     Builtin_TMA},
};

TEST(RecursiveAveragesEveryBar, GarbageInTheOutputChangesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> values = {DBL_MAX, 0.0, 1.5, -3.25, 10.0, 1e300, nan, 7.0};
  // Windows and weights: nulls, zero, negatives, fractions, NaN, above the int32 range.
  const std::vector<double> params = {DBL_MAX, 0.0, 1.0, 2.0, 3.0, 5.9, -2.0, 0.5, nan, 3e9, 12.0};
  const double garbage[] = {123456.789, nan, -0.0, DBL_MAX / 2};
  std::mt19937 rng(2027);
  for (int n : {1, 3, 50, 700}) {
    for (int round = 0; round < 20; ++round) {
      const std::vector<double> x = Series(rng, n, values);
      // Half the rounds keep one parameter value on every bar, as formulas mostly do.
      const std::vector<double> a = round % 2 == 0 ? Series(rng, n, params) : std::vector<double>(static_cast<size_t>(n), params[rng() % params.size()]);
      const std::vector<double> b = Series(rng, n, params);
      for (const Average& avg : kAverages) {
        SCOPED_TRACE(testing::Message() << avg.name << " over " << n << " bars, round " << round);
        std::vector<double> want(static_cast<size_t>(n), DBL_MAX);
        avg.run(x, a, b, want.data());
        for (double g : garbage) {
          std::vector<double> got(static_cast<size_t>(n), g);
          avg.run(x, a, b, got.data());
          ASSERT_EQ(std::memcmp(got.data(), want.data(), sizeof(double) * want.size()), 0) << g;
        }
      }
    }
  }
}

TEST(RecursiveAveragesEveryBar, TheEvaluatorSkipsTheirNullFill) {
  CMyParserBase parser;
  for (const Average& avg : kAverages) EXPECT_TRUE(WritesEveryBar(parser, avg.handler)) << avg.name;
  EXPECT_TRUE(WritesEveryBar(parser, Builtin_EXPMA));
  EXPECT_TRUE(WritesEveryBar(parser, Builtin_EXPMEMA));
}

}  // namespace
