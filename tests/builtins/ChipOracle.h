// Straightforward forms of the chip kernels, kept as the oracle of the library's: every step in
// the plain order (decay every cell, clear a scratch array, build the triangle in it, add it
// cell by cell, sum the total in a pass of its own; PWINNER as one WINNER run per bar).
// Bars here are always usable (finite prices, lows not above highs), so the clamping rules
// reduce to the close (or open) clamped into its bar's range.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/Numbers.h"

namespace chiporacle {

constexpr double kNull = DBL_MAX;
// 0.01f widened to double is slightly below 0.01. Writing 0.01 instead would change the last
// digits of the results, and with them an exact comparison.
constexpr double kC1 = static_cast<double>(0.01f);

// One series per field, indexed by bar. size() goes by high, so the other series that a kernel
// reads must be at least as long.
struct Bars {
  std::vector<double> open, high, low, close, amount, volume, shares;
  size_t size() const { return high.size(); }
};

// Number of the 0.01-wide price cell. The added 0.005 keeps float noise from dropping a price one
// cell: 10.2f is 10.1999998, which gives 1020.49998 and so 1020, not 1019.
inline int64_t Bin(double p) { return static_cast<int64_t>((p + 0.005) * 100.0); }
inline double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// D after every bar and the grid, for COST and COSTEX alike.
struct Distribution {
  // Cell k of the distribution stands for price bin minBin + k; maxHigh and minLow keep the
  // unrounded prices.
  int64_t minBin = 0, bins = 0;
  double maxHigh = 0, minLow = 0;
};

// Needs at least one bar. The grid in g is complete before the first readOut, so a callback that
// captured g by reference can use it from bar 0 on.
template <class ReadOut>
inline void RunChips(const Bars& b, const std::vector<double>& turnover, Distribution& g,
                     ReadOut readOut) {
  const int n = static_cast<int>(b.size());
  g.maxHigh = 2.2250738585072014e-308;
  g.minLow = DBL_MAX;
  for (int i = 0; i < n; ++i) {
    if (b.high[i] >= g.maxHigh) g.maxHigh = b.high[i];
    if (b.low[i] <= g.minLow) g.minLow = b.low[i];
  }
  // The grid spans the bars of the whole series, later ones included. With a low of 9.91 and a
  // high of 10.62 it starts at bin 991 and has 1062 - 991 + 1 = 72 cells.
  g.minBin = Bin(g.minLow);
  g.bins = Bin(g.maxHigh) - g.minBin + 1;
  std::vector<double> d(static_cast<size_t>(g.bins), 0.0), scratch(static_cast<size_t>(g.bins));
  for (int i = 0; i < n; ++i) {
    // The old holdings shrink before the bar's own amount is added: a turnover of 0.2 keeps 80
    // percent of them and leaves the new amount whole.
    for (double& cell : d) cell *= (1 - turnover[i]);
    const int64_t hi = Bin(b.high[i]) - g.minBin, lo = Bin(b.low[i]) - g.minBin;
    const int64_t c = Bin(Clamp(b.close[i], b.low[i], b.high[i])) - g.minBin;
    // Peak cell of the triangle, with the close counted twice: lo 0, hi 21 and close 9 give
    // floor(39 / 4) = 9. As the close is clamped, the peak stays within lo and hi.
    const int64_t a = static_cast<int64_t>(std::floor((lo + hi + 2 * c) / 4.0));
    const double q = b.amount[i];
    // A peak on either edge would make one of the divisors below zero, so the whole amount goes
    // into that one cell.
    if (a == lo || a == hi) {
      d[a] += q;
    } else {
      for (double& s : scratch) s = 0.0;
      const double s = q / static_cast<double>((a - lo) * (a - lo));
      for (int64_t k = lo; k < a; ++k) scratch[k] = static_cast<double>(k - lo) * s;
      // This divisor and k - hi are both negative, so the cells come out positive. With lo 0, peak
      // 2, hi 4 and q 100, s is 25 and t is -25, and the cells are 0, 25, 50, 25, 0.
      const double t = q / static_cast<double>((a - lo) * (a - hi));
      for (int64_t k = a; k < hi; ++k) scratch[k] = static_cast<double>(k - hi) * t;
      for (int64_t k = lo; k <= hi; ++k) d[k] += scratch[k];
    }
    readOut(i, d);
  }
}

// Price below which the given percentage of the chips lies, per bar. Needs at least one bar,
// because the last close decides the scaling.
inline std::vector<double> Cost(const Bars& raw, const std::vector<double>& turnover,
                                const std::vector<double>& percent) {
  const int n = static_cast<int>(raw.size());
  std::vector<double> out(raw.size(), kNull);
  Bars b = raw;
  const float last = static_cast<float>(raw.close[n - 1]);
  float scale = 1.0f;
  // A last close of exactly 20 is not scaled; 30.5 gives a scale of 1.525. The open is left alone
  // since RunChips does not read it.
  if (last > 20.0f) {
    scale = static_cast<float>(last / 20.0);
    for (int i = 0; i < n; ++i) {
      b.high[i] = static_cast<float>(raw.high[i] / scale);
      b.low[i] = static_cast<float>(raw.low[i] / scale);
      b.close[i] = static_cast<float>(raw.close[i] / scale);
      b.amount[i] = raw.amount[i] / scale;
    }
  }
  Distribution g;
  RunChips(b, turnover, g, [&](int i, const std::vector<double>& d) {
    double total = 0;
    for (double v : d) total += v;
    const double target = percent[i] * kC1 * total;
    double run = 0;
    int64_t k = 0;
    // If the running sum stays below the target, k ends at g.bins and the price below becomes
    // maxHigh.
    for (; k < g.bins; ++k) {
      run += d[k];
      if (run >= target) break;
    }
    // Cell to price by proportion: k 36 of 72 between 9.91 and 10.62 gives 10.265.
    out[i] = k * (g.maxHigh - g.minLow) / g.bins + g.minLow;
  });
  // The callback has set every bar by now, so no null marker gets multiplied.
  if (scale != 1.0f) {
    for (double& v : out) v *= scale;
  }
  return out;
}

// Average price of the chips between two prices. Their order does not matter: swapping them turns
// the sign of both diff and chips.
inline std::vector<double> CostEx(const Bars& b, const std::vector<double>& turnover,
                                  const std::vector<double>& pa, const std::vector<double>& pb) {
  std::vector<double> out(b.size(), kNull);
  Distribution g;
  RunChips(b, turnover, g, [&](int i, const std::vector<double>& d) {
    auto cellCount = [&](double p) {
      double x = p * 100 - g.minBin;
      // The cut at bins - 1 leaves the top cell out of the sums, which run over j < k. A price
      // below the grid gives a negative count and empty sums.
      if (x > g.bins - 1) x = static_cast<double>(g.bins - 1);
      return std::trunc(x);
    };
    auto cum = [&](double k) {
      double s = 0;
      for (int64_t j = 0; j < k; ++j) s += d[j];
      return s;
    };
    auto wsum = [&](double k) {
      double s = 0;
      for (int64_t j = 0; j < k; ++j) s += (g.minBin + j) * kC1 * d[j];
      return s;
    };
    const double ka = cellCount(pa[i]), kb = cellCount(pb[i]);
    const double diff = wsum(ka) - wsum(kb);
    // When almost nothing lies between the prices the previous bar's value is carried on; bar 0
    // has none and stays null.
    if (std::fabs(diff) > 0.001) {
      const double chips = cum(ka) - cum(kb);
      if (chips != 0) out[i] = diff / chips;
    } else if (i > 0) {
      out[i] = out[i - 1];
    }
  });
  return out;
}

// WINNEREX over bars first .. first + count - 1 with prices p[0 .. count - 1].
inline void WinnerKernel(const Bars& b, int first, int count, const std::vector<double>& p,
                         std::vector<double>& out) {
  // Zero, NaN and the null marker do not count as float shares.
  auto usable = [](double f) { return !(std::fabs(f) <= DBL_EPSILON || std::isnan(f)) && f != kNull; };
  std::vector<double> d;
  int64_t minBin = 0;
  for (int j = 0; j < count; ++j) {
    const int bar = first + j;
    // Ends the whole run: this bar and the later ones stay null. A null price further down skips
    // just its own bar, without decay or new volume.
    if (!usable(b.shares[bar])) return;
    if (j == 0) {
      double lowest = 100000.0, highest = 0.0;
      for (int q = 0; q < count; ++q) {
        lowest = std::fmin(lowest, b.low[first + q]);
        highest = std::fmax(highest, b.high[first + q]);
        // The prices asked for widen the grid too, so the cell of p[j] exists even when the price
        // lies outside the bars.
        if (p[q] != kNull) lowest = std::fmin(lowest, p[q]), highest = std::fmax(highest, p[q]);
      }
      minBin = Bin(lowest);
      d.assign(static_cast<size_t>(Bin(highest) - minBin + 1), 0.0);
      // The run starts with the full holding, 1.0, at the first open. Each bar then takes away the
      // share t and spreads t evenly over its cells, so the total stays 1 apart from rounding.
      d[Bin(Clamp(b.open[first], b.low[first], b.high[first])) - minBin] = 1.0;
    }
    if (p[j] == kNull) continue;
    const double t = static_cast<float>(b.volume[bar] / b.shares[bar]);  // single precision
    for (double& cell : d) cell *= (1 - t);
    const int64_t lo = Bin(b.low[bar]), hi = Bin(b.high[bar]);
    const double w = t / static_cast<double>(hi - lo + 1);
    for (int64_t k = lo - minBin; k <= hi - minBin; ++k) d[k] += w;
    double share = 0;
    // Sums up to and including the cell of the price, giving a share between 0 and 1.
    for (int64_t k = 0; k <= Bin(p[j]) - minBin; ++k) share += d[k];
    out[j] = share;
  }
}

inline void WinnerWindow(const Bars& b, int first, int count, const std::vector<double>& p,
                         std::vector<double>& out) {
  // The close is truncated first: 30.5 gives 30 / 20 = 1.5, and a close of 20.9 gives 1.0 and no
  // scaling. Cost divides the untruncated close instead.
  const float scale = static_cast<float>(std::fabs(std::trunc(b.close[first + count - 1])) / 20.0);
  if (scale > 1.0f) {
    Bars s = b;
    std::vector<double> ps = p;
    for (int j = first; j < first + count; ++j) {
      s.open[j] = static_cast<float>(b.open[j] / scale);
      s.high[j] = static_cast<float>(b.high[j] / scale);
      s.low[j] = static_cast<float>(b.low[j] / scale);
      s.close[j] = static_cast<float>(b.close[j] / scale);
    }
    // Prices stay in double here while the bars are rounded to float. A null has to keep its exact
    // value, or the kernel would take it for a price.
    for (double& v : ps) {
      if (v != kNull) v = v / scale;
    }
    WinnerKernel(s, first, count, ps, out);
  } else {
    WinnerKernel(b, first, count, p, out);
  }
}

inline std::vector<double> Winner(const Bars& b, const std::vector<double>& p) {
  std::vector<double> out(b.size(), kNull);
  WinnerWindow(b, 0, static_cast<int>(b.size()), p, out);
  return out;
}

// Truncates, so 2.9 counts as 2. On false *n is left untouched, which is why the callers test the
// result before they use it.
inline bool Count(double v, int64_t* n) {
  if (v == kNull || TruncToInt32(v) == INT32_MIN) return false;
  *n = TruncToInt32(v);
  return true;
}

inline std::vector<double> LastWinner(const Bars& b, const std::vector<double>& n,
                                      const std::vector<double>& p) {
  std::vector<double> out(b.size(), kNull);
  for (int64_t i = 0; i < static_cast<int64_t>(b.size()); ++i) {
    int64_t k = 0;
    // The window is the k bars ending at i: bar 4 with k 3 covers bars 2 to 4, while bar 1 has too
    // few and stays null.
    if (!Count(n[i], &k) || k < 1 || i + 1 < k) continue;
    const int first = static_cast<int>(i - k + 1);
    // The kernel indexes prices from the window's start, so they are copied with bar first at
    // position 0.
    std::vector<double> wp(p.begin() + first, p.begin() + i + 1), res(k, kNull);
    WinnerWindow(b, first, static_cast<int>(k), wp, res);
    // A valid window without a result counts as 0; null is left for a count that is unusable or
    // too long.
    out[i] = res[k - 1] != kNull ? res[k - 1] : 0.0;
  }
  return out;
}

inline std::vector<double> PastWinner(const Bars& b, const std::vector<double>& n,
                                      const std::vector<double>& p) {
  std::vector<double> out(b.size(), kNull);
  for (int64_t i = 0; i < static_cast<int64_t>(b.size()); ++i) {
    int64_t k = 0;
    // The window runs from bar 0 to bar i - k, so i must be at least k: bar 5 with k 2 uses bars 0
    // to 3.
    if (!Count(n[i], &k) || k < 1 || i + 1 <= k) continue;
    const int64_t e = i - k;
    std::vector<double> wp(p.begin(), p.begin() + e + 1), res(e + 1, kNull);
    WinnerWindow(b, 0, static_cast<int>(e + 1), wp, res);
    out[i] = res[e] != kNull ? res[e] : 0.0;
  }
  return out;
}

}  // namespace chiporacle
