// Reference, bar-counting and window-extreme kernels. See ReferenceKernels.h for the conventions.
//
// The window extremes keep a monotonic queue of the bars that can still be the extreme of a
// window ending at the current bar, so a window of any length costs O(1) per bar on average.
// A bar whose window starts before the queue's start (N grew from one bar to the next by more
// than one) rebuilds the queue over its own window, which costs what rescanning that window
// costs. The extreme since bar 0 (N = 0) is a running value of its own.
#include "builtins/ReferenceKernels.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "runtime/Numbers.h"

namespace lumo::kernels {
namespace {

constexpr double kNull = DBL_MAX;

inline bool IsNull(double v) { return v == kNull; }

// A value that can be a window extreme: neither null nor NaN.
inline bool IsCandidate(double v) { return v != kNull && v == v; }

// Highest: a > b; lowest: a < b. Only a strictly better value replaces the one held.
template <bool kHighest>
inline bool Better(double a, double b) {
  return kHighest ? a > b : a < b;
}

// Calls emit(i, j) for every bar i that has a window extreme, j being the bar that holds it
// under the tie rules of ReferenceKernels.h.
template <bool kHighest, class Emit>
void ExtremeWalk(const double* x, const double* n, int count, Emit emit) {
  if (count <= 0) return;
  std::vector<int64_t> queue(static_cast<size_t>(count));  // bar indices, values strictly worse
  int64_t head = 0, tail = 0;                              // from front to back, bars ascending
  int64_t queueStart = 0;  // the queue holds every candidate of bars queueStart .. i
  int64_t sinceZero = -1;  // earliest bar holding the extreme of bars 0 .. i
  auto push = [&](int64_t j) {
    const double v = x[j];
    while (tail > head && !Better<kHighest>(x[queue[tail - 1]], v)) --tail;
    queue[tail++] = j;
  };
  for (int64_t i = 0; i < count; ++i) {
    const double xi = x[i];
    if (IsCandidate(xi)) {
      if (sinceZero < 0 || Better<kHighest>(xi, x[sinceZero])) sinceZero = i;
      push(i);
    }
    if (IsNull(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    if (k < 0) continue;
    if (k == 0) {
      if (sinceZero >= 0) emit(i, sinceZero);
      continue;
    }
    const int64_t start = std::max<int64_t>(i - k + 1, 0);
    if (start < queueStart) {
      head = tail = 0;
      for (int64_t j = start; j <= i; ++j) {
        if (IsCandidate(x[j])) push(j);
      }
    } else {
      while (head < tail && queue[head] < start) ++head;
    }
    queueStart = start;
    if (head < tail) emit(i, queue[head]);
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

}  // namespace

void Reference(const double* x, const double* n, int count, double* out) {
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(n[i])) continue;
    const int64_t j = i - static_cast<int64_t>(TruncToInt32(n[i]));
    if (j >= 0 && j <= i) out[i] = x[j];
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

}  // namespace lumo::kernels
