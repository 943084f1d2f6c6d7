// WINNEREX, WINNER, LWINNER and PWINNER with prices far from the bars: the distribution is held
// over the cells the bars reach only, and every result must equal, bit for bit, the one of the
// distribution over the whole span of the prices (WinnerWholeSpanOracle.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "builtins/ChipGrid.h"
#include "builtins/ProfitShareKernels.h"
#include "tests/builtins/ProfitShareBars.h"
#include "tests/builtins/WinnerWholeSpanOracle.h"
#include "tests/support/SeriesCheck.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using namespace profittest;
using Bars = ProfitTestBars;

// What the random rounds vary.
struct Kind {
  const char* what;
  double level;     // where the bars trade
  double swapped;   // share of bars with the high below the low
  double heavy;     // share of bars whose turnover is above 1 (negative decay factor)
  bool overflow;    // one bar whose turnover overflows single precision (infinite decay)
  bool nanVolume;   // one bar with a NaN volume
  bool zeroShares;  // one bar with zero float shares
};

Bars RandomBars(std::mt19937& rng, int n, const Kind& kind) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Bars b;
  double p = kind.level;
  const double step = std::fabs(kind.level) * 0.03 + 0.05;
  for (int i = 0; i < n; ++i) {
    p += (u(rng) - 0.5) * step;
    double lo = p - step * u(rng), hi = p + step * u(rng);
    if (u(rng) < kind.swapped) std::swap(lo, hi);
    const double open = u(rng) < 0.2 ? p * 1.3 : lo + (hi - lo) * u(rng);
    double volume = 1e5 * (1 + 20 * u(rng));
    if (u(rng) < kind.heavy) volume = 6e6 * (1 + u(rng));
    b.Add(open, lo, hi, lo + (hi - lo) * u(rng), volume, 4e6);
  }
  if (kind.overflow) b.volume[static_cast<size_t>(n / 2)] = 1e300;
  if (kind.nanVolume) b.volume[static_cast<size_t>(n / 3)] = kNaN;
  if (kind.zeroShares) b.shares[static_cast<size_t>(2 * n / 3)] = 0.0;
  return b;
}

// One P per bar: inside the bars, at the edges of the bars and of single bars (mode 0); also
// far below and far above (a span of up to some 30,000 cells, which the oracle can still
// walk), null, NaN and infinite (mode 1); also huge, which a window refuses (no bin, or a span
// above the cell limit) (mode 2).
Series RandomPrices(std::mt19937& rng, const Bars& b, int mode) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double lo = b.MinLow(), hi = b.MaxHigh();
  Series p(static_cast<size_t>(b.Count()));
  for (size_t i = 0; i < p.size(); ++i) {
    const double choices[] = {
        b.close[i] * (0.95 + 0.1 * u(rng)),
        b.close[i],
        lo,
        hi,
        lo - 0.01,
        hi + 0.01,
        b.low[i],
        b.high[i],
        lo - 40 * u(rng),
        -3.0,
        0.0,
        1e-300,
        hi + 250 * u(rng),
        hi * 3 + 20,
        N0,
        kNaN,
        kInf,
        -kInf,
        1e9,
        1e300,
        -1e300,
    };
    const size_t count = sizeof choices / sizeof choices[0];
    const size_t pick[] = {8, 18, count};
    p[i] = choices[u(rng) < 0.4 ? rng() % 8 : rng() % pick[mode]];
  }
  return p;
}

TEST(ProfitShareFarPrice, EveryFormMatchesTheWholeSpanOnHostileData) {
  const Kind kinds[] = {
      {"bars at 10", 10, 0, 0, false, false, false},
      {"bars at 30 (scaled)", 30, 0, 0, false, false, true},
      {"negative bars: the span reaches up to 0", -5, 0, 0, false, false, false},
      {"bars above 100000: the span reaches down to 100000", 100000.4, 0, 0, false, false, false},
      {"highs below lows", 10, 0.15, 0, false, false, false},
      {"turnover above 1", 12, 0, 0.3, false, false, false},
      {"overflowing turnover", 10, 0, 0, true, false, false},
      {"NaN volume", 25, 0.1, 0, false, true, true},
  };
  std::mt19937 rng(20270104);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int round = 0; round < 48; ++round) {
    const Kind& kind = kinds[round % 8];
    const int n = 2 + static_cast<int>(u(rng) * 28);
    const Bars b = RandomBars(rng, n, kind);
    const Series p = RandomPrices(rng, b, (round / 8) % 3);
    Series nn(static_cast<size_t>(n));
    for (double& v : nn) v = u(rng) < 0.1 ? N0 : std::floor(u(rng) * 12);
    SCOPED_TRACE(std::string(kind.what) + ", round " + std::to_string(round));
    const k::ProfitBars v = b.View();
    EXPECT_TRUE(SameBits(WinnerEx(b, p), wholespan::WinnerEx(v, p)));
    EXPECT_TRUE(SameBits(Winner(b, p), wholespan::Winner(v, p)));
    EXPECT_TRUE(SameBits(LastWinner(b, nn, p), wholespan::LastWinner(v, nn, p)));
    EXPECT_TRUE(SameBits(PastWinner(b, nn, p), wholespan::PastWinner(v, nn, p)));
  }
}

// A price below every bar reads 0; one above every bar reads the whole distribution, exactly
// what the highest high reads. The cells held stay those the bars reach.
TEST(ProfitShareFarPrice, BeyondTheBarsReadsNothingOrEverything) {
  Bars b;
  b.Add(10.02, 10.00, 10.05, 10.03, 300, 1000);
  b.Add(10.04, 10.01, 10.08, 10.06, 200, 1000);
  b.Add(10.06, 9.98, 10.07, 10.00, 500, 1000);
  const Series top(3, b.MaxHigh());
  const Series whole = WinnerEx(b, top);
  for (double below : {9.97, 5.0, 0.0, -70.0}) {
    SCOPED_TRACE(below);
    EXPECT_TRUE(SameBits(WinnerEx(b, Series(3, below)), Series(3, 0.0)));
  }
  for (double above : {10.09, 400.0, 65536.0}) {
    SCOPED_TRACE(above);
    EXPECT_TRUE(SameBits(WinnerEx(b, Series(3, above)), whole));
    std::vector<double> cells;
    Series out(3, N0);
    const Series p(3, above);
    ASSERT_TRUE(k::WinnerKernel(b.View(), p.data(), 3, out.data(), cells));
    EXPECT_EQ(cells.size(), 11u);  // bins 998 .. 1008
  }
  EXPECT_NEAR(whole[2], 1.0, 1e-12);
  // The price against the whole span of 6.5 million cells.
  const Series far = {65536.0, 9.0, 65536.0};
  EXPECT_TRUE(SameBits(WinnerEx(b, far), wholespan::WinnerEx(b.View(), far)));
}

// PWINNER serves its windows from one run over the longest; each position must be read with
// its own window's span. Bar 1's turnover overflows: the cells it reaches become NaN and the
// chips of bar 0 -inf. WINNER over bars 0 .. 1 at P = 10.01 sums bar 0's cells only: -inf. The
// run over 0 .. 2 also holds bar 2's cells below them, NaN at that point, which window 0 .. 1
// does not have.
TEST(ProfitShareFarPrice, PastWinnerReadsEachWindowWithItsOwnSpan) {
  Bars b;
  b.Add(10, 10, 10.02, 10, 100, 1000);
  b.Add(11, 11, 11.02, 11, 1e300, 1000);
  b.Add(9, 9, 9.02, 9, 100, 1000);
  b.Add(9, 9, 9.02, 9, 100, 1000);
  const Series p(4, 10.01), n = {N0, N0, 1, 1};
  const Series got = PastWinner(b, n, p);
  EXPECT_TRUE(SameBits(got, wholespan::PastWinner(b.View(), n, p)));
  EXPECT_EQ(got[2], -kInf);
  EXPECT_TRUE(std::isnan(got[3]));
}

// The span is still limited to kMaxChipCells cells, counted though not allocated: at the limit a
// window reads, one cell beyond it the window yields nothing, as before.
TEST(ProfitShareFarPrice, TheSpanLimitStillHolds) {
  Bars b;
  b.Add(10, 10, 10, 10, 100, 1000);  // bin 1000
  b.Add(10, 10, 10, 10, 100, 1000);
  ASSERT_EQ(k::kMaxChipCells, 10000000);
  const Series at = {10, 100009.99};    // bins 1000 .. 10000999: exactly the limit
  const Series over = {10, 100010.00};  // one cell more
  const Series got = WinnerEx(b, at);
  EXPECT_TRUE(SameBits(got, wholespan::WinnerEx(b.View(), at)));
  EXPECT_NE(got[1], N0);
  EXPECT_TRUE(SameBits(WinnerEx(b, over), Series(2, N0)));
  EXPECT_TRUE(SameBits(wholespan::WinnerEx(b.View(), over), Series(2, N0)));
}

}  // namespace
