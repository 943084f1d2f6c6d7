// Straightforward forms of the reference, bar-counting and window-extreme kernels, kept as the
// oracle of the faster ones: every window (or the whole history) is rescanned on every bar, in
// the defined direction.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

#include "runtime/Numbers.h"

namespace reforacle {

using Series = std::vector<double>;
constexpr double kNull = DBL_MAX;

inline bool True(double v) { return v != kNull && (v > DBL_EPSILON || v < -DBL_EPSILON); }

// HHV / LLV and their BARS forms: scan the window (from the current bar backwards for N > 0,
// from bar 0 forwards for N = 0), skipping nulls; the first value met starts the running
// extreme and only a strictly better one replaces it.
inline void Extreme(const Series& x, const Series& n, bool highest, bool bars, Series& out) {
  const int64_t count = static_cast<int64_t>(x.size());
  for (int64_t i = 0; i < count; ++i) {
    if (n[i] == kNull) continue;
    const int64_t k = TruncToInt32(n[i]);
    if (k < 0) continue;
    bool have = false;
    double best = 0.0;
    int64_t at = -1;
    auto visit = [&](int64_t j) {
      const double v = x[j];
      if (v == kNull) return;
      // NaN is never greater or smaller than anything: it never replaces and never starts.
      const bool better = have ? (highest ? v > best : v < best) : v == v;
      if (better) {
        best = v;
        at = j;
        have = true;
      }
    };
    if (k > 0) {
      const int64_t stop = i - k + 1 > 0 ? i - k + 1 : 0;
      for (int64_t j = i; j >= stop; --j) visit(j);
    } else {
      for (int64_t j = 0; j <= i; ++j) visit(j);
    }
    if (have) out[i] = bars ? static_cast<double>(i - at) : best;
  }
}

inline Series Highest(const Series& x, const Series& n) {
  Series out(x.size(), kNull);
  Extreme(x, n, true, false, out);
  return out;
}
inline Series Lowest(const Series& x, const Series& n) {
  Series out(x.size(), kNull);
  Extreme(x, n, false, false, out);
  return out;
}
inline Series HighestBars(const Series& x, const Series& n) {
  Series out(x.size(), kNull);
  Extreme(x, n, true, true, out);
  return out;
}
inline Series LowestBars(const Series& x, const Series& n) {
  Series out(x.size(), kNull);
  Extreme(x, n, false, true, out);
  return out;
}

}  // namespace reforacle
