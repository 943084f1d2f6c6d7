// Windowed statistics kernels. See StatisticsKernels.h for the conventions.
//
// The deviation sums depend on the mean of their own window, so each window is summed anew
// (bar i first); no running total stands in for them. Scratch series are plain vectors that
// live for one call; BETAUP/BETADOWN reuse theirs from bar to bar.
#include "builtins/StatisticsKernels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "builtins/MovingAverageKernels.h"
#include "builtins/Operators.h"
#include "runtime/Numbers.h"

namespace lumo::kernels {
namespace {

constexpr double kNull = DBL_MAX;

inline bool IsNull(double v) { return v == kNull; }
// -DBL_EPSILON <= v <= DBL_EPSILON, written as two exclusions so that NaN counts as zero.
inline bool IsZero(double v) { return !(v > DBL_EPSILON) && !(v < -DBL_EPSILON); }

using Buffer = std::vector<double>;

// The buffer as a null-filled series of count bars (its storage is reused); a negative count
// is an empty series.
double* NullSeries(Buffer& b, int count) {
  b.assign(static_cast<size_t>(count > 0 ? count : 0), kNull);
  return b.data();
}

// The scratch series of one statistic; kept across calls by BETAUP/BETADOWN.
struct Scratch {
  Buffer meanX, meanY, meanDev, cov, var;
};

// The window of bar i for the deviation sums: k >= 1 and complete, N >= 1.0 (the condition
// under which MA gives the window mean).
inline bool DeviationWindow(double ni, int64_t i, int64_t& k) {
  if (IsNull(ni) || !(ni >= 1.0)) return false;
  k = TruncToInt32(ni);
  return k >= 1 && i + 1 >= k;
}

template <bool Absolute>
inline double DeviationTerm(double d) {
  if constexpr (Absolute) {
    return std::fabs(d);
  } else {
    return d * d;
  }
}

// The sums of |x[j] - M[i]| (Absolute) or (x[j] - M[i])^2 over each window, M = MA(x, N),
// added from bar i down; emit(i, k, sum) gets every bar whose window holds no null. The
// latest null bar is tracked, so a window is known to be free of nulls before it is summed.
// Runs of bars with one window length are summed four at a time, side by side: each sum is
// still its own chain of additions from its bar down, so the bits are those of one at a time.
template <bool Absolute, class Emit>
void DeviationWalk(const double* x, const double* n, int count, Buffer& meanBuf, Emit emit) {
  double* m = NullSeries(meanBuf, count);
  MovingAverage(x, n, count, m);
  constexpr int64_t kSide = 4;
  int64_t lastNull = -1;
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(x[i])) lastNull = i;
    int64_t k;
    if (!DeviationWindow(n[i], i, k)) continue;
    const double mi = m[i];
    if (IsNull(mi) || lastNull > i - k) continue;
    bool side = i + kSide <= count;
    for (int64_t b = 1; side && b < kSide; ++b) {
      side = n[i + b] == n[i] && !IsNull(x[i + b]) && !IsNull(m[i + b]);
    }
    if (side) {
      const double m0 = mi, m1 = m[i + 1], m2 = m[i + 2], m3 = m[i + 3];
      double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
      for (int64_t t = 0; t < k; ++t) {
        const double* w = x + i - t;
        s0 = s0 + DeviationTerm<Absolute>(w[0] - m0);
        s1 = s1 + DeviationTerm<Absolute>(w[1] - m1);
        s2 = s2 + DeviationTerm<Absolute>(w[2] - m2);
        s3 = s3 + DeviationTerm<Absolute>(w[3] - m3);
      }
      emit(i, k, s0);
      emit(i + 1, k, s1);
      emit(i + 2, k, s2);
      emit(i + 3, k, s3);
      i += kSide - 1;  // none of those bars is null
      continue;
    }
    double sum = 0.0;
    for (int64_t j = i; j > i - k; --j) sum = sum + DeviationTerm<Absolute>(x[j] - mi);
    emit(i, k, sum);
  }
}

void PopulationVarianceWith(const double* x, const double* n, int count, double* out,
                            Buffer& meanBuf) {
  DeviationWalk<false>(x, n, count, meanBuf, [out, n](int64_t i, int64_t, double s) {
    out[i] = IsNull(s) ? s : s / n[i];  // trunc(N) >= 1 here
  });
}

void CovarianceWith(const double* x, const double* y, const double* n, int count, double* out,
                    Scratch& s) {
  double* mx = NullSeries(s.meanX, count);
  double* my = NullSeries(s.meanY, count);
  MovingAverage(x, n, count, mx);
  MovingAverage(y, n, count, my);
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    if (k < 1 || i + 1 < k) continue;
    const double mxi = mx[i], myi = my[i];
    double sum = 0.0;
    for (int64_t j = i; j > i - k; --j) {
      if (IsNull(x[j]) || IsNull(y[j]) || IsNull(mxi) || IsNull(myi)) {
        sum = 0.0;
        break;
      }
      sum = sum + (x[j] - mxi) * (y[j] - myi);
    }
    out[i] = sum / static_cast<double>(k);
  }
}

void RegressionBetaWith(const double* x, const double* y, const double* n, int count, double* out,
                        Scratch& s) {
  double* cov = NullSeries(s.cov, count);
  double* var = NullSeries(s.var, count);
  CovarianceWith(x, y, n, count, cov, s);
  PopulationVarianceWith(y, n, count, var, s.meanDev);
  for (int64_t i = 0; i < count; ++i) {
    const bool wide = !IsNull(n[i]) && TruncToInt32(n[i]) >= 2;
    const bool formed = wide && !IsNull(cov[i]) && !IsNull(var[i]) && !IsZero(var[i]);
    out[i] = formed ? cov[i] / var[i] : 0.0;
  }
}

// a / b for one bar's return; null for a null price or a zero previous price.
inline double Ratio(double a, double b) {
  if (IsNull(a) || IsNull(b) || IsZero(b)) return kNull;
  return a / b;
}

}  // namespace

void MeanAbsoluteDeviation(const double* x, const double* n, int count, double* out) {
  Buffer mean;
  DeviationWalk<true>(x, n, count, mean, [out](int64_t i, int64_t k, double s) {
    out[i] = s / static_cast<double>(k);
  });
}

void SquaredDeviations(const double* x, const double* n, int count, double* out) {
  Buffer mean;
  DeviationWalk<false>(x, n, count, mean, [out](int64_t i, int64_t, double s) { out[i] = s; });
}

namespace {

inline double SampleVarianceOf(double s, int64_t k, double ni) {
  if (IsNull(s) || k <= 1) return s;
  return s / (ni - 1.0);
}

}  // namespace

void SampleVariance(const double* x, const double* n, int count, double* out) {
  Buffer mean;
  DeviationWalk<false>(x, n, count, mean, [out, n](int64_t i, int64_t k, double s) {
    out[i] = SampleVarianceOf(s, k, n[i]);
  });
}

void PopulationVariance(const double* x, const double* n, int count, double* out) {
  Buffer mean;
  PopulationVarianceWith(x, n, count, out, mean);
}

void SampleDeviation(const double* x, const double* n, int count, double* out) {
  Buffer mean;
  DeviationWalk<false>(x, n, count, mean, [out, n](int64_t i, int64_t k, double s) {
    const double v = SampleVarianceOf(s, k, n[i]);
    out[i] = IsNull(v) ? v : std::sqrt(v);
  });
}

void PopulationDeviation(const double* x, const double* n, int count, double* out) {
  Buffer mean;
  DeviationWalk<false>(x, n, count, mean, [out, n](int64_t i, int64_t, double s) {
    if (IsNull(s)) {
      out[i] = s;
      return;
    }
    const double v = s / n[i];
    out[i] = IsNull(v) ? v : std::sqrt(v);
  });
}

void LinearForecast(const double* x, const double* n, int count, double* out) {
  Buffer wBuf, mBuf;
  double* w = NullSeries(wBuf, count);
  double* m = NullSeries(mBuf, count);
  WeightedAverage(x, n, count, w);
  MovingAverage(x, n, count, m);
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(w[i]) || IsNull(m[i])) continue;
    out[i] = w[i] * 3 - (m[i] + m[i]);
  }
}

void RegressionSlope(const double* x, const double* n, int count, double* out) {
  if (count <= 0) return;
  Buffer tBuf, txBuf, ttBuf;
  double* t = NullSeries(tBuf, count);
  double* tx = NullSeries(txBuf, count);
  double* tt = NullSeries(ttBuf, count);
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(x[i])) continue;
    t[i] = static_cast<double>(i);
    tx[i] = static_cast<double>(i) * x[i];
    tt[i] = static_cast<double>(i * i);
  }
  Buffer syBuf, stBuf, styBuf, sttBuf;
  double* sy = NullSeries(syBuf, count);
  double* st = NullSeries(stBuf, count);
  double* sty = NullSeries(styBuf, count);
  double* stt = NullSeries(sttBuf, count);
  WindowSum(x, n, count, sy);
  WindowSum(t, n, count, st);
  WindowSum(tx, n, count, sty);
  WindowSum(tt, n, count, stt);
  for (int64_t i = 0; i < count; ++i) {
    const double ni = n[i];
    if (IsNull(ni)) continue;
    const int64_t k = TruncToInt32(ni);
    if (k < 2 || i + 1 < k || IsNull(x[i])) continue;
    if (IsNull(sy[i]) || IsNull(st[i]) || IsNull(sty[i]) || IsNull(stt[i])) continue;
    out[i] = (sty[i] * ni - sy[i] * st[i]) / (ni * stt[i] - st[i] * st[i]);
  }
}

void Covariance(const double* x, const double* y, const double* n, int count, double* out) {
  Scratch s;
  CovarianceWith(x, y, n, count, out, s);
}

void Correlation(const double* x, const double* y, const double* n, int count, double* out) {
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    if (k < 1 || i + 1 < k) continue;
    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0, syy = 0.0;
    bool complete = true;
    for (int64_t j = i; j > i - k; --j) {
      const double xj = x[j], yj = y[j];
      if (IsNull(xj) || IsNull(yj)) {
        complete = false;
        break;
      }
      sx = sx + xj;
      sy = sy + yj;
      sxy = sxy + xj * yj;
      sxx = sxx + xj * xj;
      syy = syy + yj * yj;
    }
    if (!complete) continue;
    const double kd = static_cast<double>(k);
    const double product = (syy - sy * sy / kd) * (sxx - sx * sx / kd);
    // Rounding on a near-constant window can push one factor just below zero: no deviation.
    if (product < 0) continue;
    const double d = std::sqrt(product);
    if (IsZero(d)) continue;
    out[i] = (sxy - sy * sx / kd) / d;
  }
}

void RegressionBeta(const double* x, const double* y, const double* n, int count, double* out) {
  Scratch s;
  RegressionBetaWith(x, y, n, count, out, s);
}

void ReturnBeta(const double* close, const double* index, const double* n, int count,
                double* out) {
  if (count <= 0) return;
  Buffer rBuf, qBuf;
  double* r = NullSeries(rBuf, count);
  double* q = NullSeries(qBuf, count);
  for (int64_t i = 1; i < count; ++i) {
    r[i] = Ratio(close[i], close[i - 1]);
    q[i] = Ratio(index[i], index[i - 1]);
  }
  Scratch s;
  double* cov = NullSeries(s.cov, count);
  double* var = NullSeries(s.var, count);
  CovarianceWith(r, q, n, count, cov, s);
  PopulationVarianceWith(q, n, count, var, s.meanDev);
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(cov[i]) || IsNull(var[i]) || IsZero(var[i])) continue;
    out[i] = cov[i] / var[i];
  }
}

void SplitBeta(const double* close, const double* index, const double* n, int count, bool rising,
               double* out) {
  if (count <= 0) return;
  // The rounding below works in place on these copies, and later bars see the rounded values.
  Buffer c(close, close + count), m(index, index + count);
  Buffer r, q, kSeries, beta;
  Scratch scratch;
  for (int64_t i = 1; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t width = TruncToInt32(n[i]);
    if (i + 1 < width) continue;
    const int64_t start = std::max<int64_t>(i - width + 1, 1);
    r.clear();
    q.clear();
    for (int64_t j = start; j <= i; ++j) {
      const bool take = rising ? (m[j - 1] < m[j]) : (m[j - 1] >= m[j]);
      if (!take) continue;
      // A null close or index bar on either side gives no return (and is left unrounded).
      if (IsNull(c[j]) || IsNull(c[j - 1]) || IsNull(m[j]) || IsNull(m[j - 1])) continue;
      RoundToDecimals(&c[j], 2);
      RoundToDecimals(&c[j - 1], 2);
      RoundToDecimals(&m[j], 2);
      RoundToDecimals(&m[j - 1], 2);
      // Nor does a previous close (or index close) that is zero once rounded.
      if (IsZero(c[j - 1]) || IsZero(m[j - 1])) continue;
      r.push_back(c[j] / c[j - 1]);
      q.push_back(m[j] / m[j - 1]);
    }
    const int k = static_cast<int>(r.size());
    if (k == 0) {
      out[i] = 0.0;
      continue;
    }
    kSeries.assign(static_cast<size_t>(k), static_cast<double>(k));
    double* b = NullSeries(beta, k);
    RegressionBetaWith(r.data(), q.data(), kSeries.data(), k, b, scratch);
    out[i] = b[k - 1];
  }
}

}  // namespace lumo::kernels
