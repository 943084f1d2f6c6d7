// The 0.01 price grid shared by the chip distribution (COST, COSTEX) and the profit share
// (WINNER and its relatives).
//
// A price p belongs to the bin number trunc((p + 0.005) * 100). A grid runs from the bin of its
// lowest price to the bin of its highest; cell k holds bin number minBin + k. Bin numbers and
// cell counts are 64-bit and checked: a price that is not finite (or whose bin number would not
// fit) has no bin, and a grid of more than kMaxChipCells cells is refused, so corrupt or
// unsuitable prices (an infinity, NaN, amounts in the billions used as prices) give null bars
// instead of an enormous allocation.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace lumo::kernels {

// The largest distribution a call builds (80 MB of doubles).
constexpr int64_t kMaxChipCells = 10000000;

// 0.01 held in single precision, as the read-outs use it (0.009999999776482582).
constexpr double kCentF = static_cast<double>(0.01f);

// The bin number of a price; false when the price has none.
inline bool PriceBin(double price, int64_t* bin) {
  const double x = (price + 0.005) * 100.0;
  if (!(x > -4.0e18 && x < 4.0e18)) return false;  // NaN and infinities fail too
  *bin = static_cast<int64_t>(x);                    // truncation toward zero
  return true;
}

// The cell count of the grid minBin .. maxBin, or 0 when it is empty or above the limit.
inline int64_t GridCells(int64_t minBin, int64_t maxBin) {
  if (maxBin < minBin) return 0;
  const int64_t cells = maxBin - minBin + 1;
  return cells > kMaxChipCells ? 0 : cells;
}

inline int64_t ClampCell(int64_t k, int64_t lo, int64_t hi) { return k < lo ? lo : (k > hi ? hi : k); }

// The cells of one bar on a grid of `cells` cells starting at minBin: lo and hi from the bar's
// low and high (in that order even when the record has them swapped), and the cell of a third
// price (the close or the open) clamped into lo .. hi, so every cell a bar touches lies inside
// its own range and inside the grid. The prices must have bins (see PriceBin).
struct BarCells {
  int64_t lo, hi, mid;
};

inline BarCells CellsOfBar(double low, double high, double mid, int64_t minBin, int64_t cells) {
  int64_t bl = 0, bh = 0, bm = 0;
  PriceBin(low, &bl);
  PriceBin(high, &bh);
  PriceBin(mid, &bm);
  if (bh < bl) {
    const int64_t t = bl;
    bl = bh;
    bh = t;
  }
  BarCells c;
  c.lo = ClampCell(bl - minBin, 0, cells - 1);
  c.hi = ClampCell(bh - minBin, 0, cells - 1);
  c.mid = ClampCell(bm - minBin, c.lo, c.hi);
  return c;
}

// A price clamped into its bar's low .. high range (the two taken in order).
inline double ClampIntoBar(double price, double low, double high) {
  if (high < low) {
    const double t = low;
    low = high;
    high = t;
  }
  return price < low ? low : (price > high ? high : price);
}

// True when every one of count prices has a bin.
inline bool AllPricesBinned(const double* p, int64_t count) {
  int64_t b;
  for (int64_t i = 0; i < count; ++i) {
    if (!PriceBin(p[i], &b)) return false;
  }
  return true;
}

}  // namespace lumo::kernels
