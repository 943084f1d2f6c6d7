// The logic and statistics kernels called with no bars (a count of 0, or a negative count from a
// caller that did not check its own) compute nothing, write nothing and never throw.
#include <gtest/gtest.h>

#include <cfloat>

#include "builtins/LogicMathKernels.h"
#include "builtins/StatisticsKernels.h"

namespace {

namespace k = lumo::kernels;
// Fills the output arrays before each call, so that a write of another value shows.
constexpr double N0 = DBL_MAX;

using K2 = void (*)(const double*, const double*, int, double*);
using K3 = void (*)(const double*, const double*, const double*, int, double*);

// Pairs a kernel with the formula name used in failure messages. The two arrays below are split by
// signature: one or two input series before the count.
struct Case2 {
  const char* name;
  K2 kernel;
};
struct Case3 {
  const char* name;
  K3 kernel;
};

// SplitBeta takes an extra flag before the output, so this wrapper fixes it to true and gives the
// function the K3 signature.
void SplitUp(const double* c, const double* m, const double* n, int count, double* out) {
  k::SplitBeta(c, m, n, count, true, out);
}

TEST(KernelEmptySeries, NoBarsNoWritesNoThrow) {
  const Case2 two[] = {
      {"AVEDEV", k::MeanAbsoluteDeviation}, {"DEVSQ", k::SquaredDeviations},
      {"VAR", k::SampleVariance},           {"VARP", k::PopulationVariance},
      {"STD", k::SampleDeviation},          {"STDP", k::PopulationDeviation},
      {"FORCAST", k::LinearForecast},       {"SLOPE", k::RegressionSlope},
      {"CROSS", k::Cross},                  {"UPNDAY", k::RisingRun},
      {"DOWNNDAY", k::FallingRun},          {"EXIST", k::Exist},
      {"EVERY", k::Every},                  {"ANY", k::Any},
      {"ALL", k::All},                      {"MAX", k::Larger},
      {"MIN", k::Smaller},
  };
  const Case3 three[] = {
      {"COVAR", k::Covariance},      {"RELATE", k::Correlation}, {"BETA2", k::RegressionBeta},
      {"BETA", k::ReturnBeta},       {"BETAUP", SplitUp},        {"LONGCROSS", k::LongCross},
      {"NDAY", k::AboveRun},         {"LAST", k::Last},          {"IF", k::Select},
      {"RANGE", k::StrictlyBetween},
  };
  // The arrays hold two real bars and windows of 1, so a kernel that ignored the count would find
  // complete windows and write results.
  const double x[2] = {1, 2}, y[2] = {3, 4}, n[2] = {1, 1};
  // A negative count converted to size_t becomes huge, and sizing a vector with it throws. This is
  // why the negative counts are tried along with 0 under EXPECT_NO_THROW.
  for (int count : {0, -1, -1000}) {
    for (const Case2& c : two) {
      double out[2] = {N0, N0};
      EXPECT_NO_THROW(c.kernel(x, n, count, out)) << c.name << " " << count;
      EXPECT_EQ(out[0], N0) << c.name << " " << count;
      EXPECT_EQ(out[1], N0) << c.name << " " << count;
    }
    for (const Case3& c : three) {
      double out[2] = {N0, N0};
      EXPECT_NO_THROW(c.kernel(x, y, n, count, out)) << c.name << " " << count;
      EXPECT_EQ(out[0], N0) << c.name << " " << count;
      EXPECT_EQ(out[1], N0) << c.name << " " << count;
    }
    double out[2] = {N0, N0};
    // RandomIntegers has no data series, only N, so it fits neither table and is called directly.
    EXPECT_NO_THROW(k::RandomIntegers(n, count, out)) << count;
    EXPECT_EQ(out[0], N0);
    // With no bars there is no zero bar to find, and -1 is the answer for that.
    EXPECT_EQ(k::FirstZeroBar(x, count), -1);
  }
}

}  // namespace
