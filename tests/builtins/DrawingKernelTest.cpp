// The stateful bar loops of the drawing built-ins, on hand-worked series.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "builtins/DrawingKernels.h"

namespace {

namespace d = lumo::draw;
using Series = std::vector<double>;
// The null value. Output series start out filled with it, so a bar that a kernel leaves alone
// still compares as null.
constexpr double N0 = DBL_MAX;

// 1.0 on the listed bars, 0 elsewhere.
Series Marks(int n, std::vector<int> bars) {
  Series s(static_cast<size_t>(n), 0.0);
  for (int b : bars) s[static_cast<size_t>(b)] = 1.0;
  return s;
}

// Bar i holds base + i, so an expected value shows which bar it was taken from.
Series Ramp(int n, double base) {
  Series s;
  for (int i = 0; i < n; ++i) s.push_back(base + i);
  return s;
}

TEST(DrawingKernel, PolylineJoinsConsecutivePointsOnly) {
  struct Case {
    const char* what;
    Series cond, price, want;
  };
  // Between two neighbouring points the line is filled evenly. In the first case 11 on bar 3 and
  // 14 on bar 6 give 12 and 13; in the second 10 to 40 over three bars rises by 10 a bar. A marked
  // bar with a null price is filled like a gap: 1 on bar 0 and 5 on bar 4 put 3 on bar 2.
  const Case cases[] = {
      {"two pairs of neighbours", Marks(8, {2, 3, 6, 7}), {0, 0, 10, 11, 0, 0, 14, 15},
       {N0, N0, 10, 11, 12, 13, 14, 15}},
      {"a point with gaps on both sides stays a point", Marks(9, {1, 4, 6}),
       {0, 10, 0, 0, 40, 0, 20, 0, 0}, {N0, 10, 20, 30, 40, 30, 20, N0, N0}},
      {"nothing before the first point or after the last", Marks(6, {2}), {9, 9, 5, 9, 9, 9},
       {N0, N0, 5, N0, N0, N0}},
      {"a point on the last bar closes the line", Marks(5, {0, 4}), {0, 0, 0, 0, 8},
       {0, 2, 4, 6, 8}},
      {"a null price is no point", Marks(5, {0, 2, 4}), {1, 0, N0, 0, 5}, {1, 2, 3, 4, 5}},
      {"no point", Marks(4, {}), {1, 2, 3, 4}, {N0, N0, N0, N0}},
      {"a null condition does not hold", {N0, 1, N0, 1}, {7, 1, 7, 3}, {N0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    Series p1(c.cond.size(), N0);
    d::Polyline(c.cond.data(), c.price.data(), static_cast<int>(c.cond.size()), p1.data());
    EXPECT_EQ(p1, c.want) << c.what;
  }
  // The fill keeps the order of operations: p1[s] + (k - s) * (p1[e] - p1[s]) / (e - s).
  const Series cond = Marks(4, {0, 3}), price = {0.1, 0, 0, 0.7};
  Series p1(4, N0);
  d::Polyline(cond.data(), price.data(), 4, p1.data());
  // Exact equality is intended. Dividing before multiplying is the same in algebra but can round
  // differently in the last bit.
  EXPECT_EQ(p1[1], 0.1 + 1.0 * (0.7 - 0.1) / 3.0);
  EXPECT_EQ(p1[2], 0.1 + 2.0 * (0.7 - 0.1) / 3.0);
}

TEST(DrawingKernel, DrawLineKeepsTheLastStartAndEndOfEachLine) {
  const int n = 10;
  const Series c1 = Marks(n, {2, 4, 8, 9}), c2 = Marks(n, {0, 6, 7, 9});
  const Series pr1 = Ramp(n, 100), pr2 = Ramp(n, 200), ext = Ramp(n, 0.5);
  Series p1(n, N0), p2(n, N0);
  // The three ramps start at 100, 200 and 0.5, so each output tells its source: 104 is the start
  // price of bar 4 and 207 the end price of bar 7. On bar 9 the end price 209 wins over the start
  // price 109.
  d::DrawLine(c1.data(), pr1.data(), c2.data(), pr2.data(), ext.data(), n, p1.data(), p2.data());
  // Bar 0's end comes before any start; bar 2's start gives way to bar 4's, bar 6's end to bar
  // 7's; bar 8 starts a second line, which bar 9 (both conditions) ends.
  EXPECT_EQ(p1, (Series{N0, N0, N0, N0, 104, N0, N0, 207, 108, 209}));
  EXPECT_EQ(p2, ext);
}

TEST(DrawingKernel, HoriLineHoldsTheStartLevelUpToTheEnd) {
  struct Case {
    const char* what;
    Series start, price, end, want;
  };
  // The level is the price on the start bar, and the end bar still gets it. In the first case the
  // start on bar 3 fixes 13, held up to bar 6, while the end on bar 2 comes too early to matter.
  // In the second, bar 1 starts at 11, bar 2 ends it, and bar 3 opens a new level of 13 that runs
  // to the last bar.
  const Case cases[] = {
      {"end before and after the start", Marks(9, {3}), Ramp(9, 10), Marks(9, {2, 6}),
       {N0, N0, N0, 13, 13, 13, 13, N0, N0}},
      {"the end is not read on the start bar", Marks(5, {1, 3}), Ramp(5, 10), Marks(5, {1, 2}),
       {N0, 11, 11, 13, 13}},
      {"a null start counts as not zero", {N0, 0, 0}, {5, 6, 7}, {0, 0, 0}, {5, 5, 5}},
      {"a start while on is not a new level", Marks(4, {0, 2}), Ramp(4, 1), Marks(4, {3}),
       {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Series p1(c.start.size(), N0);
    d::HoriLine(c.start.data(), c.price.data(), c.end.data(), static_cast<int>(p1.size()), p1.data());
    EXPECT_EQ(p1, c.want) << c.what;
  }
}

TEST(DrawingKernel, TowersFollowTheMoves) {
  struct Rec {
    int state;
    double upper, middle, lower;
  };
  struct Case {
    Series x;
    std::vector<Rec> want;
  };
  // State 1 leaves lower at 0 and -1 leaves upper at 0, while 2 and -2 mark a turn and fill all
  // three values. A small pullback is no turn: in 1, 4, 2, 5 the drop to 2 stays above 1, so the
  // state remains 1. In the first series 9 falls below the earlier 10 and gives -2. Bar 0 has no
  // move to show and stays zero.
  const Case cases[] = {
      {{10, 12, 11, 9, 13}, {{0, 0, 0, 0}, {1, 12, 10, 0}, {1, 12, 11, 0}, {-2, 12, 11, 9}, {2, 13, 12, 9}}},
      {{5, 3, 3, 4, 2, 3, 3, 1},
       {{0, 0, 0, 0}, {-1, 0, 5, 3}, {-1, 0, 3, 3}, {2, 4, 3, 3}, {-2, 4, 3, 2}, {-1, 0, 3, 2},
        {-1, 0, 3, 3}, {-1, 0, 3, 1}}},
      {{5, 3, 6, 4, 4, 5}, {{0, 0, 0, 0}, {-1, 0, 5, 3}, {2, 6, 5, 3}, {1, 6, 4, 0}, {1, 4, 4, 0}, {1, 5, 4, 0}}},
      {{1, 4, 2, 5}, {{0, 0, 0, 0}, {1, 4, 1, 0}, {1, 4, 2, 0}, {1, 5, 4, 0}}},
      // Values that do not compare count as a fall.
      {{2, NAN, 1}, {{0, 0, 0, 0}, {-1, 0, 2, NAN}, {-1, 0, NAN, 1}}},
      {{7}, {{0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.x.size());
    std::vector<TOWER_RECORD> t(static_cast<size_t>(n), TOWER_RECORD{});
    d::Towers(c.x.data(), n, t.data());
    for (int i = 0; i < n; ++i) {
      const TOWER_RECORD r = t[static_cast<size_t>(i)];
      const Rec w = c.want[static_cast<size_t>(i)];
      const double got[3] = {r.upper, r.middle, r.lower};
      const double want[3] = {w.upper, w.middle, w.lower};
      EXPECT_EQ(int{r.state}, w.state) << "x[0]=" << c.x[0] << " bar " << i;
      for (int k = 0; k < 3; ++k) {
        // NaN is not equal to itself, so EXPECT_EQ would fail on a correct NaN field.
        if (std::isnan(want[k])) {
          EXPECT_TRUE(std::isnan(got[k])) << "bar " << i << " field " << k;
        } else {
          EXPECT_EQ(got[k], want[k]) << "x[0]=" << c.x[0] << " bar " << i << " field " << k;
        }
      }
    }
  }
}

TEST(DrawingKernel, PairColourTakesTheFirstPairThatHolds) {
  const Series c1 = {1, 0, 1, 0, N0, 0.7}, c2 = {1, 1, 0, 0, 0, 1};
  const Series red(6, 255), green(6, 65280);
  // The third pair has no value series. The count passed below is 2, so the kernel must not reach
  // it.
  const DRAW_PAIR pairs[3] = {{c1.data(), red.data()}, {c2.data(), green.data()}, {c2.data(), nullptr}};
  Series colour(6, N0);
  d::PairColour(pairs, 2, 6, colour.data());
  // The null value truncates to a number that is not 0 and so holds; 0.7 truncates to 0.
  EXPECT_EQ(colour, (Series{255, 65280, 255, N0, 255, 65280}));
}

TEST(DrawingKernel, RgbPacksTheLowBytes) {
  struct Case {
    double r, g, b, want;
  };
  // The result is r + 256 * g + 65536 * b after each part is truncated and cut to its low byte:
  // 256 becomes 0, -1 becomes 255 and 12.9 becomes 12. One null part makes the whole colour null.
  const Case cases[] = {
      {255, 0, 0, 255},       {0, 0, 255, 16711680}, {256, 0, 0, 0},   {-1, 0, 0, 255},
      {0, 255, 0, 65280},     {12.9, 34.9, 56.9, 56 * 65536 + 34 * 256 + 12},
      {N0, 0, 0, N0},         {0, N0, 0, N0},        {0, 0, N0, N0},   {3e9, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double out = N0;
    // The address of each part serves as a series of one bar, which is why the count is 1.
    d::Rgb(&c.r, &c.g, &c.b, 1, &out);
    EXPECT_EQ(out, c.want) << c.r << "," << c.g << "," << c.b;
  }
}

}  // namespace
