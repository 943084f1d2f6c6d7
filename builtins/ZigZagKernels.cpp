// Zig-zag kernels. See ZigZagKernels.h.
//
// The read-outs of the PEAK family look back from every bar for the M-th most recent turning
// point. Rather than walking back bar by bar, they keep the positions of the turning points met
// so far in order: the M-th most recent at bar i is the entry M places from the end.
#include "builtins/ZigZagKernels.h"

#include <cfloat>
#include <cstdint>
#include <vector>

#include "VQHelper.h"
#include "runtime/Numbers.h"

namespace lumo::kernels {
namespace {

constexpr double kNull = DBL_MAX;

// The read-out depth of a bar: false for a null M or one below 1 (or outside the 32-bit range).
inline bool ReadDepth(double v, int* m) {
  if (v == kNull) return false;
  *m = TruncToInt32(v);
  return *m >= 1;
}

// The scan shared by ZIG (marks every running extreme and unmarks the one it replaces) and
// FLATZIG (marks confirmed peaks 1 and troughs 0 only).
void Scan(const double* s, double pct, int count, double* out, bool flat) {
  int state = 0;
  int64_t a = -1, b = -1;
  const double down = 1 - pct, up = 1 + pct;
  for (int64_t i = 0; i < count; ++i) {
    const double v = s[i];
    if (v == kNull) continue;
    if (a < 0) {
      a = b = i;
      continue;
    }
    if (state == 0) {
      if (v < s[b]) {
        if (v <= down * s[a]) state = -1;
        if (!flat) out[i] = v;
        b = i;
      } else if (v > s[a]) {
        if (v >= up * s[b]) state = 1;
        if (!flat) out[i] = v;
        a = i;
      }
    } else if (state == 1) {
      if (v > s[a]) {
        if (!flat) out[a] = kNull, out[i] = v;
        a = i;
      } else if (v <= down * s[a]) {
        out[a] = flat ? 1.0 : s[a];
        b = i;
        state = -1;
      }
    } else {
      if (v < s[b]) {
        if (!flat) out[b] = kNull, out[i] = v;
        b = i;
      } else if (v >= up * s[b]) {
        out[b] = flat ? 0.0 : s[b];
        a = i;
        state = 1;
      }
    }
  }
}

// Straight lines between every two consecutive non-null bars.
void Interpolate(int count, double* out) {
  int64_t prev = -1;
  for (int64_t j = 0; j < count; ++j) {
    if (out[j] == kNull) continue;
    if (prev >= 0) {
      const double va = out[prev], vb = out[j];
      const double span = static_cast<double>(j - prev);
      for (int64_t x = prev + 1; x < j; ++x) {
        out[x] = (static_cast<double>(x - prev) * (vb - va)) / span + va;
      }
    }
    prev = j;
  }
}

}  // namespace

int ZigPriceClass(const double* k, int count) {
  const int look = count < 5 ? count : 5;
  int inClass[4] = {0, 0, 0, 0};
  for (int j = 0; j < look; ++j) {
    if (k[j] == kNull) continue;
    for (int c = 0; c < 4; ++c) {
      if (VQHELPER::CVQHelper::IsZero(k[j] - c)) {
        ++inClass[c];
        break;
      }
    }
  }
  for (int c = 0; c < 4; ++c) {
    if (inClass[c] == 5) return c;
  }
  return -1;
}

void ZigZag(const double* s, const double* n, int count, double* out) {
  if (count < 1 || n[0] == kNull) return;  // no percentage: no line at all
  Scan(s, n[0] / 100, count, out, false);
  if (out[0] == kNull) out[0] = s[0];
  if (out[count - 1] == kNull) out[count - 1] = s[count - 1];
  Interpolate(count, out);
}

void FlatZigZag(const double* s, const double* n, int count, double* out) {
  if (count < 1 || n[0] == kNull) return;
  Scan(s, n[0] / 100, count, out, true);
  if (out[0] == kNull) {
    for (int j = 0; j < count; ++j) {
      if (out[j] == 0.0 || out[j] == 1.0) {
        out[0] = 1.0 - out[j];
        break;
      }
    }
  }
  if (out[count - 1] == kNull) {
    for (int j = count - 1; j >= 0; --j) {
      if (out[j] == 0.0 || out[j] == 1.0) {
        out[count - 1] = 1.0 - out[j];
        break;
      }
    }
  }
  Interpolate(count, out);
}

void TurningFlags(const double* z, int count, double* f) {
  if (count < 1) return;
  double prev = z[0];
  for (int i = 1; i < count; ++i) {
    const double v = z[i];
    if (v == kNull) continue;
    if (i == count - 1) {
      f[i] = 2;
      break;
    }
    if (prev < v && v > z[i + 1]) {
      f[i] = 1;
      prev = v;
    } else if (prev > v && v < z[i + 1]) {
      f[i] = 0;
      prev = v;
    } else {
      f[i] = 2;
    }
  }
}

void LatestPeak(const double* z, const double* f, const double* m, int count, double* out) {
  double v = 0.0;
  for (int i = 0; i < count; ++i) {
    int depth = 0;
    if (!ReadDepth(m[i], &depth)) continue;
    if (i == count - 1) {
      out[i] = v;
      break;
    }
    if (f[i] == 1 && (f[i + 1] == 0 || f[i + 1] == 2)) v = z[i];
    out[i] = v;
  }
}

void BarsSinceTurn(const double* f, double flag, const double* m, int count, double* out) {
  std::vector<int> turns;  // bars >= 1 with the flag, in order
  for (int i = 0; i < count; ++i) {
    if (i >= 1 && f[i] == flag) turns.push_back(i);
    int depth = 0;
    if (!ReadDepth(m[i], &depth)) continue;
    if (static_cast<size_t>(depth) > turns.size()) continue;
    out[i] = static_cast<double>(i - turns[turns.size() - static_cast<size_t>(depth)]);
  }
}

void NthTroughValue(const double* z, const double* f, const double* m, int count, double* out) {
  std::vector<int> troughs;
  double remembered = 0.0;
  for (int i = 0; i < count; ++i) {
    if (i >= 1 && f[i] == 0) troughs.push_back(i);
    int depth = 0;
    if (!ReadDepth(m[i], &depth)) continue;
    if (static_cast<size_t>(depth) <= troughs.size()) {
      remembered = z[troughs[troughs.size() - static_cast<size_t>(depth)]];
    }
    out[i] = remembered;
  }
}

}  // namespace lumo::kernels
