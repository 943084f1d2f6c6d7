// The window extremes start from the window's first usable value instead of from -1e9 / +1e9.
// That change must leave every result inside (-1e9, 1e9) exactly as the original rule gives it:
// the rule with its fixed start value is written out here once more, on its own, and both the
// kernels and the test oracle are held against it bit for bit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "builtins/ReferenceKernels.h"
#include "runtime/Numbers.h"
#include "tests/builtins/ReferenceOracle.h"
#include "tests/support/RandomSeries.h"
#include "tests/support/SeriesCheck.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;
const double kNaN = std::nan("");

// The rule as first given: skip nulls, a running extreme that starts at -1e9 (+1e9 for the
// lowest) and is replaced only by a strictly better value; a window where nothing replaced the
// start value stays null. N > 0 scans from bar i backwards, N = 0 from bar 0 forwards.
Series FixedStartRule(const Series& x, const Series& n, bool highest, bool bars) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), N0);
  for (int64_t i = 0; i < count; ++i) {
    if (n[i] == N0) continue;
    const int64_t w = TruncToInt32(n[i]);
    if (w < 0) continue;
    double best = highest ? -1000000000.0 : 1000000000.0;
    int64_t at = -1;
    const int64_t first = w > 0 ? i : 0;
    const int64_t last = w > 0 ? (i - w + 1 > 0 ? i - w + 1 : 0) : i;
    const int64_t step = w > 0 ? -1 : 1;
    for (int64_t j = first;; j += step) {
      if (x[j] != N0 && (highest ? x[j] > best : x[j] < best)) {
        best = x[j];
        at = j;
      }
      if (j == last) break;
    }
    if (at >= 0) out[i] = bars ? static_cast<double>(i - at) : best;
  }
  return out;
}

struct Form {
  const char* name;
  K2 kernel;
  Series (*oracle)(const Series&, const Series&);
  bool highest, bars;
};

const Form kForms[] = {
    {"HHV", k::Highest, reforacle::Highest, true, false},
    {"LLV", k::Lowest, reforacle::Lowest, false, false},
    {"HHVBARS", k::HighestBars, reforacle::HighestBars, true, true},
    {"LLVBARS", k::LowestBars, reforacle::LowestBars, false, true},
};

// Values strictly inside (-1e9, 1e9), with many ties, signed zeros, the largest values that
// still lie inside, nulls and NaN; per-bar N with N = 0, negative, null, NaN, beyond 32 bits,
// fractions and windows longer than the series.
TEST(ReferenceExtremeStart, InsideABillionTheFixedStartRuleHolds) {
  const std::vector<double> levels = {1,  2,  2,    -3, 0.0, -0.0, 999999999.9, -999999999.9, 0.25,
                                      N0, N0, kNaN, 7,  7,   -5e8};
  const std::vector<double> special = {0, -1, N0, kNaN, 3e9, -3e9, 2147483647.0, 2.9, 1e6};
  Rng rng(2111111);
  for (int round = 0; round < 300; ++round) {
    const size_t size = 1 + static_cast<size_t>(round % 50) * 3;
    const Series x = Levels(rng, size, levels);
    const Series perBar = Counts(rng, size, 1, 12, 0.3, special);
    const Series ns[] = {perBar, Series(size, 1.0 + round % 7), Series(size, 0.0)};
    for (const Series& n : ns) {
      for (const Form& f : kForms) {
        const Series want = FixedStartRule(x, n, f.highest, f.bars);
        Series got(size, N0);
        f.kernel(x.data(), n.data(), static_cast<int>(size), got.data());
        ASSERT_TRUE(IdenticalBits(got, want)) << f.name << " round " << round;
        ASSERT_TRUE(IdenticalBits(f.oracle(x, n), want)) << f.name << " oracle, round " << round;
      }
    }
  }
}

// At and beyond a billion the two rules part, and only there: the fixed start hides the value,
// the window's own first value reports it.
TEST(ReferenceExtremeStart, AtABillionOnlyTheStartDiffers) {
  struct Case {
    const char* what;
    int form;  // index into kForms
    Series x;
    double n;
    Series fixedStart, windowStart;
  };
  const Case cases[] = {
      {"HHV of -1e9 exactly", 0, {-1e9, -1e9}, 2, {N0, N0}, {-1e9, -1e9}},
      {"LLV of +1e9 exactly", 1, {1e9, 2e9}, 0, {N0, N0}, {1e9, 1e9}},
      // A value above a billion among ordinary ones: both rules agree on the ordinary bars.
      {"LLV with one huge bar", 1, {3e9, 5, 3e9}, 1, {N0, 5, N0}, {3e9, 5, 3e9}},
      {"HHVBARS below -1e9", 2, {-2e9, -3e9, -1}, 0, {N0, N0, 0}, {0, 1, 0}},
      {"LLVBARS above 1e9", 3, {2e9, 2e9, 4}, 3, {N0, N0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Form& f = kForms[c.form];
    const Series n(c.x.size(), c.n);
    EXPECT_TRUE(IdenticalBits(FixedStartRule(c.x, n, f.highest, f.bars), c.fixedStart)) << c.what;
    Series got(c.x.size(), N0);
    f.kernel(c.x.data(), n.data(), static_cast<int>(c.x.size()), got.data());
    EXPECT_TRUE(IdenticalBits(got, c.windowStart)) << c.what;
    EXPECT_TRUE(IdenticalBits(f.oracle(c.x, n), c.windowStart)) << c.what << " oracle";
  }
}

}  // namespace
