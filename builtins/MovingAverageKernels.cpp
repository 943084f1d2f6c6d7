// Moving-average and window-sum kernels. See MovingAverageKernels.h for the conventions.
//
// The window sums keep two pieces of running state beyond the incremental sum itself, both of
// which reproduce the straightforward definitions bit for bit:
//  - the index of the latest null bar, so a window known to hold a null is skipped without
//    being rescanned (the straightforward scan would stop on that null and leave the bar null);
//  - the running total of the non-null values from bar 0, which is exactly the sum the
//    straightforward definition rebuilds from bar 0 on every warm-up bar of SUM.
#include "builtins/MovingAverageKernels.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "runtime/Numbers.h"

namespace lumo::kernels {
namespace {

constexpr double kNull = DBL_MAX;
constexpr int kBadCount = INT32_MIN;

inline bool IsNull(double v) { return v == kNull; }

// Window length of a bar: false when N is null or outside the 32-bit range.
inline bool ReadCount(double v, int& k) {
  if (IsNull(v)) return false;
  k = TruncToInt32(v);
  return k != kBadCount;
}

// The window-sum walk shared by RollingSum and MovingAverage; emit(i, k, sum) receives every
// bar that gets a sum.
// Truncated window lengths bar by bar; a bar whose N repeats the previous bar's bit pattern
// reuses its truncation.
class CountReader {
 public:
  explicit CountReader(const double* n) : n_(n) {}
  int At(int64_t i) {
    const double v = n_[i];
    if (!(v == last_ && haveLast_)) {
      last_ = v;
      lastK_ = TruncToInt32(v);
      haveLast_ = true;
    }
    return lastK_;
  }

 private:
  const double* n_;
  double last_ = 0.0;
  int lastK_ = 0;
  bool haveLast_ = false;
};

// The walk's running state on entering a bar; a walk from bar 0 starts from the defaults.
struct WalkState {
  int64_t first = 0;        // the bar the walk starts at
  double prevSum = 0.0;
  int64_t lastBar = -1;
  double prefix = 0.0;      // total of the non-null values x[0..i], added from bar 0
  int64_t lastNull = -1;    // latest bar <= i whose x is null
};

template <class Emit>
void RollingSumWalk(const double* x, const double* n, int count, bool cumulative, Emit emit,
                    const WalkState& start = WalkState()) {
  double prevSum = start.prevSum;
  int64_t lastBar = start.lastBar;
  double prefix = start.prefix;
  int64_t lastNull = start.lastNull;
  CountReader counts(n);
  // trunc(N[i - 1]); the null value truncates to kBadCount too
  int prevK = start.first >= 1 && start.first <= count ? counts.At(start.first - 1) : kBadCount;
  for (int64_t i = start.first; i < count; ++i, prevK = counts.At(i - 1)) {
    const double xi = x[i];
    if (IsNull(xi)) {
      lastNull = i;
      continue;
    }
    prefix = prefix + xi;
    const int k = counts.At(i);
    if (IsNull(n[i]) || k == kBadCount) continue;
    if (i + 1 < k && !cumulative) continue;
    double sum;
    if (k != 0 && i + 1 >= k) {
      if (k < 0) {
        sum = 0.0;
      } else if (i >= 1 && prevK == k && i - k >= 0 && lastBar == i - 1) {
        const double old = x[i - k];
        if (IsNull(old)) continue;
        sum = (prevSum - old) + xi;
      } else {
        if (lastNull >= i - k + 1) continue;
        sum = 0.0;
        for (int64_t j = i; j > i - k; --j) sum = sum + x[j];
      }
    } else {
      // The running total (N truncating to 0, or a warm-up bar) belongs to SUM alone.
      if (!cumulative) continue;
      if (i >= 1 && prevK == 0 && lastBar == i - 1) {
        sum = prevSum + xi;
      } else {
        sum = prefix;
      }
    }
    emit(i, k, sum);
    prevSum = sum;
    lastBar = i;
  }
}

// SMA's recursion with M read through m(i).
template <class WeightAt>
void RecursiveAverageWalk(const double* x, const double* n, WeightAt m, int count, double* out) {
  double prev = kNull;  // Y[i - 1]
  for (int64_t i = 0; i < count; ++i) {
    const double ni = n[i];
    const double mi = m(i);
    const double xi = x[i];
    double y = kNull;
    if (!IsNull(ni) && !IsNull(mi) && !IsNull(xi)) {
      const int k = TruncToInt32(ni);
      const double kd = k;
      if (k >= 1 && kd >= mi) {
        if (i == 0 || IsNull(prev)) {
          y = xi;
        } else {
          y = (mi * xi + (kd - mi) * prev) / kd;
        }
      }
    }
    // Every bar is written: the null value before the first full window and where Y is null.
    out[i] = IsNull(y) || i + 1 < TruncToInt32(ni) ? kNull : y;
    prev = y;
  }
}

double WeightedSumOfWindow(int64_t i, int k, const double* x) {
  double sum = 0.0;
  const int64_t first = i - k + 1;
  for (int64_t m = 1; m <= k; ++m) {
    sum = sum + static_cast<double>(m) * x[first + m - 1];
  }
  return sum;
}

}  // namespace

void RollingSum(const double* x, const double* n, int count, double* out, bool cumulative) {
  RollingSumWalk(x, n, count, cumulative, [out](int64_t i, int, double sum) { out[i] = sum; });
}

namespace {

// The common case of MA: one window length k >= 1 on every bar (the same bits of N as bar 0)
// and no null value. The case is checked bar by bar inside the loop, which does what the walk
// above does on such bars without its bookkeeping: the first full window summed from its last
// bar down, then (sum - x[i - k]) + x[i] on every later bar, each emitted as sum / k. On the
// first bar that breaks the case the walk takes over at that bar, from the state it would
// have reached there itself: every bar written so far holds exactly what the walk would have
// written, and every later bar is the walk's.
void MovingAverageFused(const double* x, const double* n, int count, double* out) {
  const auto emitMean = [out, n](int64_t i, int k, double sum) {
    // k >= 1 whenever N >= 1.0 and N is a valid count; k < 0 sums never get here.
    if (n[i] >= 1.0 && k >= 1) out[i] = sum / k;
  };
  if (count < 1) return;
  const double n0 = n[0];
  int k;
  if (!ReadCount(n0, k) || k < 1 || !(n0 >= 1.0)) {
    RollingSumWalk(x, n, count, false, emitMean);
    return;
  }
  uint64_t bits0;
  std::memcpy(&bits0, &n0, sizeof bits0);
  const auto inCase = [x, n, bits0](int64_t i) {
    uint64_t b;
    std::memcpy(&b, &n[i], sizeof b);
    return b == bits0 && !IsNull(x[i]);
  };
  WalkState state;
  int64_t i = 0;
  const int64_t warmUp = k - 1 < count ? k - 1 : count;
  for (; i < warmUp; ++i) {
    if (!inCase(i)) break;
  }
  if (i == warmUp && i < count && inCase(i)) {
    double sum = 0.0;
    for (int64_t j = i; j >= 0; --j) sum = sum + x[j];
    out[i] = sum / k;
    for (++i; i < count; ++i) {
      if (!inCase(i)) break;
      sum = (sum - x[i - k]) + x[i];
      out[i] = sum / k;
    }
    state.prevSum = sum;
    state.lastBar = i - 1;
  }
  if (i >= count) return;
  // Bars 0 .. i - 1 hold no null value; the running total of the non-null values is SUM's
  // alone and not kept here.
  state.first = i;
  RollingSumWalk(x, n, count, false, emitMean, state);
}

}  // namespace

void MovingAverage(const double* x, const double* n, int count, double* out) {
  MovingAverageFused(x, n, count, out);
}

void WindowSum(const double* x, const double* n, int count, double* out) {
  RollingSum(x, n, count, out, true);
}

void WindowProduct(const double* x, const double* n, int count, double* out) {
  int64_t lastNull = -1;
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(x[i])) lastNull = i;
    int k;
    if (!ReadCount(n[i], k)) continue;
    if (k < 0) {
      out[i] = 1.0;
      continue;
    }
    const int64_t first = (k == 0) ? 0 : i - k + 1;
    if (first < 0) continue;
    if (lastNull >= first) continue;
    double product = 1.0;
    for (int64_t j = i; j >= first; --j) product = product * x[j];
    out[i] = product;
  }
}

namespace {

// One bar of EMA: the new value, or the null value for a bar that stays null and breaks the
// chain; written to out[i] either way (every bar). prev is the chain's previous bar.
inline double ExponentialStep(int64_t i, double xi, double ni, double prev, double* out) {
  double y = kNull;
  if (!IsNull(xi) && !IsNull(ni) && ni >= 1.0) {
    if (i == 0 || IsNull(prev)) {
      y = xi;
    } else {
      y = ((ni - 1) * prev + (xi + xi)) / (1 + ni);
    }
  }
  out[i] = y;
  return y;
}

// Each chain waits on its own division; in one loop the two divisions of a bar overlap.
template <bool ConstantA, bool ConstantB>
void ExponentialPairLoop(const EmaChain& a, const EmaChain& b, int count) {
  double preva = kNull, prevb = kNull;
  for (int64_t i = 0; i < count; ++i) {
    preva = ExponentialStep(i, a.x[i], a.n[ConstantA ? 0 : i], preva, a.out);
    prevb = ExponentialStep(i, b.x[i], b.n[ConstantB ? 0 : i], prevb, b.out);
  }
}

}  // namespace

void ExponentialAverage(const double* x, const double* n, int count, double* out) {
  double prev = kNull;  // out[i - 1]
  for (int64_t i = 0; i < count; ++i) prev = ExponentialStep(i, x[i], n[i], prev, out);
}

void ExponentialAverage(const EmaChain& a, int count) {
  double prev = kNull;
  for (int64_t i = 0; i < count; ++i) prev = ExponentialStep(i, a.x[i], a.n[a.constantN ? 0 : i], prev, a.out);
}

void ExponentialAveragePair(const EmaChain& a, const EmaChain& b, int count) {
  if (a.constantN) {
    if (b.constantN) {
      ExponentialPairLoop<true, true>(a, b, count);
    } else {
      ExponentialPairLoop<true, false>(a, b, count);
    }
  } else if (b.constantN) {
    ExponentialPairLoop<false, true>(a, b, count);
  } else {
    ExponentialPairLoop<false, false>(a, b, count);
  }
}

void RecursiveAverage(const double* x, const double* n, const double* m, int count, double* out) {
  RecursiveAverageWalk(x, n, [m](int64_t i) { return m[i]; }, count, out);
}

void RecursiveAverageUnitWeight(const double* x, const double* n, int count, double* out) {
  RecursiveAverageWalk(x, n, [](int64_t) { return 1.0; }, count, out);
}

void DynamicAverage(const double* x, const double* a, int count, double* out) {
  double prev = kNull;
  for (int64_t i = 0; i < count; ++i) {
    const double xi = x[i];
    const double ai = a[i];
    double y = kNull;
    if (!IsNull(xi) && !IsNull(ai)) {
      const double w = ai > 1 ? 1.0 : ai;
      if (i == 0 || IsNull(prev)) {
        y = xi;
      } else {
        y = (1 - w) * prev + xi * w;
      }
    }
    out[i] = y;  // every bar: the null value where Y is null
    prev = y;
  }
}

double WeightedWindowSum(int i, const double* x, int count, const double* n) {
  if (i < 0 || i >= count) return kNull;
  int k;
  if (!ReadCount(n[i], k) || k < 1) return kNull;
  const int64_t first = static_cast<int64_t>(i) - k + 1;
  if (first < 0) return kNull;
  for (int64_t j = first; j <= i; ++j) {
    if (IsNull(x[j])) return kNull;
  }
  return WeightedSumOfWindow(i, k, x);
}

double WeightTotal(double n) {
  int k;
  if (!ReadCount(n, k) || k < 1) return kNull;
  const int64_t k64 = k;
  return static_cast<double>(k64 * (k64 + 1) / 2);
}

void WeightedAverage(const double* x, const double* n, int count, double* out) {
  int64_t lastNull = -1;
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(x[i])) lastNull = i;
    int k;
    if (!ReadCount(n[i], k) || k < 1) continue;
    const int64_t first = i - k + 1;
    if (first < 0 || lastNull >= first) continue;
    out[i] = WeightedSumOfWindow(i, k, x) / WeightTotal(n[i]);
  }
}

void LinearRecursion(const double* x, const double* a, const double* b, int count, double* out) {
  double prev = kNull;  // Y[i - 1]
  for (int64_t i = 0; i < count; ++i) {
    const double xi = x[i];
    const double ai = a[i];
    const double bi = b[i];
    double y = kNull;
    if (!IsNull(ai) && !IsNull(bi) && !IsNull(xi)) {
      if (i == 0 || IsNull(prev)) {
        y = xi * bi;
      } else {
        y = ai * prev + xi * bi;
      }
    }
    out[i] = y;  // every bar: the null value where Y is null
    prev = y;
  }
}

void CenteredAverage(const double* x, const double* n, int count, double* out) {
  int64_t lastNull = -1;
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(x[i])) lastNull = i;
    const double ni = n[i];
    if (IsNull(ni)) continue;
    const int k = TruncToInt32(ni);
    if (k == 0) break;  // this bar and every later bar stay null
    if (k == kBadCount) continue;
    const bool last = (i == count - 1);
    if (k == 1) {
      out[i] = x[i];
      continue;
    }
    if (k < 0) {
      if (!last) out[i] = x[i + 1];
      continue;
    }
    int64_t first = i - k + 2;
    if (first < 0) first = 0;
    if (lastNull >= first) continue;
    if (!last && IsNull(x[i + 1])) continue;
    double s = x[i];
    for (int64_t j = i - 1; j >= first; --j) s = s + x[j];
    const double c = static_cast<double>(i - first + 1);
    if (!last) {
      out[i] = (s + x[i + 1]) / (c + 1);
    } else {
      out[i] = (s + s / c) / (c + 1);
    }
  }
}

}  // namespace lumo::kernels
