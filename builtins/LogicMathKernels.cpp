// Condition and per-bar maths kernels. See LogicMathKernels.h for the conventions.
//
// The window conditions do not rescan their windows. Each keeps, as it walks the bars, the
// length of the current run of qualifying bars (or the index of the latest bar that breaks
// the condition); "every bar of the window qualifies" is then "the run reaches back over the
// whole window" and "some bar is true" is "the latest true bar lies inside the window". These
// are counts and indices, so the results are exactly those of a rescan of every window.
#include "builtins/LogicMathKernels.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/Numbers.h"
#include "runtime/Random.h"

namespace lumo::kernels {
namespace {

constexpr double kNull = DBL_MAX;

inline bool IsNull(double v) { return v == kNull; }
// -DBL_EPSILON <= v <= DBL_EPSILON, written as two exclusions so that NaN counts as zero.
inline bool IsZero(double v) { return !(v > DBL_EPSILON) && !(v < -DBL_EPSILON); }
inline bool IsTrue(double v) { return !IsNull(v) && !IsZero(v); }
inline double Truth(bool v) { return v ? 1.0 : 0.0; }

// Walks the bars keeping the length of the run of consecutive bars for which good(j) holds,
// ending at the bar before the current one (before) and at the current one (through).
template <class Good, class Emit>
void RunWalk(int count, Good good, Emit emit) {
  int64_t run = 0;  // run ending at bar i - 1
  for (int64_t i = 0; i < count; ++i) {
    const int64_t before = run;
    run = good(i) ? run + 1 : 0;
    if (!emit(i, before, run)) break;
  }
}

// The window conditions: for every bar with a non-null N, decide(i, k, lastTrue, lastNotTrue)
// gets k = trunc(N[i]) and the latest bars up to i where x is true and where it is not.
template <class Decide>
void ConditionWindows(const double* x, const double* n, int count, Decide decide) {
  int64_t lastTrue = -1;
  int64_t lastNotTrue = -1;
  for (int64_t i = 0; i < count; ++i) {
    if (IsTrue(x[i])) {
      lastTrue = i;
    } else {
      lastNotTrue = i;
    }
    if (IsNull(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    decide(i, k, lastTrue, lastNotTrue);
  }
}

// In the range where TruncToInt32 is a plain truncation.
inline bool InInt32Range(double x) { return x > -2147483649.0 && x < 2147483648.0; }

}  // namespace

void Cross(const double* a, const double* b, int count, double* out) {
  if (count <= 0) return;
  out[0] = 0.0;
  for (int64_t i = 1; i < count; ++i) {
    const double a0 = a[i - 1], b0 = b[i - 1], a1 = a[i], b1 = b[i];
    const bool known = !IsNull(a0) && !IsNull(b0) && !IsNull(a1) && !IsNull(b1);
    out[i] = Truth(known && a0 < b0 && a1 > b1);
  }
}

void LongCross(const double* a, const double* b, const double* n, int count, double* out) {
  RunWalk(
      count, [&](int64_t j) { return !IsNull(a[j]) && !IsNull(b[j]) && a[j] < b[j]; },
      [&](int64_t i, int64_t before, int64_t) {
        if (IsNull(n[i])) return true;
        const int64_t k = TruncToInt32(n[i]);
        if (k < 1) return false;  // this bar and every later bar stay null
        if (i < k || IsNull(a[i]) || IsNull(b[i])) return true;
        out[i] = Truth(a[i] > b[i] && before >= k);
        return true;
      });
}

namespace {

template <class Step>
void StepRun(const double* x, const double* m, int count, double* out, Step step) {
  RunWalk(
      count,
      [&](int64_t j) { return j >= 1 && !IsNull(x[j - 1]) && !IsNull(x[j]) && step(x[j - 1], x[j]); },
      [&](int64_t i, int64_t, int64_t through) {
        if (IsNull(m[i])) return true;
        const int64_t k = TruncToInt32(m[i]);
        if (k >= 1 && i >= k) out[i] = Truth(through >= k);
        return true;
      });
}

}  // namespace

void RisingRun(const double* x, const double* m, int count, double* out) {
  StepRun(x, m, count, out, [](double prev, double cur) { return prev < cur; });
}

void FallingRun(const double* x, const double* m, int count, double* out) {
  StepRun(x, m, count, out, [](double prev, double cur) { return prev > cur; });
}

void AboveRun(const double* a, const double* b, const double* n, int count, double* out) {
  RunWalk(
      count, [&](int64_t j) { return !IsNull(a[j]) && !IsNull(b[j]) && a[j] > b[j]; },
      [&](int64_t i, int64_t, int64_t through) {
        if (IsNull(n[i])) return true;
        const int64_t k = TruncToInt32(n[i]);
        if (k >= 1 && i + 1 >= k) out[i] = Truth(through >= k);
        return true;
      });
}

void Exist(const double* x, const double* n, int count, double* out) {
  ConditionWindows(x, n, count, [out](int64_t i, int64_t k, int64_t lastTrue, int64_t) {
    if (k >= 1 && i + 1 >= k) out[i] = Truth(lastTrue > i - k);
  });
}

void Every(const double* x, const double* n, int count, double* out) {
  ConditionWindows(x, n, count, [out](int64_t i, int64_t k, int64_t, int64_t lastNotTrue) {
    if (k >= 1 && i + 1 >= k) out[i] = Truth(lastNotTrue <= i - k);
  });
}

void Any(const double* x, const double* n, int count, double* out) {
  ConditionWindows(x, n, count, [out](int64_t i, int64_t k, int64_t lastTrue, int64_t) {
    if (k == 0) {
      out[i] = Truth(lastTrue == i);
    } else if (k < 0) {
      out[i] = 0.0;
    } else if (k <= i + 1) {
      out[i] = Truth(lastTrue > i - k);
    }
  });
}

void All(const double* x, const double* n, int count, double* out) {
  ConditionWindows(x, n, count, [out](int64_t i, int64_t k, int64_t lastTrue, int64_t lastNotTrue) {
    if (k < 1) {
      out[i] = Truth(lastTrue == i);
    } else if (k <= i + 1) {
      out[i] = Truth(lastNotTrue <= i - k);
    }
  });
}

void Last(const double* x, const double* a, const double* b, int count, double* out) {
  if (count <= 0) return;
  // lastNotTrue[p]: the latest bar <= p whose x is not true, or -1.
  std::vector<int32_t> lastNotTrue(static_cast<size_t>(count));
  int32_t latest = -1;
  for (int32_t p = 0; p < count; ++p) {
    if (!IsTrue(x[p])) latest = p;
    lastNotTrue[static_cast<size_t>(p)] = latest;
  }
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(a[i]) || IsNull(b[i])) continue;
    const int64_t from = TruncToInt32(a[i]);  // bars ago, the oldest
    const int64_t to = TruncToInt32(b[i]);    // bars ago, the latest
    if (from < 1 || to < 0 || from <= to || i - from < 0) continue;
    // Bars i - from .. i - to all lie inside 0 .. i here.
    out[i] = Truth(lastNotTrue[static_cast<size_t>(i - to)] < i - from);
  }
}

int FirstZeroBar(const double* x, int count) {
  for (int i = 0; i < count; ++i) {
    if (!IsNull(x[i]) && IsZero(x[i])) return i;
  }
  return -1;
}

void Select(const double* cond, const double* a, const double* b, int count, double* out) {
  for (int64_t i = 0; i < count; ++i) out[i] = IsTrue(cond[i]) ? a[i] : b[i];
}

void StrictlyBetween(const double* x, const double* a, const double* b, int count, double* out) {
  for (int64_t i = 0; i < count; ++i) {
    const double v = x[i], lo = a[i], hi = b[i];
    if (IsNull(v) || IsNull(lo) || IsNull(hi)) continue;
    out[i] = Truth((lo < v && v < hi) || (hi < v && v < lo));
  }
}

// Per bar: the one non-null value of a and b, or pick(a, b) where both are non-null.
template <typename Pick>
void PickNonNull(const double* a, const double* b, int count, double* out, Pick pick) {
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(a[i])) {
      out[i] = b[i];
    } else if (IsNull(b[i])) {
      out[i] = a[i];
    } else {
      out[i] = pick(a[i], b[i]);
    }
  }
}

void Larger(const double* a, const double* b, int count, double* out) {
  PickNonNull(a, b, count, out, [](double x, double y) { return x > y ? x : y; });
}

void Smaller(const double* a, const double* b, int count, double* out) {
  PickNonNull(a, b, count, out, [](double x, double y) { return y <= x ? y : x; });
}

double IntegerPart(double x) {
  if (InInt32Range(x)) return static_cast<double>(TruncToInt32(x));
  return std::trunc(x);  // NaN stays NaN, an infinity stays itself
}

double FractionalPart(double x) {
  if (InInt32Range(x)) return x - static_cast<double>(TruncToInt32(x));
  // modf keeps the fraction of large values, gives 0 (with the sign of x) for an infinity and
  // NaN for NaN.
  double whole;
  return std::modf(x, &whole);
}

double RoundHalfAway(double x) {
  const double scaled = std::fabs(x) * 10 + 5;
  if (InInt32Range(scaled)) {
    int r = TruncToInt32(scaled);
    r /= 10;
    return static_cast<double>(x < 0 ? -r : r);
  }
  // Too large for the integer form: the nearest integer, halves away from zero.
  return std::round(x);
}

double SignOf(double x) {
  if (IsZero(x)) return 0.0;
  return x > 0 ? 1.0 : -1.0;
}

double SignBeyondBand(double x) {
  if (x > 1e-6) return 1.0;
  if (x < -1e-6) return -1.0;
  return 0.0;
}

void RandomIntegers(const double* n, int count, double* out) {
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int k = TruncToInt32(n[i]);
    if (k == 1) {
      out[i] = 1.0;
    } else if (k > 1) {
      out[i] = static_cast<double>(NextRandom() % k + 1);
    }
  }
}

}  // namespace lumo::kernels
