// Profit-share kernels. See ProfitShareKernels.h.
//
// A window's distribution is stored only over the cells its bars reach. The grid a window
// spans also takes in every P and the fixed bounds 100000 and 0, so a P far from the bars would
// stretch it to millions of cells that never receive chips; those cells all hold the same value
// and are summed as one, which keeps every sum in its order and every result to the bit.
//
// PWINNER reads, for bar i, WINNER over bars 0 .. e (e = i - N[i]) at position e. That value
// depends on the window only through the price scale (taken from the close of bar e), its span
// and its reach: bars after e have not been processed when position e is read. So one run over
// 0 .. E, E the longest window of a scale, gives every shorter window of that scale bit for bit
// when each position is read with its own window's span and reach; a run that the longer
// window's grid refuses, or bars whose high lies below their low (which each span clamps in
// its own way), fall back to one run per window.
#include "builtins/ProfitShareKernels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>

#include "builtins/ChipGrid.h"
#include "runtime/Numbers.h"

namespace lumo::kernels {
namespace {

constexpr double kNull = DBL_MAX;

// Float shares the kernel can divide by: not zero (|x| <= DBL_EPSILON, NaN included), not null.
inline bool SharesUsable(double f) { return (f < -DBL_EPSILON || f > DBL_EPSILON) && f != kNull; }

// A price that takes part: non-null and finite.
inline bool HasPrice(double p) { return p != kNull && std::isfinite(p); }

// A window length: false for a null N or one outside the 32-bit range.
inline bool ReadCount(double v, int64_t* n) {
  if (v == kNull) return false;
  const int k = TruncToInt32(v);
  if (k == INT32_MIN) return false;
  *n = k;
  return true;
}

// The price scale of a window ending on lastClose (1 when there is none to apply); false when
// the close is not finite.
inline bool ScaleOf(double lastClose, float* scale) {
  if (!std::isfinite(lastClose)) return false;
  *scale = static_cast<float>(std::fabs(std::trunc(lastClose)) / 20.0);
  if (!(*scale > 1.0f)) *scale = 1.0f;
  return true;
}

bool ScaledWindow(const ProfitBars& w, const double* p, int count, float scale, WinnerWork& work,
                  ProfitBars* scaled, const double** scaledP) {
  if (scale == 1.0f) {
    *scaled = w;
    *scaledP = p;
    return true;
  }
  const double sc = scale;
  const size_t n = static_cast<size_t>(count);
  work.open.resize(n);
  work.high.resize(n);
  work.low.resize(n);
  work.close.resize(n);
  work.price.resize(n);
  for (size_t j = 0; j < n; ++j) {
    work.open[j] = static_cast<float>(w.open[j] / sc);
    work.high[j] = static_cast<float>(w.high[j] / sc);
    work.low[j] = static_cast<float>(w.low[j] / sc);
    work.close[j] = static_cast<float>(w.close[j] / sc);
    work.price[j] = p[j] == kNull ? kNull : p[j] / sc;
  }
  *scaled = ProfitBars{work.open.data(), work.high.data(), work.low.data(), work.close.data(),
                       w.volume, w.floatShares};
  *scaledP = work.price.data();
  return true;
}

// The grid of one window. The prices span minBin .. maxBin (the window's lows and highs, every
// P and the fixed bounds 100000 and 0); the bars reach only reachMin .. reachMax within it.
// Cells outside the reach never receive chips: they start at 0 and take the same decays, so
// they all hold one value (+0, -0, or NaN once a decay factor is infinite or NaN) and are not
// stored. ordered: no bar has its high's cell below its low's.
struct WinnerGrid {
  int64_t minBin = 0, maxBin = 0;
  int64_t reachMin = 0, reachMax = 0;
  bool ordered = true;
};

// The grid of a window; false when the window yields nothing: unusable first float shares,
// prices without a bin, or a price span above kMaxChipCells cells (checked on the span, though
// only the reach is allocated, so a window keeps the results it has always had).
bool GridOf(const ProfitBars& w, const double* p, int count, WinnerGrid* g) {
  if (count < 1 || !SharesUsable(w.floatShares[0])) return false;
  int64_t bin = 0;
  if (!PriceBin(w.open[0], &bin) || !AllPricesBinned(w.high, count) ||
      !AllPricesBinned(w.low, count)) {
    return false;
  }
  double lowest = 100000.0, highest = 0.0;
  for (int j = 0; j < count; ++j) {
    if (w.low[j] < lowest) lowest = w.low[j];
    if (w.high[j] > highest) highest = w.high[j];
    if (HasPrice(p[j])) {
      if (p[j] < lowest) lowest = p[j];
      if (p[j] > highest) highest = p[j];
    }
  }
  if (!PriceBin(lowest, &g->minBin) || !PriceBin(highest, &g->maxBin)) return false;
  if (GridCells(g->minBin, g->maxBin) == 0) return false;
  // A bar's cells, as CellsOfBar takes them on the whole span: low and high in order, clamped
  // into the span.
  g->reachMin = g->maxBin;
  g->reachMax = g->minBin;
  g->ordered = true;
  for (int j = 0; j < count; ++j) {
    int64_t bl = 0, bh = 0;
    PriceBin(w.low[j], &bl);
    PriceBin(w.high[j], &bh);
    if (bh < bl) {
      const int64_t t = bl;
      bl = bh;
      bh = t;
      g->ordered = false;
    }
    g->reachMin = std::min(g->reachMin, ClampCell(bl, g->minBin, g->maxBin));
    g->reachMax = std::max(g->reachMax, ClampCell(bh, g->minBin, g->maxBin));
  }
  return true;
}

// The distribution of a window over the reach of its bars. read(j, cells, pad) follows every
// position that takes a bar: cells[k] is the cell of bin reachMin + k, pad the value of every
// cell outside the reach. Every stored cell gets exactly the operations it gets on the whole
// span, in the same order.
template <class ReadOut>
void RunWinner(const ProfitBars& w, const double* p, int count, const WinnerGrid& g,
               std::vector<double>& d, ReadOut read) {
  const int64_t cells = g.reachMax - g.reachMin + 1;
  d.assign(static_cast<size_t>(cells), 0.0);
  d[static_cast<size_t>(CellsOfBar(w.low[0], w.high[0], w.open[0], g.reachMin, cells).mid)] = 1.0;
  double pad = 0.0;
  for (int j = 0; j < count; ++j) {
    const double shares = w.floatShares[j];
    if (!SharesUsable(shares)) break;  // this position and every later one keep no result
    if (!HasPrice(p[j])) continue;
    const float t = static_cast<float>(w.volume[j] / shares);
    const double f = 1.0 - static_cast<double>(t);
    const BarCells bc = CellsOfBar(w.low[j], w.high[j], w.low[j], g.reachMin, cells);
    const double add = static_cast<double>(t) / static_cast<double>(bc.hi - bc.lo + 1);
    double* c = d.data();
    for (int64_t k = 0; k < bc.lo; ++k) c[k] = c[k] * f;
    for (int64_t k = bc.lo; k <= bc.hi; ++k) c[k] = c[k] * f + add;
    for (int64_t k = bc.hi + 1; k < cells; ++k) c[k] = c[k] * f;
    pad = pad * f;
    read(j, c, pad);
  }
}

// The share at or below bin `bin` of a grid starting at minBin whose bars reach
// lowBin .. highBin: the cells from the bottom of the grid upwards, as the whole span sums them.
// A run of cells outside the reach adds pad once per cell; pad being +0, -0 or NaN, one
// addition gives the same sum. cells[k] holds bin base + k.
double ShareUpTo(int64_t bin, const double* cells, int64_t base, double pad, int64_t minBin,
                 int64_t lowBin, int64_t highBin) {
  double share = 0.0;
  if (bin < minBin) return share;
  if (minBin < lowBin) share = share + pad;
  if (bin < lowBin) return share;
  const int64_t top = std::min(bin, highBin);
  for (int64_t k = lowBin; k <= top; ++k) share = share + cells[k - base];
  if (bin > highBin) share = share + pad;
  return share;
}

}  // namespace

ProfitBars WindowOf(const ProfitBars& b, int first) {
  return ProfitBars{b.open + first, b.high + first, b.low + first,
                    b.close + first, b.volume + first, b.floatShares + first};
}

bool WinnerKernel(const ProfitBars& w, const double* p, int count, double* out,
                  std::vector<double>& d, int readFrom, const unsigned char* want) {
  WinnerGrid g;
  if (!GridOf(w, p, count, &g)) return false;
  RunWinner(w, p, count, g, d, [&](int j, const double* c, double pad) {
    if (j < readFrom || (want != nullptr && !want[j])) return;
    int64_t bin = 0;
    PriceBin(p[j], &bin);
    out[j] = ShareUpTo(bin, c, g.reachMin, pad, g.minBin, g.reachMin, g.reachMax);
  });
  return true;
}

bool WinnerWindow(const ProfitBars& w, const double* p, int count, double* out, WinnerWork& work,
                  int readFrom, const unsigned char* want) {
  if (count < 1 || !SharesUsable(w.floatShares[0])) return false;
  float scale = 1.0f;
  const int last = count - 1;
  if (!ScaleOf(w.close[last], &scale)) return false;  // the close as recorded
  ProfitBars bars;
  const double* price = nullptr;
  ScaledWindow(w, p, count, scale, work, &bars, &price);
  return WinnerKernel(bars, price, count, out, work.cells, readFrom, want);
}

void WinnerEx(const ProfitBars& bars, const double* p, int count, double* out) {
  std::vector<double> cells;
  WinnerKernel(bars, p, count, out, cells);
}

void Winner(const ProfitBars& bars, const double* p, int count, double* out) {
  WinnerWork work;
  WinnerWindow(bars, p, count, out, work);
}

void LastWinner(const ProfitBars& bars, const double* n, const double* p, int count, double* out,
                WinnerWork& work) {
  for (int i = 0; i < count; ++i) {
    int64_t len = 0;
    if (!ReadCount(n[i], &len) || len < 1 || i + 1 < len) continue;
    const int first = static_cast<int>(i + 1 - len);
    const int size = static_cast<int>(len);
    if (work.result.size() < static_cast<size_t>(size)) work.result.resize(static_cast<size_t>(size));
    double* res = work.result.data();
    res[size - 1] = kNull;
    WinnerWindow(WindowOf(bars, first), p + first, size, res, work, size - 1);
    out[i] = res[size - 1] != kNull ? res[size - 1] : 0.0;
  }
}

void PastWinner(const ProfitBars& bars, const double* n, const double* p, int count, double* out,
                WinnerWork& work) {
  if (count < 1) return;
  // The window end each bar reads, and the windows grouped by their price scale.
  std::vector<int> end(static_cast<size_t>(count), -1);
  std::map<float, std::vector<int>> byScale;
  for (int i = 0; i < count; ++i) {
    int64_t len = 0;
    if (!ReadCount(n[i], &len) || len < 1 || i < len) continue;
    end[static_cast<size_t>(i)] = static_cast<int>(i - len);
  }
  std::vector<unsigned char> needed(static_cast<size_t>(count), 0);
  for (int e : end) {
    if (e >= 0) needed[static_cast<size_t>(e)] = 1;
  }
  for (int e = 0; e < count; ++e) {
    float scale = 1.0f;
    if (needed[static_cast<size_t>(e)] &&
        ScaleOf(bars.close[e], &scale)) {
      byScale[scale].push_back(e);
    }
  }

  // value[e]: WINNER over 0 .. e at e, null when it has none.
  std::vector<double> value(static_cast<size_t>(count), kNull);
  work.want.assign(static_cast<size_t>(count), 0);
  for (const auto& [scale, ends] : byScale) {
    const int last = ends.back();  // ascending
    for (int e : ends) work.want[static_cast<size_t>(e)] = 1;
    ProfitBars scaled;
    const double* price = nullptr;
    ScaledWindow(bars, p, last + 1, scale, work, &scaled, &price);
    WinnerGrid g;
    if (GridOf(scaled, price, last + 1, &g) && g.ordered) {
      // Bars 0 .. e of the long run are those of the window 0 .. e; read each position with the
      // span and reach of its own window, gathered as the run goes.
      double lowest = 100000.0, highest = 0.0;
      int64_t reachMin = INT64_MAX, reachMax = INT64_MIN;
      int next = 0;
      RunWinner(scaled, price, last + 1, g, work.cells, [&](int j, const double* c, double pad) {
        for (; next <= j; ++next) {
          int64_t bl = 0, bh = 0;
          PriceBin(scaled.low[next], &bl);
          PriceBin(scaled.high[next], &bh);
          reachMin = std::min(reachMin, bl);
          reachMax = std::max(reachMax, bh);
          if (scaled.low[next] < lowest) lowest = scaled.low[next];
          if (scaled.high[next] > highest) highest = scaled.high[next];
          const double pn = price[next];
          if (HasPrice(pn)) {
            if (pn < lowest) lowest = pn;
            if (pn > highest) highest = pn;
          }
        }
        if (!work.want[static_cast<size_t>(j)]) return;
        int64_t minBin = 0, bin = 0;
        PriceBin(lowest, &minBin);
        PriceBin(price[j], &bin);
        value[static_cast<size_t>(j)] = ShareUpTo(bin, c, g.reachMin, pad, minBin, reachMin, reachMax);
      });
    } else {
      // One run per window: the long window's grid is refused (a shorter one may have a grid of
      // its own), or a bar with its high below its low is clamped differently by each span.
      for (int e : ends) {
        WinnerKernel(scaled, price, e + 1, value.data(), work.cells, e);
      }
    }
    for (int e : ends) work.want[static_cast<size_t>(e)] = 0;
  }
  for (int i = 0; i < count; ++i) {
    const int e = end[static_cast<size_t>(i)];
    if (e < 0) continue;
    out[i] = value[static_cast<size_t>(e)] != kNull ? value[static_cast<size_t>(e)] : 0.0;
  }
}

void ProfitPart(const double* amount, const double* floatShares, const double* n, int count,
                double* out) {
  for (int i = 0; i < count; ++i) {
    int64_t len = 0;
    if (!ReadCount(n[i], &len) || len - 1 > i) continue;
    const double shares = floatShares[i];
    if (!(shares < -DBL_EPSILON || shares > DBL_EPSILON)) continue;  // no float: no share
    double sum = 0.0;
    for (int64_t j = i - len + 1; j <= i && len > 0; ++j) sum = sum + amount[j];
    out[i] = 1.0 - sum / (shares * 100.0);
  }
}

}  // namespace lumo::kernels
