// Straightforward forms of the statistics, one bar at a time in the words of their rules: the
// scratch series come from the plain moving-average oracle (MA, WMA, SUM), every window is
// rescanned from bar i down. Kept as the oracle of the statistics kernels.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "builtins/Operators.h"
#include "runtime/Numbers.h"
#include "tests/builtins/MovingAverageOracle.h"

namespace statoracle {

using Series = std::vector<double>;
constexpr double kNull = DBL_MAX;

// Null is the exact value DBL_MAX, so NaN is not null and passes this test.
inline bool IsNull(double v) { return v == kNull; }
// NaN counts as zero here, so one test before a division turns away both a zero and a NaN divisor.
inline bool IsZero(double v) { return (v >= -DBL_EPSILON && v <= DBL_EPSILON) || v != v; }
// Widened to 64 bits so that index arithmetic such as i - k + 1 cannot overflow when k is at an
// edge of the 32-bit range.
inline int64_t Trunc(double v) { return TruncToInt32(v); }
inline int64_t Size(const Series& s) { return static_cast<int64_t>(s.size()); }

// AVEDEV (absolute) before its division, or DEVSQ.
inline Series DeviationSums(const Series& x, const Series& n, bool absolute) {
  const Series m = oracle::MovingAverage(x, n);
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < Size(x); ++i) {
    // Written as a negated comparison so that a NaN length is turned away along with zero and
    // negative ones.
    if (IsNull(n[i]) || !(n[i] >= 1.0)) continue;
    const int64_t k = Trunc(n[i]);
    if (i + 1 < k || IsNull(m[i])) continue;
    double sum = 0.0;
    bool ok = true;
    // Newest bar first: floating-point sums depend on their order, and the results are compared
    // bit for bit.
    for (int64_t j = i; j >= i - k + 1; --j) {
      if (IsNull(x[j])) {
        ok = false;
        break;
      }
      const double d = x[j] - m[i];
      sum = sum + (absolute ? std::fabs(d) : d * d);
    }
    if (ok) out[i] = sum;
  }
  return out;
}

inline Series AveDev(const Series& x, const Series& n) {
  Series out = DeviationSums(x, n, true);
  for (int64_t i = 0; i < Size(x); ++i) {
    // Divides by the whole bar count, while Var and VarP use n as given: for n = 2.5 the divisors
    // are 2 here, 1.5 in Var and 2.5 in VarP.
    if (!IsNull(out[i])) out[i] = out[i] / static_cast<double>(Trunc(n[i]));
  }
  return out;
}

inline Series DevSq(const Series& x, const Series& n) { return DeviationSums(x, n, false); }

inline Series Var(const Series& x, const Series& n) {
  Series out = DevSq(x, n);
  for (int64_t i = 0; i < Size(x); ++i) {
    // A one-bar window keeps its undivided sum, since n = 1 would divide by zero.
    if (!IsNull(out[i]) && Trunc(n[i]) > 1) out[i] = out[i] / (n[i] - 1.0);
  }
  return out;
}

inline Series VarP(const Series& x, const Series& n) {
  Series out = DevSq(x, n);
  for (int64_t i = 0; i < Size(x); ++i) {
    if (!IsNull(out[i]) && Trunc(n[i]) > 0) out[i] = out[i] / n[i];
  }
  return out;
}

inline Series Root(Series s) {
  for (double& v : s) {
    // The root of DBL_MAX is an ordinary number, so a null that went through sqrt would no longer
    // be recognised as null.
    if (!IsNull(v)) v = std::sqrt(v);
  }
  return s;
}

inline Series Std(const Series& x, const Series& n) { return Root(Var(x, n)); }
inline Series StdP(const Series& x, const Series& n) { return Root(VarP(x, n)); }

// Three times the weighted mean less twice the plain mean is the end point of the least-squares
// line. For 1, 2, 4: 3 * 17/6 - 2 * 7/3 = 3.83, which is the mean 2.33 plus one step of slope 1.5.
inline Series Forcast(const Series& x, const Series& n) {
  const Series w = oracle::WeightedAverage(x, n);
  const Series m = oracle::MovingAverage(x, n);
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < Size(x); ++i) {
    if (!IsNull(w[i]) && !IsNull(m[i])) out[i] = w[i] * 3 - (m[i] + m[i]);
  }
  return out;
}

// Least-squares slope against the bar index. For 1, 2, 4 on bars 0 to 2 the sums are sy = 7, st =
// 3, sty = 10, stt = 5, giving (30 - 21) / (15 - 9) = 1.5.
inline Series Slope(const Series& x, const Series& n) {
  Series t(x.size(), kNull), tx(x.size(), kNull), tt(x.size(), kNull);
  for (int64_t i = 0; i < Size(x); ++i) {
    // A null price leaves a gap in all three scratch series, so the index sums do not count a bar
    // that the price sum lacks.
    if (IsNull(x[i])) continue;
    t[i] = static_cast<double>(i);
    tx[i] = static_cast<double>(i) * x[i];
    tt[i] = static_cast<double>(i * i);
  }
  const Series sy = oracle::WindowSum(x, n), st = oracle::WindowSum(t, n);
  const Series sty = oracle::WindowSum(tx, n), stt = oracle::WindowSum(tt, n);
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < Size(x); ++i) {
    if (IsNull(n[i])) continue;
    const int64_t k = Trunc(n[i]);
    // One point has no slope: with n = 1 the denominator below is i * i - i * i = 0.
    if (k < 2 || i + 1 < k || IsNull(x[i])) continue;
    if (IsNull(sy[i]) || IsNull(st[i]) || IsNull(sty[i]) || IsNull(stt[i])) continue;
    const double nn = n[i];
    out[i] = (sty[i] * nn - sy[i] * st[i]) / (nn * stt[i] - st[i] * st[i]);
  }
  return out;
}

inline Series Covar(const Series& x, const Series& y, const Series& n) {
  const Series mx = oracle::MovingAverage(x, n), my = oracle::MovingAverage(y, n);
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < Size(x); ++i) {
    if (IsNull(n[i])) continue;
    const int64_t k = Trunc(n[i]);
    if (k < 1 || i + 1 < k) continue;
    bool holdsNull = false;
    for (int64_t j = i; j >= i - k + 1; --j) holdsNull = holdsNull || IsNull(x[j]) || IsNull(y[j]);
    double s = 0.0;
    // A null in either series gives covariance 0, not null, unlike the deviation sums.
    if (!holdsNull) {
      for (int64_t j = i; j >= i - k + 1; --j) s = s + (x[j] - mx[i]) * (y[j] - my[i]);
    }
    out[i] = s / static_cast<double>(k);
  }
  return out;
}

// RELATE; a negative product under the square root gives null.
inline Series Relate(const Series& x, const Series& y, const Series& n) {
  Series out(x.size(), kNull);
  for (int64_t i = 0; i < Size(x); ++i) {
    const int64_t k = IsNull(n[i]) ? 0 : Trunc(n[i]);
    if (k < 1 || i + 1 < k) continue;
    double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
    bool ok = true;
    for (int64_t j = i; j >= i - k + 1; --j) {
      if (IsNull(x[j]) || IsNull(y[j])) {
        ok = false;
        break;
      }
      sx = sx + x[j];
      sy = sy + y[j];
      sxy = sxy + x[j] * y[j];
      sxx = sxx + x[j] * x[j];
      syy = syy + y[j] * y[j];
    }
    if (!ok) continue;
    const double kd = static_cast<double>(k);
    // For x = 1, 2, 3 and y = 2, 4, 6 this is (56 - 48) * (14 - 12) = 16, so d = 4 and the result
    // is (28 - 24) / 4 = 1.
    const double product = (syy - sy * sy / kd) * (sxx - sx * sx / kd);
    if (product < 0) continue;
    const double d = std::sqrt(product);
    // Also catches a NaN product, which passes the sign test above.
    if (IsZero(d)) continue;
    out[i] = (sxy - sy * sx / kd) / d;
  }
  return out;
}

inline Series Beta2(const Series& x, const Series& y, const Series& n) {
  const Series cov = Covar(x, y, n), var = VarP(y, n);
  // Bars without a usable beta hold 0 here, whereas Beta leaves them null.
  Series out(x.size(), 0.0);
  for (int64_t i = 0; i < Size(x); ++i) {
    const bool wide = !IsNull(n[i]) && Trunc(n[i]) >= 2;
    if (wide && !IsNull(cov[i]) && !IsNull(var[i]) && !IsZero(var[i])) out[i] = cov[i] / var[i];
  }
  return out;
}

// BETA; a null price or a zero previous price gives a null return.
inline Series Beta(const Series& c, const Series& m, const Series& n) {
  Series r(c.size(), kNull), q(c.size(), kNull);
  // Bar 0 has no previous bar, so its ratios stay null and, with a window of 3, bar 3 is the first
  // that can get a value. The ratios are not reduced by 1, as a constant shift changes neither
  // covariance nor variance.
  for (int64_t i = 1; i < Size(c); ++i) {
    if (!IsNull(c[i]) && !IsNull(c[i - 1]) && !IsZero(c[i - 1])) r[i] = c[i] / c[i - 1];
    if (!IsNull(m[i]) && !IsNull(m[i - 1]) && !IsZero(m[i - 1])) q[i] = m[i] / m[i - 1];
  }
  const Series cov = Covar(r, q, n), var = VarP(q, n);
  Series out(c.size(), kNull);
  for (int64_t i = 0; i < Size(c); ++i) {
    // A null index ratio in the window makes the variance null and so the result. A null only in r
    // gives covariance 0, hence beta 0 where the variance is usable.
    if (!IsNull(cov[i]) && !IsNull(var[i]) && !IsZero(var[i])) out[i] = cov[i] / var[i];
  }
  return out;
}

// BETAUP (rising) / BETADOWN: the rounding works in place on copies that later bars see; a
// null close or index bar, or a previous close that rounds to zero, gives no return.
inline Series SplitBeta(const Series& close, const Series& index, const Series& n, bool rising) {
  Series c = close, m = index, out(close.size(), kNull);
  for (int64_t i = 0; i < Size(c); ++i) {
    if (IsNull(n[i])) continue;
    const int64_t w = Trunc(n[i]);
    if (i == 0 || i + 1 < w) continue;
    // Pair j reads bar j - 1, hence the floor of 1. For i = 4 and w = 3 the pairs end on bars 2, 3
    // and 4, reaching back to bar 1. A zero or negative w starts past i, collects nothing and
    // gives 0.
    const int64_t start = std::max<int64_t>(i - w + 1, 1);
    Series r, q;
    for (int64_t j = start; j <= i; ++j) {
      // Equal index values count as falling, and NaN fits neither side. The test must come before
      // this pair's rounding, and pairs must run oldest first: once 10.004 has become 10.00, a
      // following 10.001 counts as a rise.
      if (!(rising ? m[j - 1] < m[j] : m[j - 1] >= m[j])) continue;
      if (IsNull(c[j]) || IsNull(c[j - 1]) || IsNull(m[j]) || IsNull(m[j - 1])) continue;
      RoundToDecimals(&c[j], 2);
      RoundToDecimals(&c[j - 1], 2);
      RoundToDecimals(&m[j], 2);
      RoundToDecimals(&m[j - 1], 2);
      if (IsZero(c[j - 1]) || IsZero(m[j - 1])) continue;  // no return over a zero close
      r.push_back(c[j] / c[j - 1]);
      q.push_back(m[j] / m[j - 1]);
    }
    if (r.empty()) {
      out[i] = 0.0;
      continue;
    }
    // The window spans the whole list, so the last bar of Beta2 covers every collected pair. A
    // single pair gives 0, as Beta2 needs a length of at least 2.
    const Series kk(r.size(), static_cast<double>(r.size()));
    out[i] = Beta2(r, q, kk).back();
  }
  return out;
}

}  // namespace statoracle
