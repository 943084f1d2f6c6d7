// Chip distribution kernels. See ChipDistributionKernels.h.
//
// One pass over the cells per bar does the decay, adds the bar's triangle and sums the total:
// each cell gets exactly the operations of the plain order (decay of every cell, then the
// triangle built in a cleared scratch array and added cell by cell over lo .. hi, then the sum
// from cell 0 upwards), so the results are bit for bit those of that order.
//
// The grid runs from the lowest low to the highest high, but the highest high never falls below
// the smallest positive double: bars that trade below zero stretch it up to 0. Only the cells
// the bars reach are stored. The cells above them never receive chips and all hold one value
// (+0, -0, or NaN once a decay factor is infinite or NaN), which every sum and walk takes as one
// cell: adding it again changes nothing.
#include "builtins/ChipDistributionKernels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "builtins/ChipGrid.h"

namespace lumo::kernels {
namespace {

// The grid of a call: its first bin, cell count, the cells the bars reach (0 .. stored - 1),
// price range, and the value every cell beyond the reach holds.
struct Grid {
  int64_t minBin = 0;
  int64_t cells = 0;
  int64_t stored = 0;
  double maxHigh = 0.0;
  double minLow = 0.0;
  double pad = 0.0;
};

bool MakeGrid(const ChipBars& bars, int count, Grid* g) {
  if (!PriceRange(bars.high, bars.low, count, &g->maxHigh, &g->minLow)) return false;
  int64_t maxBin = 0;
  if (!PriceBin(g->minLow, &g->minBin) || !PriceBin(g->maxHigh, &maxBin)) return false;
  g->cells = GridCells(g->minBin, maxBin);
  if (g->cells == 0) return false;
  // The lowest low is the grid's first cell; the top of the reach is the highest cell a bar's
  // low or high maps to, clamped into the grid as CellsOfBar clamps it.
  int64_t top = g->minBin;
  for (int i = 0; i < count; ++i) {
    int64_t bl = 0, bh = 0;
    PriceBin(bars.low[i], &bl);
    PriceBin(bars.high[i], &bh);
    top = std::max(top, std::min(std::max(bl, bh), maxBin));
  }
  g->stored = top - g->minBin + 1;
  g->pad = 0.0;
  return true;
}

bool PricesUsable(const ChipBars& bars, int count) {
  return AllPricesBinned(bars.high, count) && AllPricesBinned(bars.low, count) &&
         AllPricesBinned(bars.close, count);
}

// Decays every stored cell by f, adds bar i's amount (one cell at the apex when the apex is
// the low or high cell, else the triangle) and returns their sum from cell 0 upwards.
double AddToReach(double* d, const Grid& g, const ChipBars& bars, int i, double f) {
  const BarCells bc = CellsOfBar(bars.low[i], bars.high[i], bars.close[i], g.minBin, g.stored);
  const int64_t lo = bc.lo, hi = bc.hi, c = bc.mid;
  const int64_t a = (lo + hi + 2 * c) >> 2;  // floor of the quarter
  const double q = bars.amount[i];
  const int64_t cells = g.stored;
  double total = 0.0;
  if (a == lo || a == hi) {
    for (int64_t k = 0; k < a; ++k) {
      d[k] = d[k] * f;
      total = total + d[k];
    }
    d[a] = d[a] * f + q;
    total = total + d[a];
    for (int64_t k = a + 1; k < cells; ++k) {
      d[k] = d[k] * f;
      total = total + d[k];
    }
    return total;
  }
  const double s = q / static_cast<double>((a - lo) * (a - lo));
  const double t = q / static_cast<double>((a - lo) * (a - hi));
  for (int64_t k = 0; k < lo; ++k) {
    d[k] = d[k] * f;
    total = total + d[k];
  }
  for (int64_t k = lo; k < a; ++k) {
    d[k] = d[k] * f + static_cast<double>(k - lo) * s;
    total = total + d[k];
  }
  for (int64_t k = a; k < hi; ++k) {
    d[k] = d[k] * f + static_cast<double>(k - hi) * t;
    total = total + d[k];
  }
  d[hi] = d[hi] * f + 0.0;  // the high cell receives nothing from the triangle
  total = total + d[hi];
  for (int64_t k = hi + 1; k < cells; ++k) {
    d[k] = d[k] * f;
    total = total + d[k];
  }
  return total;
}

// AddToReach, with the cells beyond the reach decayed too and their value added once to the
// sum: the sum of the whole grid.
double AddBar(double* d, Grid& g, const ChipBars& bars, int i, double f) {
  g.pad = g.pad * f;
  const double total = AddToReach(d, g, bars, i, f);
  return g.stored < g.cells ? total + g.pad : total;
}

bool ArgsPresent(const ChipBars& b, const double* turnover, int count, double* out) {
  return count > 0 && b.high != nullptr && b.low != nullptr && b.close != nullptr &&
         b.amount != nullptr && turnover != nullptr && out != nullptr;
}

}  // namespace

bool PriceRange(const double* high, const double* low, int count, double* maxHigh, double* minLow) {
  *maxHigh = 2.2250738585072014e-308;
  *minLow = DBL_MAX;
  if (count < 1) return false;
  for (int i = 0; i < count; ++i) {
    if (high[i] >= *maxHigh) *maxHigh = high[i];
    if (low[i] <= *minLow) *minLow = low[i];
  }
  return true;
}

void ChipCost(const ChipBars& in, const double* turnover, const double* percent, int count,
              double* out) {
  if (!ArgsPresent(in, turnover, count, out) || percent == nullptr) return;
  if (!PricesUsable(in, count)) return;

  // Above a last close of 20 the whole computation runs on prices divided by lastClose / 20.
  // The close is taken as recorded: only the cell a close maps to is clamped into its bar.
  ChipBars bars = in;
  std::vector<double> high, low, close, amount;
  const float lastClose = static_cast<float>(in.close[count - 1]);
  float scale = 1.0f;
  const bool scaled = lastClose > 20.0f;
  if (scaled) {
    scale = static_cast<float>(static_cast<double>(lastClose) / 20.0);
    const double sc = scale;
    const size_t n = static_cast<size_t>(count);
    high.resize(n);
    low.resize(n);
    close.resize(n);
    amount.resize(n);
    for (size_t i = 0; i < n; ++i) {
      high[i] = static_cast<float>(in.high[i] / sc);
      low[i] = static_cast<float>(in.low[i] / sc);
      close[i] = static_cast<float>(in.close[i] / sc);
      amount[i] = in.amount[i] / sc;
    }
    bars = ChipBars{high.data(), low.data(), close.data(), amount.data()};
  }

  Grid g;
  if (!MakeGrid(bars, count, &g)) return;
  std::vector<double> d(static_cast<size_t>(g.stored), 0.0);
  const double range = g.maxHigh - g.minLow;
  const double cells = static_cast<double>(g.cells);
  for (int i = 0; i < count; ++i) {
    const double total = AddBar(d.data(), g, bars, i, 1.0 - turnover[i]);
    const double target = percent[i] * kCentF * total;
    double run = 0.0;
    int64_t k = 0;
    for (; k < g.stored; ++k) {
      run = run + d[k];
      if (run >= target) break;
    }
    // Beyond the reach the running sum no longer changes (or is NaN): the target is not met.
    if (k == g.stored) k = g.cells;
    out[i] = static_cast<double>(k) * range / cells + g.minLow;
  }
  if (scaled) {
    const double sc = scale;
    for (int i = 0; i < count; ++i) out[i] = out[i] * sc;
  }
}

void ChipCostEx(const ChipBars& bars, const double* turnover, const double* a, const double* b,
                int count, double* out) {
  if (!ArgsPresent(bars, turnover, count, out) || a == nullptr || b == nullptr) return;
  if (!PricesUsable(bars, count)) return;
  Grid g;
  if (!MakeGrid(bars, count, &g)) return;
  const size_t stored = static_cast<size_t>(g.stored);
  std::vector<double> d(stored, 0.0), price(stored + 1);
  for (size_t j = 0; j <= stored; ++j) price[j] = static_cast<double>(g.minBin + static_cast<int64_t>(j)) * kCentF;
  const double top = static_cast<double>(g.cells - 1);
  const double base = static_cast<double>(g.minBin);
  // The cell count below a price: the price's cell (without the half-cent) clamped to the top
  // cell; a price below the grid gives 0 (an empty sum).
  auto cellCount = [&](double p, int64_t* k) {
    if (std::isnan(p)) return false;
    const double x = p * 100.0 - base;
    const double m = top < x ? top : x;
    *k = m > 0.0 ? static_cast<int64_t>(m) : 0;
    return true;
  };
  for (int i = 0; i < count; ++i) {
    AddBar(d.data(), g, bars, i, 1.0 - turnover[i]);
    int64_t ka = 0, kb = 0;
    if (!cellCount(a[i], &ka) || !cellCount(b[i], &kb)) continue;
    const int64_t end = ka > kb ? ka : kb;
    const int64_t inside = end < g.stored ? end : g.stored;
    double cum = 0.0, wsum = 0.0, cumA = 0.0, wsumA = 0.0, cumB = 0.0, wsumB = 0.0;
    for (int64_t j = 0; j < inside; ++j) {
      cum = cum + d[j];
      wsum = wsum + price[j] * d[j];
      if (j + 1 == ka) cumA = cum, wsumA = wsum;
      if (j + 1 == kb) cumB = cum, wsumB = wsum;
    }
    if (end > g.stored) {  // the cells beyond the reach, taken as one
      cum = cum + g.pad;
      wsum = wsum + price[stored] * g.pad;
      if (ka > g.stored) cumA = cum, wsumA = wsum;
      if (kb > g.stored) cumB = cum, wsumB = wsum;
    }
    const double diff = wsumA - wsumB;
    if (std::fabs(diff) > 0.001) {
      const double chips = cumA - cumB;
      if (chips != 0.0) out[i] = diff / chips;  // no chips between the prices: no average
    } else if (i > 0) {
      out[i] = out[i - 1];
    }
  }
}

}  // namespace lumo::kernels
