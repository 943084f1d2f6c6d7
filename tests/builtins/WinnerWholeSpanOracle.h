// The profit-share kernel as it was first built, kept as the oracle of the library's: the
// distribution allocated over the whole span of a window's prices (its lows and highs, every P
// and the fixed bounds 100000 and 0), every cell decayed and summed. It keeps the library's
// rules for unusable data (first float shares, prices without a bin, a span above
// kMaxChipCells cells, a first open clamped into its bar, a high below its low taken in order),
// so the two agree on every input, however far P lies from the bars. LWINNER and PWINNER here
// are one WINNER run per bar.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "builtins/ChipGrid.h"
#include "builtins/ProfitShareKernels.h"
#include "runtime/Numbers.h"

namespace wholespan {

using lumo::kernels::ProfitBars;
using Series = std::vector<double>;
constexpr double kNull = DBL_MAX;

inline bool SharesUsable(double f) { return (f < -DBL_EPSILON || f > DBL_EPSILON) && f != kNull; }
inline bool HasPrice(double p) { return p != kNull && std::isfinite(p); }

// WINNEREX over a window of count bars; false when it yields nothing.
inline bool Kernel(const ProfitBars& w, const double* p, int count, double* out) {
  namespace k = lumo::kernels;
  if (count < 1 || !SharesUsable(w.floatShares[0])) return false;
  int64_t bin = 0;
  if (!k::PriceBin(w.open[0], &bin) || !k::AllPricesBinned(w.high, count) ||
      !k::AllPricesBinned(w.low, count)) {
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
  int64_t minBin = 0, maxBin = 0;
  if (!k::PriceBin(lowest, &minBin) || !k::PriceBin(highest, &maxBin)) return false;
  const int64_t cells = k::GridCells(minBin, maxBin);
  if (cells == 0) return false;
  std::vector<double> d(static_cast<size_t>(cells), 0.0);
  d[static_cast<size_t>(k::CellsOfBar(w.low[0], w.high[0], w.open[0], minBin, cells).mid)] = 1.0;
  for (int j = 0; j < count; ++j) {
    const double shares = w.floatShares[j];
    if (!SharesUsable(shares)) break;
    if (!HasPrice(p[j])) continue;
    const float t = static_cast<float>(w.volume[j] / shares);
    const double f = 1.0 - static_cast<double>(t);
    const k::BarCells bc = k::CellsOfBar(w.low[j], w.high[j], w.low[j], minBin, cells);
    const double add = static_cast<double>(t) / static_cast<double>(bc.hi - bc.lo + 1);
    for (int64_t c = 0; c < cells; ++c) {
      d[c] = d[c] * f;
      if (c >= bc.lo && c <= bc.hi) d[c] = d[c] + add;
    }
    k::PriceBin(p[j], &bin);
    const int64_t top = bin - minBin < cells - 1 ? bin - minBin : cells - 1;
    double share = 0.0;
    for (int64_t c = 0; c <= top; ++c) share = share + d[c];
    out[j] = share;
  }
  return true;
}

// WINNER over the window of count bars starting at first: prices and P divided by
// |trunc(last close)| / 20 in single precision when that is above 1.
inline void Window(const ProfitBars& b, const double* p, int first, int count, double* out) {
  const ProfitBars w = lumo::kernels::WindowOf(b, first);
  if (count < 1 || !SharesUsable(w.floatShares[0]) || !std::isfinite(w.close[count - 1])) return;
  float scale = static_cast<float>(std::fabs(std::trunc(w.close[count - 1])) / 20.0);
  if (!(scale > 1.0f)) scale = 1.0f;
  if (scale == 1.0f) {
    Kernel(w, p + first, count, out);
    return;
  }
  const double sc = scale;
  Series open(count), high(count), low(count), close(count), price(count);
  for (int j = 0; j < count; ++j) {
    open[j] = static_cast<float>(w.open[j] / sc);
    high[j] = static_cast<float>(w.high[j] / sc);
    low[j] = static_cast<float>(w.low[j] / sc);
    close[j] = static_cast<float>(w.close[j] / sc);
    price[j] = p[first + j] == kNull ? kNull : p[first + j] / sc;
  }
  const ProfitBars s{open.data(), high.data(), low.data(), close.data(), w.volume, w.floatShares};
  Kernel(s, price.data(), count, out);
}

inline Series WinnerEx(const ProfitBars& b, const Series& p) {
  Series out(p.size(), kNull);
  Kernel(b, p.data(), static_cast<int>(p.size()), out.data());
  return out;
}

inline Series Winner(const ProfitBars& b, const Series& p) {
  Series out(p.size(), kNull);
  Window(b, p.data(), 0, static_cast<int>(p.size()), out.data());
  return out;
}

inline bool Count(double v, int64_t* n) {
  if (v == kNull || TruncToInt32(v) == INT32_MIN) return false;
  *n = TruncToInt32(v);
  return true;
}

inline Series LastWinner(const ProfitBars& b, const Series& n, const Series& p) {
  Series out(p.size(), kNull);
  for (int64_t i = 0; i < static_cast<int64_t>(p.size()); ++i) {
    int64_t len = 0;
    if (!Count(n[i], &len) || len < 1 || i + 1 < len) continue;
    Series res(static_cast<size_t>(len), kNull);
    Window(b, p.data(), static_cast<int>(i + 1 - len), static_cast<int>(len), res.data());
    out[i] = res.back() != kNull ? res.back() : 0.0;
  }
  return out;
}

inline Series PastWinner(const ProfitBars& b, const Series& n, const Series& p) {
  Series out(p.size(), kNull);
  for (int64_t i = 0; i < static_cast<int64_t>(p.size()); ++i) {
    int64_t len = 0;
    if (!Count(n[i], &len) || len < 1 || i < len) continue;
    const int64_t e = i - len;
    Series res(static_cast<size_t>(e + 1), kNull);
    Window(b, p.data(), 0, static_cast<int>(e + 1), res.data());
    out[i] = res.back() != kNull ? res.back() : 0.0;
  }
  return out;
}

}  // namespace wholespan
