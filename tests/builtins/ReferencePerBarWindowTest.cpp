// Window extremes whose N changes from bar to bar the way formulas make it change: switching
// between a long and a short window on a condition, growing by one bar since an event and
// falling back, or jumping at random over the whole range. Each is held against the
// straightforward scan of the test oracle, bit for bit, on long trending and tied series with
// nulls and NaN, where a queue of window candidates grows long.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "builtins/ReferenceKernels.h"
#include "tests/builtins/ReferenceOracle.h"

namespace {

namespace k = lumo::kernels;
using Series = std::vector<double>;
constexpr double N0 = DBL_MAX;

bool SameBits(const Series& a, const Series& b, size_t* bar) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) {
      *bar = i;
      return false;
    }
  }
  return true;
}

// Falling, rising or flat stretches (ties), with a null or NaN bar now and then.
Series Trend(std::mt19937& rng, size_t size) {
  std::uniform_int_distribution<int> kind(0, 39), stretch(0, 2);
  Series x(size);
  double level = 0;
  int direction = -1;
  for (size_t i = 0; i < size; ++i) {
    if (i % 97 == 0) direction = stretch(rng) - 1;
    const int c = kind(rng);
    level += direction * (c % 3 == 0 ? 0 : 1);
    x[i] = c == 0 ? N0 : c == 1 ? std::nan("") : level;
  }
  return x;
}

enum class Pattern { Switching, SinceEvent, Random, NullGaps };

Series Windows(std::mt19937& rng, size_t size, Pattern p) {
  std::bernoulli_distribution flip(0.5), event(0.02);
  std::uniform_int_distribution<int> any(-3, 700);
  Series n(size);
  double since = 1;
  for (size_t i = 0; i < size; ++i) {
    switch (p) {
      case Pattern::Switching:  // IF(cond, 500, 5)
        n[i] = flip(rng) ? 500 : 5;
        break;
      case Pattern::SinceEvent:  // BARSLAST(cond) + 1, with a long window now and then
        since = event(rng) ? 1 : since + 1;
        n[i] = i % 50 == 0 ? 600 : since;
        break;
      case Pattern::Random:
        n[i] = any(rng);
        break;
      case Pattern::NullGaps:  // long windows separated by stretches of N = 0, null, negative
        n[i] = i % 40 < 30 ? (i % 3 == 0 ? 0.0 : i % 3 == 1 ? N0 : -1.0) : 300.0 + i % 7;
        break;
    }
  }
  return n;
}

TEST(ReferencePerBarWindow, ChangingWindowsMatchTheScan) {
  using Kernel2 = void (*)(const double*, const double*, int, double*);
  struct Form {
    const char* name;
    Kernel2 kernel;
    Series (*oracle)(const Series&, const Series&);
  };
  const Form forms[] = {{"HHV", k::Highest, reforacle::Highest},
                        {"LLV", k::Lowest, reforacle::Lowest},
                        {"HHVBARS", k::HighestBars, reforacle::HighestBars},
                        {"LLVBARS", k::LowestBars, reforacle::LowestBars}};
  const Pattern patterns[] = {Pattern::Switching, Pattern::SinceEvent, Pattern::Random,
                              Pattern::NullGaps};
  std::mt19937 rng(2024);
  for (int round = 0; round < 6; ++round) {
    const size_t size = 1500 + static_cast<size_t>(round) * 500;
    const Series x = Trend(rng, size);
    for (Pattern p : patterns) {
      const Series n = Windows(rng, size, p);
      for (const Form& f : forms) {
        Series got(size, N0);
        f.kernel(x.data(), n.data(), static_cast<int>(size), got.data());
        size_t bar = 0;
        ASSERT_TRUE(SameBits(got, f.oracle(x, n), &bar))
            << f.name << " pattern " << static_cast<int>(p) << " round " << round << " bar "
            << bar;
      }
    }
  }
}

}  // namespace
