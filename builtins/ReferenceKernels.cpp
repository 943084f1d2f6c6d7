// Reference, bar-counting and window-extreme kernels. See ReferenceKernels.h for the conventions.
//
// The window extremes keep a monotonic queue of the bars that can still be the extreme of a
// window ending at the current bar; the queue is a ring at most twice the longest window asked
// for. With one N on every bar (the usual case) a tight walk moves the window by one bar per
// bar, O(1) per bar on average. With N changing bar by bar the queue keeps its front and each
// window's extreme is searched in it from the previous one's, O(log d) for a window start that
// moves by d bars. The extreme since bar 0 (N = 0) is a running value of its own.
//
// The bar counters run in one pass (BARSNEXT and BARSSINCEN's first-true table from the last
// bar backwards), COUNT takes differences of prefix counts, and TOPRANGE / LOWRANGE keep a stack
// of the earlier bars that can still stop a walk back. SUMBAR keeps its scan, whose total is
// added from the current bar backwards (no running total gives those bits), but skips it on a
// bar whose target lies above every total the scan could form.
#include "builtins/ReferenceKernels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/Numbers.h"

namespace lumo::kernels {
namespace {

constexpr double kNull = DBL_MAX;

inline bool IsNull(double v) { return v == kNull; }

// A true bar of a condition: non-null and not zero (NaN counts as zero). Evaluated without
// short cuts, so a condition that flips at random costs no mispredicted branch.
inline bool IsTrue(double v) {
  return static_cast<bool>((v != kNull) & ((v > DBL_EPSILON) | (v < -DBL_EPSILON)));
}

// Truncated counts bar by bar; a bar whose N equals the previous bar's reuses its truncation
// (equal doubles truncate alike; NaN never equals and is truncated afresh).
class CountReader {
 public:
  int64_t At(double v) {
    if (!(have_ && v == last_)) {
      last_ = v;
      k_ = TruncToInt32(v);
      have_ = true;
    }
    return k_;
  }

 private:
  double last_ = 0.0;
  int64_t k_ = 0;
  bool have_ = false;
};

// A value that can be a window extreme: neither null nor NaN.
inline bool IsCandidate(double v) { return v != kNull && v == v; }

// Highest: a > b; lowest: a < b. Only a strictly better value replaces the one held.
template <bool kHighest>
inline bool Better(double a, double b) {
  return kHighest ? a > b : a < b;
}

// The longest window N > 0 asks for on any bar, at most count; 0 when no bar has N > 0.
int64_t LongestWindow(const double* n, int count) {
  CountReader counts;
  int64_t longest = 0;
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    longest = std::max(longest, counts.At(n[i]));
  }
  return std::min<int64_t>(longest, count);
}

// The smallest power of two above `span`.
int64_t RingSize(int64_t span) {
  int64_t size = 1;
  while (size <= span) size <<= 1;
  return size;
}

// The window extremes for one count on every bar (N a constant, the usual case): the window
// moves on by exactly one bar per bar, so at most one bar leaves the queue's front.
template <bool kHighest, class Emit>
void FixedWindowWalk(const double* x, int64_t k, int count, Emit emit) {
  if (k < 0) return;
  if (k == 0) {
    int64_t at = -1;
    double best = 0.0;
    for (int64_t i = 0; i < count; ++i) {
      const double xi = x[i];
      if (IsCandidate(xi) && (at < 0 || Better<kHighest>(xi, best))) {
        at = i;
        best = xi;
      }
      if (at >= 0) emit(i, at);
    }
    return;
  }
  const int64_t ring = RingSize(std::min<int64_t>(k, count));
  const int64_t mask = ring - 1;
  std::unique_ptr<int32_t[]> bars(new int32_t[static_cast<size_t>(ring)]);
  std::unique_ptr<double[]> values(new double[static_cast<size_t>(ring)]);
  int64_t head = 0, tail = 0;
  for (int64_t i = 0; i < count; ++i) {
    const double xi = x[i];
    if (IsCandidate(xi)) {
      while (tail > head && !Better<kHighest>(values[(tail - 1) & mask], xi)) --tail;
      bars[tail & mask] = static_cast<int32_t>(i);
      values[tail & mask] = xi;
      ++tail;
    }
    if (head < tail && bars[head & mask] <= i - k) ++head;
    if (head < tail) emit(i, bars[head & mask]);
  }
}

// True when every bar's N is the same number; `value` receives it.
bool SameOnEveryBar(const double* n, int count, double& value) {
  value = n[0];
  for (int64_t i = 1; i < count; ++i) {
    if (!(n[i] == value)) return false;
  }
  return true;
}

// Calls emit(i, j) for every bar i that has a window extreme, j being the bar that holds it
// under the tie rules of ReferenceKernels.h.
//
// With N changing bar by bar the queue is never trimmed at its front: it holds every bar of
// the history that no later bar (up to i) matches or beats, in ascending bar order with
// strictly worse values towards the back. The extreme of the window start .. i is then the
// first queue bar at or after start: every bar of the window before it was matched or beaten by
// a later bar of the window, and no later bar matches it (a matching later bar would have
// removed it), which is the most recent bar holding the extreme. That bar is found by a
// galloping search from the previous bar's answer, so a window whose start moves by d bars
// costs O(log d), however the windows grow and shrink.
//
// The queue is a ring larger than the longest window: no window of a later bar starts before
// i - longest + 1, so when the ring is full its front bar is out of every later window's reach
// and is dropped.
template <bool kHighest, class Emit>
void ExtremeWalk(const double* x, const double* n, int count, Emit emit) {
  if (count <= 0) return;
  double same;
  if (SameOnEveryBar(n, count, same)) {
    if (!IsNull(same)) FixedWindowWalk<kHighest>(x, TruncToInt32(same), count, emit);
    return;
  }
  const int64_t longest = LongestWindow(n, count);
  const int64_t ring = longest > 0 ? RingSize(longest) : 1;
  const int64_t mask = ring - 1;
  // Bar indices, ascending from front to back, and their values, strictly worse from front to
  // back; positions head .. tail - 1 taken modulo the ring.
  std::unique_ptr<int32_t[]> bars(new int32_t[static_cast<size_t>(ring)]);
  std::unique_ptr<double[]> values(new double[static_cast<size_t>(ring)]);
  int64_t head = 0, tail = 0;
  int64_t hint = 0;        // queue position of the previous window's extreme
  CountReader counts;
  int64_t sinceZero = -1;  // earliest bar holding the extreme of bars 0 .. i
  double sinceZeroValue = 0.0;
  auto push = [&](int64_t j, double v) {
    while (tail > head && !Better<kHighest>(values[(tail - 1) & mask], v)) --tail;
    if (tail - head == ring) ++head;
    bars[tail & mask] = static_cast<int32_t>(j);
    values[tail & mask] = v;
    ++tail;
  };
  auto barAt = [&](int64_t p) { return static_cast<int64_t>(bars[p & mask]); };
  // The first queue position in head .. tail - 1 whose bar is at or after `start`; tail when
  // there is none. Positions are ascending in bar order.
  auto firstFrom = [&](int64_t start) {
    int64_t at = std::clamp(hint, head, tail);
    int64_t lo, hi;  // the answer lies in lo .. hi, and hi is a position at or after start
    if (at < tail && barAt(at) < start) {
      int64_t step = 1;  // gallop forwards past the positions before start
      while (at + step < tail && barAt(at + step) < start) {
        at += step;
        step <<= 1;
      }
      lo = at + 1;
      hi = std::min(at + step, tail);
    } else {
      int64_t step = 1;  // gallop backwards over the positions at or after start
      while (at - step >= head && barAt(at - step) >= start) {
        at -= step;
        step <<= 1;
      }
      lo = std::max(at - step + 1, head);
      hi = at;
    }
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (barAt(mid) < start) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  };
  for (int64_t i = 0; i < count; ++i) {
    const double xi = x[i];
    const bool candidate = IsCandidate(xi);
    if (candidate && (sinceZero < 0 || Better<kHighest>(xi, sinceZeroValue))) {
      sinceZero = i;
      sinceZeroValue = xi;
    }
    if (candidate && longest > 0) push(i, xi);
    if (IsNull(n[i])) continue;
    const int64_t k = counts.At(n[i]);
    if (k < 0) continue;
    if (k == 0) {
      if (sinceZero >= 0) emit(i, sinceZero);
      continue;
    }
    hint = firstFrom(std::max<int64_t>(i - k + 1, 0));
    if (hint < tail) emit(i, barAt(hint));
  }
}

template <bool kHighest>
void ExtremeValue(const double* x, const double* n, int count, double* out) {
  ExtremeWalk<kHighest>(x, n, count, [&](int64_t i, int64_t j) { out[i] = x[j]; });
}

template <bool kHighest>
void ExtremeBars(const double* x, const double* n, int count, double* out) {
  ExtremeWalk<kHighest>(x, n, count,
                        [&](int64_t i, int64_t j) { out[i] = static_cast<double>(i - j); });
}

// TOPRANGE (kTop) / LOWRANGE. A stack holds the non-null, non-NaN bars that can still stop a
// later walk, each with the number of non-null bars before it; a bar strictly below (above)
// the current value can never stop a walk the current bar would not stop first. NaN never
// stops a walk and is only counted.
template <bool kTop>
void RangeWalk(const double* x, int count, double* out) {
  struct Entry {
    double value;
    int64_t before;  // non-null bars before this one
  };
  std::vector<Entry> stack;
  stack.reserve(64);
  int64_t nonNull = 0;  // non-null bars before bar i
  for (int64_t i = 0; i < count; ++i) {
    const double v = x[i];
    if (IsNull(v)) continue;
    if (v != v) {
      out[i] = static_cast<double>(nonNull);
      ++nonNull;
      continue;
    }
    while (!stack.empty() && (kTop ? stack.back().value < v : stack.back().value > v)) {
      stack.pop_back();
    }
    out[i] = static_cast<double>(stack.empty() ? nonNull : nonNull - stack.back().before - 1);
    stack.push_back({v, nonNull});
    ++nonNull;
  }
}

// An upper bound of every floating-point total of consecutive terms among `terms` finite
// values whose positive parts add up to `positive` and magnitudes to `magnitude` (both added
// in floating point, in any order). A total of m terms added one by one is within
// g * (sum of magnitudes) of its exact value, g = m * u / (1 - m * u), u = 2^-53; the exact
// sums are within the same factor of the computed ones; g is taken four times larger than
// needed, and the bound rounded up by another factor, to cover the evaluation of the bound
// itself; DBL_MIN covers the products that underflow. An overflow gives infinity, which bounds
// nothing away.
double ReachableTotal(double positive, double magnitude, int64_t terms) {
  const double g = 4.0 * static_cast<double>(terms + 1) * 0x1p-53;
  return (positive + g * magnitude + DBL_MIN) * (1.0 + g) / (1.0 - g) * (1.0 + g);
}

}  // namespace

void Reference(const double* x, const double* n, int count, double* out) {
  CountReader counts;
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t j = i - counts.At(n[i]);
    if (j >= 0 && j <= i) out[i] = x[j];
  }
}

void ReferenceFillBack(const double* x, const double* n, int count, double* out) {
  CountReader counts;
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t k = counts.At(n[i]);
    if (k > i) continue;
    const int64_t j = i - k;
    if (j >= count || IsNull(x[j])) continue;
    const double v = x[j];
    out[i] = v;
    // Every bar is filled at most once: the walk stops at the first bar holding a value.
    for (int64_t b = i - 1; b >= 0 && IsNull(out[b]); --b) out[b] = v;
  }
}

void ReferenceForward(const double* x, const double* n, int count, double* out) {
  CountReader counts;
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t j = i + counts.At(n[i]);
    if (j >= count) return;  // this bar and every later one stay null
    if (j >= 0) out[i] = x[j];
  }
}

void ReferenceForwardHold(const double* x, const double* n, int count, double* out) {
  double last = 0.0;
  CountReader counts;
  for (int64_t i = 0; i < count; ++i) {
    if (!IsNull(n[i])) {
      const int64_t j = i + counts.At(n[i]);
      if (j >= 0 && j < count && !IsNull(x[j])) last = x[j];
    }
    out[i] = last;
  }
}

void ReferenceByDate(const double* x, const double* d, const int32_t* barDates, int datedBars,
                     int count, double* out) {
  double v = 0.0;
  const int64_t dated = std::min(datedBars, count);
  for (int64_t i = 0; i < dated; ++i) {
    if (!IsNull(d[i]) && barDates[i] == TruncToInt32(d[i])) v = x[i];
  }
  for (int64_t i = 0; i < count; ++i) out[i] = v;
}

void LastValue(const double* x, int count, double* out) {
  if (count <= 0) return;
  const double v = x[count - 1];
  for (int64_t i = 0; i < count; ++i) out[i] = v;
}

void Negate(const double* x, int count, double* out) {
  for (int64_t i = 0; i < count; ++i) {
    if (!IsNull(x[i])) out[i] = -x[i];
  }
}

void BarPosition(int count, double* out) {
  for (int64_t i = 0; i < count; ++i) out[i] = static_cast<double>(i + 1);
}

void BarsToEnd(int count, double* out) {
  for (int64_t i = 0; i < count; ++i) out[i] = static_cast<double>(count - 1 - i);
}

void BarTotal(int count, double* out) {
  for (int64_t i = 0; i < count; ++i) out[i] = static_cast<double>(count);
}

void LastBarFlag(int count, double* out) {
  for (int64_t i = 0; i < count; ++i) out[i] = i == count - 1 ? 1.0 : 0.0;
}

void BarsCount(const double* x, int count, double* out) {
  int64_t first = -1;
  for (int64_t i = 0; i < count; ++i) {
    if (first < 0 && !IsNull(x[i])) first = i;
    out[i] = first < 0 ? 0.0 : static_cast<double>(i - first + 1);
  }
}

void BarsLast(const double* x, int count, double* out) {
  int64_t last = -1;
  for (int64_t i = 0; i < count; ++i) {
    // last = true ? i : last, through a mask: a condition that flips at random would
    // mispredict a branch on every other bar.
    const int64_t keep = static_cast<int64_t>(IsTrue(x[i])) - 1;  // 0 when true, all ones else
    last = (i & ~keep) | (last & keep);
    if (last >= 0) out[i] = static_cast<double>(i - last);
  }
}

void BarsSince(const double* x, int count, double* out) {
  int64_t first = -1;
  for (int64_t i = 0; i < count; ++i) {
    if (first < 0 && IsTrue(x[i])) first = i;
    if (first >= 0) out[i] = static_cast<double>(i - first);
  }
}

void BarsSinceWithin(const double* x, const double* n, int count, double* out) {
  if (count <= 0) return;
  // nextTrue[p]: the first true bar at or after p, count when there is none.
  std::vector<int32_t> nextTrue(static_cast<size_t>(count));
  int32_t next = count;
  for (int64_t p = count - 1; p >= 0; --p) {
    if (IsTrue(x[p])) next = static_cast<int32_t>(p);
    nextTrue[p] = next;
  }
  CountReader counts;
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(x[i]) || IsNull(n[i])) continue;
    const int64_t k = counts.At(n[i]);
    if (k < 1) continue;
    const int64_t j = nextTrue[std::max<int64_t>(i - k + 1, 0)];
    if (j <= i) out[i] = static_cast<double>(i - j);
  }
}

void BarsNext(const double* x, int count, double* out) {
  int64_t next = -1;  // the nearest later true bar
  for (int64_t i = static_cast<int64_t>(count) - 1; i >= 0; --i) {
    if (IsNull(x[i])) continue;
    if (IsTrue(x[i])) {
      out[i] = 0.0;
      next = i;
    } else {
      out[i] = static_cast<double>((next < 0 ? count : next) - i);
    }
  }
}

void BarsLastCount(const double* x, int count, double* out) {
  int64_t run = 0;
  for (int64_t i = 0; i < count; ++i) {
    run = IsTrue(x[i]) ? run + 1 : 0;
    out[i] = static_cast<double>(run);
  }
}

void CountTrue(const double* x, const double* n, int count, double* out) {
  if (count <= 0) return;
  double same;
  if (SameOnEveryBar(n, count, same) && !IsNull(same) && TruncToInt32(same) == 0) {
    // COUNT(X, 0), the usual form: a running count.
    int32_t total = 0;
    for (int64_t i = 0; i < count; ++i) {
      total += static_cast<int32_t>(IsTrue(x[i]));
      out[i] = static_cast<double>(total);
    }
    return;
  }
  // prefix(i): true bars among 0 .. i - 1. Windows of N > 0 read it back at most `longest`
  // bars, so a ring of that size holds all a later bar reads; N = 0 needs only the total.
  const int64_t longest = LongestWindow(n, count);
  const int64_t ring = RingSize(longest);
  const int64_t mask = ring - 1;
  std::unique_ptr<int32_t[]> prefix(new int32_t[static_cast<size_t>(ring)]);
  prefix[0] = 0;
  int32_t total = 0;
  CountReader counts;
  for (int64_t i = 0; i < count; ++i) {
    total += static_cast<int32_t>(IsTrue(x[i]));
    prefix[(i + 1) & mask] = total;
    if (IsNull(n[i])) continue;
    const int64_t k = counts.At(n[i]);
    if (k < 0) {
      out[i] = 0.0;
    } else if (k == 0 || k > i) {
      out[i] = static_cast<double>(total);
    } else {
      out[i] = static_cast<double>(total - prefix[(i + 1 - k) & mask]);
    }
  }
}

void SumBars(const double* x, const double* a, int count, double* out) {
  // Totals of the non-null bars since the latest NaN or infinite bar: of the positive values
  // and of the magnitudes, and how many bars they hold. They bound from above every total the
  // scan can form before it reaches that bar (see ReachableTotal), so a target above the bound
  // is known unreachable without the scan. A NaN bar turns every longer total into NaN, which
  // reaches no target; past an infinite bar the scan is always run.
  double positive = 0.0, magnitude = 0.0;
  int64_t terms = 0;
  bool boundHolds = true;  // no infinite bar so far, or a NaN bar after the latest one
  for (int64_t i = 0; i < count; ++i) {
    const double v = x[i];
    if (!IsNull(v)) {
      if (v != v) {
        positive = magnitude = 0.0;
        terms = 0;
        boundHolds = true;
      } else if (v == INFINITY || v == -INFINITY) {
        boundHolds = false;
      } else {
        positive += v > 0.0 ? v : 0.0;
        magnitude += v < 0.0 ? -v : v;
        ++terms;
      }
    }
    const double target = a[i];
    if (IsNull(target) || target != target) continue;  // NaN: no total is >= it
    if (boundHolds && target > ReachableTotal(positive, magnitude, terms)) continue;
    double total = 0.0;
    for (int64_t j = i; j >= 0; --j) {
      if (IsNull(x[j])) continue;
      total += x[j];
      if (total >= target) {
        out[i] = static_cast<double>(i - j + 1);
        break;
      }
    }
  }
}

void Highest(const double* x, const double* n, int count, double* out) {
  ExtremeValue<true>(x, n, count, out);
}
void Lowest(const double* x, const double* n, int count, double* out) {
  ExtremeValue<false>(x, n, count, out);
}
void HighestBars(const double* x, const double* n, int count, double* out) {
  ExtremeBars<true>(x, n, count, out);
}
void LowestBars(const double* x, const double* n, int count, double* out) {
  ExtremeBars<false>(x, n, count, out);
}

void TopRange(const double* x, int count, double* out) { RangeWalk<true>(x, count, out); }
void LowRange(const double* x, int count, double* out) { RangeWalk<false>(x, count, out); }

void ValueWhen(const double* cond, const double* x, int count, double* out) {
  if (count <= 0) return;
  double last = x[0];
  for (int64_t i = 0; i < count; ++i) {
    if (IsTrue(cond[i])) last = x[i];
    out[i] = last;
  }
}

}  // namespace lumo::kernels
