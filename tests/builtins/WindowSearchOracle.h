// Straightforward forms of the window search kernels, kept as the oracle of the faster ones:
// every bar collects its window into a list, sorts it and reads the answer from the sorted list.
// The orders are written out here on their own: NaN above every number, the two zeros equal
// for the ranks; for the selections -0.0 below +0.0, NaNs by bit pattern, and the nearer of two
// equal values the more extreme one.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/Numbers.h"

namespace oracle {

using Series = std::vector<double>;
constexpr double kNull = DBL_MAX;

inline uint64_t BitsOf(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Ranks: NaN above everything, NaNs equal to each other, -0.0 == +0.0.
inline bool RankBelow(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// Selections: a strict total order on the values.
inline bool SelectBelow(double a, double b) {
  if (std::isnan(a) != std::isnan(b)) return std::isnan(b);
  if (std::isnan(a)) return BitsOf(a) < BitsOf(b);
  if (a != b) return a < b;
  return std::signbit(a) && !std::signbit(b);
}

inline Series Hod(const Series& x, const Series& n) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  if (count == 0) return out;
  const int64_t k = TruncToInt32(n[0]);
  if (k < 0) return out;
  std::vector<double> history;
  for (int64_t i = 0; i < count; ++i) {
    if (x[i] == kNull) continue;
    std::vector<double> list;
    if (k == 0) {
      history.push_back(x[i]);
      list = history;
    } else {
      for (int64_t j = i; j >= std::max<int64_t>(i - k + 1, 0); --j) list.push_back(x[j]);
    }
    std::sort(list.begin(), list.end(), RankBelow);
    int64_t atLeast = 0;
    for (double v : list) atLeast += RankBelow(v, x[i]) ? 0 : 1;
    out[i] = static_cast<double>(atLeast);
  }
  return out;
}

inline Series Lod(const Series& x, const Series& n) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (x[i] == kNull || n[i] == kNull) continue;
    const int64_t k = TruncToInt32(n[i]);
    int64_t rank = 1;
    for (int64_t j = i - 1; j >= std::max<int64_t>(i - k + 1, 0); --j) {
      if (x[j] == kNull || x[j] < x[i]) ++rank;
    }
    out[i] = static_cast<double>(rank);
  }
  return out;
}

// FINDHIGH (high, !bars), FINDLOW, FINDHIGHBARS, FINDLOWBARS.
inline Series Find(const Series& x, const Series& n, const Series& m, const Series& t, bool high,
                   bool bars) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  if (count == 0) return out;
  const int64_t mm = TruncToInt32(m[0]);
  const int64_t tt = TruncToInt32(t[0]);
  if (tt > mm || tt < 1) return out;
  struct Rec {
    double value;
    int64_t bar;
  };
  for (int64_t i = 0; i < count; ++i) {
    if (x[i] == kNull) continue;
    const int64_t d = TruncToInt32(n[i]);
    if (d < 0 || d > i) continue;
    std::vector<Rec> list;
    for (int64_t p = i - d; p >= std::max<int64_t>(i - d - mm + 1, 0); --p) {
      if (x[p] != kNull) list.push_back(Rec{x[p], p});
    }
    if (list.empty()) continue;
    std::sort(list.begin(), list.end(), [high](const Rec& a, const Rec& b) {
      if (SelectBelow(a.value, b.value)) return true;
      if (SelectBelow(b.value, a.value)) return false;
      return high ? a.bar < b.bar : a.bar > b.bar;
    });
    const int64_t size = static_cast<int64_t>(list.size());
    const int64_t pos = high ? size - std::min(tt, size) : std::min(tt, size) - 1;
    out[i] = bars ? static_cast<double>(i - list[pos].bar) : list[pos].value;
  }
  return out;
}

}  // namespace oracle
