// Parabolic stop-and-reverse kernel. See ParabolicSarKernels.h.
#include "builtins/ParabolicSarKernels.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "runtime/Numbers.h"

namespace lumo::kernels {

// One forward pass carries the stop, the direction and the acceleration from bar to bar, so a
// bar's result depends on every processed bar before it.
void ParabolicStop(const SarInputs& in, const double* n, int count, double step, double limit,
                   double* sar, double* turn) {
  if (count < 1) return;
  if (turn != nullptr) {
    for (int i = 0; i < count; ++i) turn[i] = 0.0;
  }
  const double* h = in.high;
  const double* l = in.low;
  double af = step, stop = 0.0;
  bool up = true, started = false;
  for (int64_t i = 0; i < count; ++i) {
    const double window = n[i];
    if (window == DBL_MAX || std::isnan(window) || window < 1) continue;
    const int full = TruncToInt32(window);  // INT32_MIN: a window beyond any series
    if (full == INT32_MIN || i + 1 < full) {
      if (turn != nullptr) turn[i] = DBL_MAX;
      continue;
    }
    const int64_t prev = i > 0 ? i - 1 : i;
    if (!started) {
      // Equal closes count as falling, so a start on bar 0 is always falling.
      up = in.close[i] > in.close[0];
      stop = up ? in.lowest[prev] : in.highest[prev];
      started = true;
      // The start bar goes on into the update below, where an immediate reversal can overwrite
      // this mark.
      if (turn != nullptr) turn[i] = up ? 1.0 : -1.0;
    }
    if (up) {
      // The test uses the stop carried in, before this bar moves it; a low equal to the stop does
      // not turn.
      if (stop > l[i]) {
        af = step;
        stop = in.highest[i];
        up = false;
        if (turn != nullptr) turn[i] = -1.0;
      } else {
        if (h[i] > h[prev]) af = af + step;
        // Only the applied factor is capped; af itself keeps growing until a turn resets it.
        const double f = limit <= af ? limit : af;
        stop = stop + f * (h[prev] - stop);
        // The stop may not end above either low: 10 pulled by 0.2 towards 20 gives 12, and lows of
        // 11.5 and 11 bring it to 11.
        if (l[prev] < stop) stop = l[prev];
        if (l[i] < stop) stop = l[i];
      }
    } else {
      if (stop < h[i]) {
        af = step;
        stop = in.lowest[i];
        up = true;
        if (turn != nullptr) turn[i] = 1.0;
      } else {
        if (l[i] < l[prev]) af = af + step;
        const double f = limit <= af ? limit : af;
        stop = stop + f * (l[prev] - stop);
        if (h[prev] > stop) stop = h[prev];
        if (h[i] > stop) stop = h[i];
      }
    }
    if (sar != nullptr) sar[i] = stop;
  }
}

}  // namespace lumo::kernels
