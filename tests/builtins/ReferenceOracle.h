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

// BARSCOUNT: 0, then the first non-null bar of 0 .. i gives i - j + 1.
inline Series BarsCount(const Series& x) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    out[i] = 0;
    for (int64_t j = 0; j <= i; ++j) {
      if (x[j] != kNull) {
        out[i] = static_cast<double>(i - j + 1);
        break;
      }
    }
  }
  return out;
}

// BARSLAST: from bar i down to bar 0, the first true bar.
inline Series BarsLast(const Series& x) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    for (int64_t j = i; j >= 0; --j) {
      if (True(x[j])) {
        out[i] = static_cast<double>(i - j);
        break;
      }
    }
  }
  return out;
}

// BARSSINCE: from bar 0 up to bar i, the first true bar.
inline Series BarsSince(const Series& x) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    for (int64_t j = 0; j <= i; ++j) {
      if (True(x[j])) {
        out[i] = static_cast<double>(i - j);
        break;
      }
    }
  }
  return out;
}

// BARSSINCEN: 0 when x[i] is true, then the oldest true bar among i - 1 down to the window's
// start overrides it.
inline Series BarsSinceWithin(const Series& x, const Series& n) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (x[i] == kNull || n[i] == kNull) continue;
    const int64_t k = TruncToInt32(n[i]);
    if (k < 1) continue;
    if (True(x[i])) out[i] = 0;
    const int64_t stop = i - k + 1 > 0 ? i - k + 1 : 0;
    for (int64_t j = i - 1; j >= stop; --j) {
      if (True(x[j])) out[i] = static_cast<double>(i - j);
    }
  }
  return out;
}

// BARSNEXT: null for a null bar, 0 for a true one, else the distance to the next true bar
// (count - i when none follows).
inline Series BarsNext(const Series& x) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (x[i] == kNull) continue;
    if (True(x[i])) {
      out[i] = 0;
      continue;
    }
    out[i] = static_cast<double>(count - i);
    for (int64_t j = i + 1; j < count; ++j) {
      if (True(x[j])) {
        out[i] = static_cast<double>(j - i);
        break;
      }
    }
  }
  return out;
}

// BARSLASTCOUNT: true bars counted back from bar i until one is not true.
inline Series BarsLastCount(const Series& x) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    int64_t run = 0;
    for (int64_t j = i; j >= 0 && True(x[j]); --j) ++run;
    out[i] = static_cast<double>(run);
  }
  return out;
}

// COUNT: true bars of the window rescanned on every bar.
inline Series Count(const Series& x, const Series& n) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (n[i] == kNull) continue;
    const int64_t k = TruncToInt32(n[i]);
    int64_t c = 0;
    if (k > 0) {
      const int64_t stop = i - k + 1 > 0 ? i - k + 1 : 0;
      for (int64_t j = i; j >= stop; --j) c += True(x[j]) ? 1 : 0;
    } else if (k == 0) {
      for (int64_t j = 0; j <= i; ++j) c += True(x[j]) ? 1 : 0;
    }
    out[i] = static_cast<double>(c);
  }
  return out;
}

// TOPRANGE / LOWRANGE: walk back over the non-null bars, counting them, until one at least as
// high (as low) as x[i].
inline Series Range(const Series& x, bool top) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (x[i] == kNull) continue;
    int64_t passed = 0;
    for (int64_t j = i - 1; j >= 0; --j) {
      if (x[j] == kNull) continue;
      if (top ? x[j] >= x[i] : x[j] <= x[i]) break;
      ++passed;
    }
    out[i] = static_cast<double>(passed);
  }
  return out;
}
inline Series TopRange(const Series& x) { return Range(x, true); }
inline Series LowRange(const Series& x) { return Range(x, false); }

// SUMBAR: from bar i back to bar 0, skipping nulls, add until the total reaches a[i].
inline Series SumBars(const Series& x, const Series& a) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (a[i] == kNull) continue;
    double total = 0.0;
    for (int64_t j = i; j >= 0; --j) {
      if (x[j] == kNull) continue;
      total += x[j];
      if (total >= a[i]) {
        out[i] = static_cast<double>(i - j + 1);
        break;
      }
    }
  }
  return out;
}

}  // namespace reforacle
