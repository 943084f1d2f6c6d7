// Signal filter kernels. See SignalFilterKernels.h for the conventions.
//
// FILTER and FILTERX jump over the bars a kept signal clears, so every bar is visited once.
// BACKSET marks bar j when some true bar i >= j reaches back to it (i - trunc(N[i]) + 1 <= j):
// one backward pass keeping the furthest reach of the true bars seen so far gives the same
// marks as setting every window in turn.
#include "builtins/SignalFilterKernels.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

#include "VQHelper.h"
#include "runtime/Numbers.h"

namespace lumo::kernels {
namespace {

constexpr double kNull = DBL_MAX;

inline bool IsNull(double v) { return v == kNull; }
inline bool IsTrue(double v) { return !IsNull(v) && !VQHELPER::CVQHelper::IsZero(v); }
inline bool IsOn(double v) { return TruncToInt32(v) == 1; }

// An `open` bar opens the latch; a `fire` bar while it is open gives 1 and closes it, any
// other bar gives 0.
inline double Latch(bool open, bool fire, bool& latch) {
  if (open) latch = true;
  if (fire && latch) {
    latch = false;
    return 1.0;
  }
  return 0.0;
}

// The signal marks of FILTER and FILTERX's first pass.
void Marks(const double* x, int64_t bars, double* out) {
  for (int64_t i = 0; i < bars; ++i) out[i] = IsTrue(x[i]) ? 1.0 : 0.0;
}

}  // namespace

void FilterForward(const double* x, const double* n, int count, double* out) {
  if (count <= 0) return;
  const int64_t bars = count;
  Marks(x, bars, out);
  for (int64_t i = 0; i < bars; ++i) {
    if (out[i] != 1.0 || IsNull(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    const int64_t last = std::min(i + k, bars - 1);
    for (int64_t j = i + 1; j <= last; ++j) out[j] = 0.0;
    if (last > i) i = last;
  }
}

void FilterBackward(const double* x, const double* n, int count, double* out) {
  if (count <= 0) return;
  const int64_t bars = count;
  Marks(x, bars, out);
  for (int64_t i = bars - 1; i >= 0; --i) {
    if (out[i] != 1.0 || IsNull(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    const int64_t first = std::max<int64_t>(i - k, 0);
    for (int64_t j = i - 1; j >= first; --j) out[j] = 0.0;
    if (first < i) i = first;
  }
}

void BackSet(const double* x, const double* n, int count, double* out) {
  if (count <= 0) return;
  const int64_t bars = count;
  int64_t reach = bars;  // the lowest bar some later true bar marks; bars = none yet
  for (int64_t i = bars - 1; i >= 0; --i) {
    if (!IsNull(n[i]) && IsTrue(x[i])) {
      const int64_t k = TruncToInt32(n[i]);
      if (k > 0) reach = std::min(reach, std::max<int64_t>(i - k + 1, 0));
    }
    out[i] = reach <= i ? 1.0 : 0.0;
  }
}

void TwoSignalFilter(const double* a, const double* b, const double* m, int count, double* out) {
  bool buyOpen = true, sellOpen = true;
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(a[i]) || IsNull(b[i])) continue;
    const bool buy = IsOn(a[i]), sell = IsOn(b[i]);
    switch (TruncToInt32(m[i])) {
      case 1:
        out[i] = Latch(sell, buy, buyOpen);
        break;
      case 2:
        out[i] = Latch(buy, sell, sellOpen);
        break;
      case 0: {
        if (sell) buyOpen = true;
        bool bought = false;
        if (buy) {
          sellOpen = true;
          if (buyOpen) {
            out[i] = 1.0;
            buyOpen = false;
            bought = true;
          }
        }
        if (!bought) {
          if (sell && sellOpen) {
            out[i] = 2.0;
            sellOpen = false;
          } else {
            out[i] = 0.0;
          }
        }
        break;
      }
      default:  // another mode (a null M included): the bar stays as it is
        break;
    }
  }
}

void FourSignalFilter(const double* a, const double* b, const double* c, const double* d,
                      const double* m, int count, double* out) {
  bool f1 = true, f2 = true, f3 = true;
  for (int64_t i = 0; i < count; ++i) {
    if (IsNull(a[i]) || IsNull(b[i]) || IsNull(c[i]) || IsNull(d[i])) continue;
    const bool sa = IsOn(a[i]), sb = IsOn(b[i]), sc = IsOn(c[i]), sd = IsOn(d[i]);
    switch (TruncToInt32(m[i])) {
      case 1:
        if (sb) f1 = true;
        if (!sa) {
          out[i] = 0.0;
        } else if (f1) {
          out[i] = 1.0;
          f1 = false;
        } else {
          out[i] = sc ? 1.0 : 0.0;
        }
        break;
      case 2:
        out[i] = Latch(sa, sb, f2);
        break;
      case 3:
        out[i] = sc && (f1 || sa) ? 1.0 : 0.0;
        break;
      case 4:
        out[i] = Latch(sa, sb, f3);
        break;
      case 0:
        out[i] = sa || sb || sc || sd ? 1.0 : 0.0;
        break;
      default:
        break;
    }
  }
}

}  // namespace lumo::kernels
