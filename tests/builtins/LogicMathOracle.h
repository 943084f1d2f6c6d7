// Straightforward forms of the window conditions, kept as the oracle of the kernels: every
// window is rescanned bar by bar, in the words of the rules.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

#include "runtime/Numbers.h"

namespace logicoracle {

using Series = std::vector<double>;
// Equality with DBL_MAX marks a bar as null. Each rule below fills its output with this value
// first, so a bar skipped by continue stays null.
constexpr double kNull = DBL_MAX;

inline bool IsNull(double v) { return v == kNull; }
// The v != v test puts NaN with the zeros, so IsTrue rejects NaN as well as null and anything
// within DBL_EPSILON of 0.
inline bool IsZero(double v) { return (v >= -DBL_EPSILON && v <= DBL_EPSILON) || v != v; }
inline bool IsTrue(double v) { return !IsNull(v) && !IsZero(v); }
inline int64_t Trunc(double v) { return TruncToInt32(v); }

inline Series LongCross(const Series& a, const Series& b, const Series& n) {
  const int64_t count = static_cast<int64_t>(a.size());
  Series out(a.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t k = Trunc(n[i]);
    // A window below 1 ends the whole calculation instead of skipping one bar: with n = {1, 0, 1},
    // bar 2 stays null although its own window is valid.
    if (k < 1) break;
    if (i < k || IsNull(a[i]) || IsNull(b[i])) continue;
    bool below = true;
    // Covers the k bars before bar i, not bar i itself. A null in here gives 0, while a null on
    // bar i leaves the result null.
    for (int64_t j = i - 1; j >= i - k; --j) {
      if (IsNull(a[j]) || IsNull(b[j]) || !(a[j] < b[j])) below = false;
    }
    out[i] = (a[i] > b[i] && below) ? 1.0 : 0.0;
  }
  return out;
}

inline Series StepDays(const Series& x, const Series& m, bool up) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(m[i])) continue;
    const int64_t k = Trunc(m[i]);
    // k steps need k + 1 bars, so the first result is on bar k. For k = 2 on bar 2 the loop
    // compares bars 1 and 2, then 0 and 1; i >= k keeps x[j - 1] in range.
    if (k < 1 || i < k) continue;
    bool all = true;
    for (int64_t j = i; j >= i - k + 1; --j) {
      if (IsNull(x[j - 1]) || IsNull(x[j])) {
        all = false;
      } else if (up ? !(x[j - 1] < x[j]) : !(x[j - 1] > x[j])) {
        all = false;
      }
    }
    out[i] = all ? 1.0 : 0.0;
  }
  return out;
}

inline Series NDay(const Series& a, const Series& b, const Series& n) {
  const int64_t count = static_cast<int64_t>(a.size());
  Series out(a.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t k = Trunc(n[i]);
    // The window includes bar i, so k = 3 gives its first result on bar 2, one bar earlier than
    // StepDays does.
    if (k < 1 || i + 1 < k) continue;
    bool all = true;
    for (int64_t j = i; j >= i - k + 1; --j) {
      // The negated comparison makes NaN on either side fail the bar, which a plain a[j] <= b[j]
      // would not.
      if (IsNull(a[j]) || IsNull(b[j]) || !(a[j] > b[j])) all = false;
    }
    out[i] = all ? 1.0 : 0.0;
  }
  return out;
}

// Some / every X true over bars i - k + 1 .. i.
inline bool SomeTrue(const Series& x, int64_t i, int64_t k) {
  for (int64_t j = i; j >= i - k + 1; --j) {
    if (IsTrue(x[j])) return true;
  }
  return false;
}
inline bool EveryTrue(const Series& x, int64_t i, int64_t k) {
  for (int64_t j = i; j >= i - k + 1; --j) {
    if (!IsTrue(x[j])) return false;
  }
  return true;
}

inline Series Exist(const Series& x, const Series& n, bool every) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t k = Trunc(n[i]);
    if (k < 1 || i + 1 < k) continue;
    out[i] = (every ? EveryTrue(x, i, k) : SomeTrue(x, i, k)) ? 1.0 : 0.0;
  }
  return out;
}

inline Series Any(const Series& x, const Series& n) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t k = Trunc(n[i]);
    // A window of 0 tests the current bar alone and a negative one gives 0. A window longer than
    // the bars so far matches no branch and stays null.
    if (k == 0) {
      out[i] = IsTrue(x[i]) ? 1.0 : 0.0;
    } else if (k < 0) {
      out[i] = 0.0;
    } else if (k <= i + 1) {
      out[i] = SomeTrue(x, i, k) ? 1.0 : 0.0;
    }
  }
  return out;
}

inline Series All(const Series& x, const Series& n) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t k = Trunc(n[i]);
    // Unlike in Any, negative windows also fall back to the current bar here.
    if (k < 1) {
      out[i] = IsTrue(x[i]) ? 1.0 : 0.0;
    } else if (k <= i + 1) {
      out[i] = EveryTrue(x, i, k) ? 1.0 : 0.0;
    }
  }
  return out;
}

inline Series Last(const Series& x, const Series& a, const Series& b) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(a[i]) || IsNull(b[i])) continue;
    const int64_t from = Trunc(a[i]), to = Trunc(b[i]);
    // The window runs from i - from to i - to, both ends included: from = 3, to = 1 on bar 5 tests
    // bars 2, 3 and 4. Equal bounds are rejected, and to = 0 takes in the current bar.
    if (from < 1 || to < 0 || from <= to || i - from < 0) continue;
    bool all = true;
    for (int64_t j = i - from; j <= i - to; ++j) {
      if (!IsTrue(x[j])) all = false;
    }
    out[i] = all ? 1.0 : 0.0;
  }
  return out;
}

}  // namespace logicoracle
