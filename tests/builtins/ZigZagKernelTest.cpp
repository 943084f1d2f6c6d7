// ZIG, FLATZIG and the PEAK family: the worked example bit for bit, every scan state, the ends,
// the vertex flags and order numbers, and the positional look-back against the plain walk back.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "builtins/ZigZagKernels.h"
#include "runtime/Numbers.h"
#include "tests/support/SeriesCheck.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;

// Rounds v to float precision and widens it again, so 11.3 becomes about 11.3000002 and the kernel
// is fed prices that are not tidy decimals.
double F(double v) { return static_cast<float>(v); }

// The straight line between two vertices (a, va) and (b, vb) at bar j.
double Between(int a, double va, int b, double vb, int j) {
  // Expected values are compared bit for bit, so the order here matters: multiply, then divide,
  // then add va. Reordering it, say by computing the slope first, can change the last bit.
  // Between(0, 10, 2, 12, 1) is 1 * 2 / 2 + 10 = 11.
  return (static_cast<double>(j - a) * (vb - va)) / static_cast<double>(b - a) + va;
}

// Spreads the single percentage n over one value per bar, as the kernel reads N as a series. The
// output starts as null, so a bar the kernel leaves unwritten shows up as null in the comparison.
Series Zig(const Series& s, double n) {
  Series out(s.size(), N0);
  const Series ns(s.size(), n);
  k::ZigZag(s.data(), ns.data(), static_cast<int>(s.size()), out.data());
  return out;
}

Series FlatZig(const Series& s, double n) {
  Series out(s.size(), N0);
  const Series ns(s.size(), n);
  k::FlatZigZag(s.data(), ns.data(), static_cast<int>(s.size()), out.data());
  return out;
}

TEST(ZigZagKernel, WorkedExampleBitForBit) {
  // Closes 10, 11, 12, 11.3, 11.5, 10.9, 12, 13 with 5 percent: bar 1 turns the state to
  // rising, bar 2 replaces it as the peak, bar 3 confirms it, bar 5 is the running trough,
  // confirmed by bar 6, bar 7 the last running peak. Vertices 0, 2, 5, 7.
  Series c;
  // At 5 percent, bar 3 confirms the peak because 11.3 is under 12 * 0.95 = 11.4. Bar 4 is no
  // turn, since 11.5 is short of 11.3 * 1.05 = 11.865, so the fall goes on to 10.9. Bar 6 confirms
  // that trough, as 12 is above 10.9 * 1.05 = 11.445.
  for (double v : {10.0, 11.0, 12.0, 11.3, 11.5, 10.9, 12.0, 13.0}) c.push_back(F(v));
  const Series want = {c[0],
                       Between(0, c[0], 2, c[2], 1),
                       c[2],
                       Between(2, c[2], 5, c[5], 3),
                       Between(2, c[2], 5, c[5], 4),
                       c[5],
                       Between(5, c[5], 7, c[7], 6),
                       c[7]};
  const Series got = Zig(c, 5);
  ExpectIdenticalBits(got, want);
  // These decimals are worked out by hand, so they also check Between, which the bitwise
  // comparison takes for granted. Bar 6 lies halfway from 10.9 to 13, which is 11.95. The
  // tolerance absorbs the float rounding of the inputs.
  EXPECT_NEAR(got[3], 11.6333333, 1e-6);
  EXPECT_NEAR(got[4], 11.2666667, 1e-6);
  EXPECT_NEAR(got[6], 11.95, 1e-6);
}

TEST(ZigZagKernel, ScanStatesAndEnds) {
  const double t10 = (1 - 0.1) * 10;  // exactly the 10 percent threshold below 10
  struct Case {
    const char* what;
    Series s;
    double n;
    Series want;
  };
  // In the rising case 12.3 confirms the peak 13 because it is below 13 * 0.95 = 12.35, while the
  // final 11.5 stays under 11 * 1.05 = 11.55 and is a vertex only as the last bar. In the case
  // that falls short, no price reaches 10.5, so the new highs at bars 1 and 3 stay vertices and
  // bar 2 is interpolated.
  const Case cases[] = {
      {"a constant series: the two ends only", Series(5, 7.5), 5, Series(5, 7.5)},
      {"undecided: every new low stays a vertex", {10, 9.9, 9.7, 9.6}, 5, {10, 9.9, 9.7, 9.6}},
      {"undecided: every new high stays a vertex", {10, 10.1, 10.3, 10.4}, 5, {10, 10.1, 10.3, 10.4}},
      {"a fall to exactly the threshold turns the state; its trough is replaced, then confirmed",
       {10, t10, 9.5, 8.5, 9.5, 10}, 10,
       {10, Between(0, 10, 3, 8.5, 1), Between(0, 10, 3, 8.5, 2), 8.5, Between(3, 8.5, 5, 10, 4), 10}},
      {"rising: the running peak moves, a fall confirms it, the last bar ends the line",
       {10, 11, 12, 13, 12.3, 11, 11.5}, 5,
       {10, Between(0, 10, 3, 13, 1), Between(0, 10, 3, 13, 2), 13, Between(3, 13, 5, 11, 4), 11, 11.5}},
      {"a rise short of the percentage is no turn", {10, 10.4, 10.2, 10.49}, 5,
       {10, 10.4, Between(1, 10.4, 3, 10.49, 2), 10.49}},
      {"null prices are skipped and drawn through", {10, N0, 12, N0, 10}, 5,
       {10, Between(0, 10, 2, 12, 1), 12, Between(2, 12, 4, 10, 3), 10}},
      {"a null first price: the end rule has nothing for bar 0, the line starts at the first vertex",
       {N0, 10, 11, 12}, 5, {N0, N0, N0, 12}},
      {"one bar", {4.2}, 5, {4.2}},
      {"a null first N: no line", {10, 11, 12}, N0, {N0, N0, N0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectIdenticalBits(Zig(c.s, c.n), c.want);
  }
  Series none;
  k::ZigZag(none.data(), none.data(), 0, none.data());  // no bars: nothing read or written
}

TEST(ZigZagKernel, FlatZigMarksConfirmationsOnly) {
  struct Case {
    const char* what;
    Series s;
    Series want;
  };
  // Confirmed peaks map to 1 and confirmed troughs to 0, with straight lines between, and each end
  // takes the opposite of the turn next to it. In the first case 11 confirms the peak 12
  // (threshold 11.4), giving 0, 0.5, 1, 0.5, 0. In the last case nothing falls after a high, so
  // there is no turn to draw from.
  const Case cases[] = {
      {"one confirmed peak: 0 at both ends", {10, 11, 12, 11, 10.5}, {0, 0.5, 1, 0.5, 0}},
      {"one confirmed trough: 1 at both ends", {10, 9, 8, 9, 9.5}, {1, 0.5, 0, 0.5, 1}},
      {"peak then trough", {10, 12, 11, 10, 11, 11.5}, {0, 1, 0.5, 0, 0.5, 1}},
      {"no confirmed turn: every bar null", {10, 11, 12, 12.5}, {N0, N0, N0, N0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectIdenticalBits(FlatZig(c.s, 5), c.want);
  }
  // The prices alone would confirm a peak at bar 2, so the nulls come from the null N.
  ExpectIdenticalBits(FlatZig({10, 11, 12, 11}, N0), {N0, N0, N0, N0});
}

TEST(ZigZagKernel, PriceClassOfK) {
  struct Case {
    Series k;
    int want;
  };
  const double eps = DBL_EPSILON;
  // The class is 0 to 3, or -1 when the first five bars do not agree on one of them. The tolerance
  // includes its edge: 1 + eps still counts as 1, while 3 + 4 * eps is too far off. The multiple
  // is needed because doubles near 3 are 2 * eps apart, so 3 + eps would round back to 3.
  const Case cases[] = {
      {Series(8, 0), 0},        {Series(8, 1), 1}, {Series(8, 2), 2}, {Series(5, 3), 3},
      {Series(8, 1 + eps), 1},  // within DBL_EPSILON
      {Series(8, 1e-17), 0},
      {Series(8, 3 + 4 * eps), -1},
      {Series(4, 3), -1},       // fewer than five bars
      {{3, 3, 3, N0, 3, 3}, -1},  // a null among the first five
      {{3, 3, 3, 3, 2, 3}, -1},   // mixed classes
      {{3, 3, 3, 3, 3, 7}, 3},    // only the first five count
      {Series(8, 4), -1},       {Series(8, 10.5), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(k::ZigPriceClass(c.k.data(), static_cast<int>(c.k.size())), c.want) << c.k[0];
  }
}

// A line with peaks at bars 2 and 7 and troughs at bars 4 and 9.
const Series kLine = {1, 3, 5, 3, 1, 2, 3, 4, 2, 0, 2};

// Flags are 1 for a peak, 0 for a trough and 2 for any other drawn bar. Bars that TurningFlags
// does not write keep the null set here, as bar 0 of kLine does.
Series Flags(const Series& z) {
  Series f(z.size(), N0);
  k::TurningFlags(z.data(), static_cast<int>(z.size()), f.data());
  return f;
}

TEST(ZigZagKernel, VertexFlags) {
  ExpectIdenticalBits(Flags(kLine), {N0, 2, 1, 2, 0, 2, 2, 1, 2, 0, 2});
  // Leading null bars keep no flag; against the null start the first drawn bar is a trough.
  ExpectIdenticalBits(Flags({N0, N0, 2, 4, 3, 5}), {N0, N0, 0, 1, 0, 2});
  ExpectIdenticalBits(Flags({5}), {N0});
  ExpectIdenticalBits(Flags({}), {});
}

TEST(ZigZagKernel, TurningPointReadOuts) {
  const Series f = Flags(kLine);
  const int n = static_cast<int>(kLine.size());
  // Selects the read-out: 0 is PEAK, 1 PEAKBARS, 2 TROUGH, 3 TROUGHBARS. The two bar counts share
  // BarsSinceTurn and differ only in the flag they look for.
  auto run = [&](int which, const Series& m) {
    Series out(kLine.size(), N0);
    switch (which) {
      case 0: k::LatestPeak(kLine.data(), f.data(), m.data(), n, out.data()); break;
      case 1: k::BarsSinceTurn(f.data(), 1.0, m.data(), n, out.data()); break;
      case 2: k::NthTroughValue(kLine.data(), f.data(), m.data(), n, out.data()); break;
      default: k::BarsSinceTurn(f.data(), 0.0, m.data(), n, out.data()); break;
    }
    return out;
  };
  const Series one(n, 1), two(n, 2), zero(n, 0);
  Series gap = one;
  // The missed peak is not picked up later: bars 3 to 6 stay at 0 until the peak at bar 7 gives 4.
  gap[2] = N0;  // PEAK does not look at a bar whose M is null
  struct Case {
    const char* what;
    int which;
    Series m, want;
  };
  // Values are 0 until a turn is found, whereas bar counts are null until then. PEAKBARS(2) at bar
  // 7 reaches back to the peak at bar 2, hence 5. An M of 3.9 is cut to 3, and the line has only
  // two peaks, so that result is all null. With M per bar, bars 8 and 9 ask for a third trough
  // that does not exist and repeat the 1 found before.
  const Case cases[] = {
      {"PEAK(1)", 0, one, {0, 0, 5, 5, 5, 5, 5, 4, 4, 4, 4}},
      {"PEAK(2) is PEAK(1)", 0, two, {0, 0, 5, 5, 5, 5, 5, 4, 4, 4, 4}},
      {"PEAK(0)", 0, zero, Series(n, N0)},
      {"PEAK with a null M on the peak bar", 0, gap, {0, 0, N0, 0, 0, 0, 0, 4, 4, 4, 4}},
      {"PEAKBARS(1)", 1, one, {N0, N0, 0, 1, 2, 3, 4, 0, 1, 2, 3}},
      {"PEAKBARS(2)", 1, two, {N0, N0, N0, N0, N0, N0, N0, 5, 6, 7, 8}},
      {"PEAKBARS(3)", 1, Series(n, 3.9), Series(n, N0)},
      {"TROUGH(1)", 2, one, {0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0}},
      {"TROUGH(2)", 2, two, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"TROUGH(0)", 2, zero, Series(n, N0)},
      {"TROUGH with M per bar: the last value found is kept", 2, {1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 1},
       {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}},
      {"TROUGHBARS(1)", 3, one, {N0, N0, N0, N0, 0, 1, 2, 3, 4, 0, 1}},
      {"TROUGHBARS(2)", 3, two, {N0, N0, N0, N0, N0, N0, N0, N0, N0, 5, 6}},
      {"TROUGHBARS with null, negative and huge M", 3, {N0, -1, 1e12, 1, 1, N0, 1, 1, 1, 2, 1},
       {N0, N0, N0, N0, 0, N0, 2, 3, 4, 5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectIdenticalBits(run(c.which, c.m), c.want);
  }
}

// The plain look-back: from bar i down to bar 1, counting the bars with the flag.
void PlainLookBack(const Series& z, const Series& f, double flag, const Series& m, bool value,
                   Series& out) {
  // Carries the last value found across bars. It starts at 0, the result before the first turn,
  // and bars with an unusable M neither change it nor receive it.
  double remembered = 0.0;
  for (int64_t i = 0; i < static_cast<int64_t>(z.size()); ++i) {
    if (m[i] == N0) continue;
    // The fraction is dropped before the range test, so 1.7 asks for the latest turn and 0.7 would
    // ask for none.
    const int depth = TruncToInt32(m[i]);
    if (depth < 1) continue;
    int found = 0;
    int64_t p = -1;
    for (int64_t j = i; j >= 1; --j) {
      // found grows only on bars that carry the flag, because the second operand is not evaluated
      // otherwise.
      if (f[j] == flag && ++found == depth) {
        p = j;
        break;
      }
    }
    // The two modes treat a failed search differently: a value repeats the remembered one, a bar
    // count leaves the null in place.
    if (value) {
      if (p >= 0) remembered = z[p];
      out[i] = remembered;
    } else if (p >= 0) {
      out[i] = static_cast<double>(i - p);
    }
  }
}

TEST(ZigZagKernel, PositionalLookBackMatchesTheWalkBack) {
  // The fixed seed repeats the same rounds on every run with the same standard library, so a
  // failing round can be replayed.
  std::mt19937 rng(20150107);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int round = 0; round < 40; ++round) {
    // The length runs from 0 to 299, so empty and very short series can occur too.
    const int n = static_cast<int>(u(rng) * 300);
    Series s(n), m(n);
    double p = 10;
    for (int i = 0; i < n; ++i) {
      // Each step moves the price by at most 4 percent against a 3 percent turn size, so turns
      // come often enough for deep look-backs. The walk also advances on the bars stored as null.
      p *= 1 + (u(rng) - 0.5) * 0.08;
      s[i] = i % 23 == 5 ? N0 : F(p);
      const double r = u(rng);
      // About 5 percent of the M values are null, 5 percent zero, 2 percent negative and 2 percent
      // huge. The rest are 1.7 to 5.7, which truncate to depths 1 to 5.
      m[i] = r < 0.05 ? N0 : (r < 0.1 ? 0.0 : (r < 0.12 ? -3 : (r < 0.14 ? 1e11 : 1 + std::floor(u(rng) * 5) + 0.7)));
    }
    const Series z = Zig(s, 3);
    const Series f = Flags(z);
    SCOPED_TRACE(round);
    for (double flag : {1.0, 0.0}) {
      Series fast(n, N0), plain(n, N0);
      k::BarsSinceTurn(f.data(), flag, m.data(), n, fast.data());
      PlainLookBack(z, f, flag, m, false, plain);
      ExpectIdenticalBits(fast, plain);
    }
    Series fast(n, N0), plain(n, N0);
    k::NthTroughValue(z.data(), f.data(), m.data(), n, fast.data());
    PlainLookBack(z, f, 0.0, m, true, plain);
    ExpectIdenticalBits(fast, plain);
  }
}

}  // namespace
