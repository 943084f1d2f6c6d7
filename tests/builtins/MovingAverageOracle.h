// Straightforward forms of the window kernels, kept as the oracle of the faster ones: every
// window is rescanned, every running total rebuilt from bar 0, in the defined order.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

#include "runtime/Numbers.h"

namespace oracle {

constexpr double kNull = DBL_MAX;

// Bars whose count is null or converts to INT32_MIN keep the null already in the output.
inline bool BadCount(double v) { return v == kNull || TruncToInt32(v) == INT32_MIN; }

// The caller fills out with null first, because skipped bars are not written. prevSum and lastBar
// describe the last bar written, so a skipped bar keeps the next one from building on a stale sum.
// With cumulative set, count 0 and windows longer than the history give a total from bar 0.
inline void RollingSum(const std::vector<double>& x, const std::vector<double>& n,
                       std::vector<double>& out, bool cumulative) {
  const int64_t count = static_cast<int64_t>(x.size());
  double prevSum = 0.0;
  int64_t lastBar = -1;
  for (int64_t i = 0; i < count; ++i) {
    if (x[i] == kNull || BadCount(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    if (i + 1 < k && !cumulative) continue;
    double sum = 0.0;
    bool ok = true;
    if (k != 0 && i + 1 >= k) {
      if (k < 0) {
        sum = 0.0;
      } else if (i >= 1 && TruncToInt32(n[i - 1]) == k && i - k >= 0 && lastBar == i - 1) {
        if (x[i - k] == kNull) continue;
        // Slides the previous window by one bar: for x = 1, 2, 3 and k = 2, bar 1 scans to 3 and
        // bar 2 gives (3 - 1) + 3 = 5.
        sum = (prevSum - x[i - k]) + x[i];
      } else {
        for (int64_t j = i; j > i - k; --j) {
          if (x[j] == kNull) {
            ok = false;
            break;
          }
          sum = sum + x[j];
        }
      }
    } else if (!cumulative) {
      continue;  // the running total is SUM's alone
    } else if (i >= 1 && TruncToInt32(n[i - 1]) == 0 && lastBar == i - 1) {
      sum = prevSum + x[i];
    } else {
      // Nulls are stepped over here, while a null inside a window drops the bar. For 1, null, 3
      // with count 0, bar 1 is skipped and bar 2 rescans to 4.
      for (int64_t j = 0; j <= i; ++j) {
        if (x[j] != kNull) sum = sum + x[j];
      }
    }
    if (!ok) continue;
    out[i] = sum;
    prevSum = sum;
    lastBar = i;
  }
}

inline std::vector<double> MovingAverage(const std::vector<double>& x,
                                         const std::vector<double>& n) {
  std::vector<double> s(x.size(), kNull), out(x.size(), kNull);
  RollingSum(x, n, s, false);
  for (size_t i = 0; i < x.size(); ++i) {
    // Negative counts arrive with a sum of 0, so they are dropped before the division.
    if (n[i] == kNull || n[i] < 1.0 || BadCount(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    if (static_cast<int64_t>(i) + 1 >= k && s[i] != kNull) out[i] = s[i] / k;
  }
  return out;
}

inline std::vector<double> WindowSum(const std::vector<double>& x, const std::vector<double>& n) {
  std::vector<double> out(x.size(), kNull);
  RollingSum(x, n, out, true);
  return out;
}

inline std::vector<double> WindowProduct(const std::vector<double>& x,
                                         const std::vector<double>& n) {
  std::vector<double> out(x.size(), kNull);
  for (int64_t i = 0; i < static_cast<int64_t>(x.size()); ++i) {
    if (BadCount(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    // An empty product is 1, even where x is null on this bar.
    if (k < 0) {
      out[i] = 1.0;
      continue;
    }
    if (k > i + 1) continue;
    // Count 0 reaches back to bar 0; k = 3 on bar 4 covers bars 2 to 4.
    const int64_t last = (k == 0) ? 0 : i - k + 1;
    double p = 1.0;
    bool ok = true;
    for (int64_t j = i; j >= last; --j) {
      if (x[j] == kNull) {
        ok = false;
        break;
      }
      p = p * x[j];
    }
    if (ok) out[i] = p;
  }
  return out;
}

inline std::vector<double> WeightedAverage(const std::vector<double>& x,
                                           const std::vector<double>& n) {
  std::vector<double> out(x.size(), kNull);
  for (int64_t i = 0; i < static_cast<int64_t>(x.size()); ++i) {
    if (BadCount(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    if (k < 1 || i - k + 1 < 0) continue;
    double s = 0.0;
    bool ok = true;
    for (int64_t m = 1; m <= k; ++m) {
      const double v = x[i - k + m];
      if (v == kNull) {
        ok = false;
        break;
      }
      s = s + static_cast<double>(m) * v;
    }
    // The oldest bar weighs 1 and the newest k, so the divisor is 1 + ... + k. For 1, 1, 5 and k =
    // 3: (1 + 2 + 15) / 6 = 3.
    if (ok) out[i] = s / static_cast<double>(k * (k + 1) / 2);
  }
  return out;
}

inline std::vector<double> CenteredAverage(const std::vector<double>& x,
                                           const std::vector<double>& n) {
  const int64_t count = static_cast<int64_t>(x.size());
  std::vector<double> out(x.size(), kNull);
  for (int64_t i = 0; i < count; ++i) {
    if (n[i] == kNull) continue;
    const int64_t k = TruncToInt32(n[i]);
    // Count 0 ends the whole series: with counts 3, 0, 3, bars 1 and 2 both stay null.
    if (k == 0) break;
    if (k == INT32_MIN) continue;
    if (k == 1) {
      out[i] = x[i];
      continue;
    }
    if (k < 0) {
      if (i < count - 1) out[i] = x[i + 1];
      continue;
    }
    // The window is k - 1 bars up to i plus the next bar, cut off at bar 0. With k = 3, bar 5
    // averages bars 4 to 6, and bar 0 only bars 0 and 1.
    const int64_t first = i - k + 2 > 0 ? i - k + 2 : 0;
    double s = 0.0;
    bool ok = true;
    for (int64_t j = i; j >= first; --j) {
      if (x[j] == kNull) {
        ok = false;
        break;
      }
      // Starting from x[i] itself keeps a -0.0, which 0.0 + x[i] would turn into 0.0.
      s = (j == i) ? x[j] : s + x[j];
    }
    if (!ok) continue;
    const double c = static_cast<double>(i - first + 1);
    if (i < count - 1) {
      if (x[i + 1] == kNull) continue;
      out[i] = (s + x[i + 1]) / (c + 1);
    } else {
      // The last bar has no next one, so the mean s / c stands in for it.
      out[i] = (s + s / c) / (c + 1);
    }
  }
  return out;
}

}  // namespace oracle
