// Signal filters: FILTER, FILTERX, BACKSET, TFILTER and TTFILTER. Each handler checks its
// payloads and hands the series to the kernels of SignalFilterKernels.h.
#include "builtins/Handlers.h"
#include "builtins/SignalFilterKernels.h"

namespace {

namespace k = lumo::kernels;

// The first `need` payloads as number series; false when the call does not carry them.
bool SeriesArgs(void* out, void* const* payloads, int payloadCount, int need,
                const double** args) {
  if (out == nullptr || payloads == nullptr || payloadCount < need) return false;
  for (int i = 0; i < need; ++i) {
    args[i] = static_cast<const double*>(payloads[i]);
    if (args[i] == nullptr) return false;
  }
  return true;
}

using Kernel2 = void (*)(const double*, const double*, int, double*);

void* Run2(Kernel2 kernel, int barCount, void* out, void* const* payloads, int payloadCount) {
  const double* a[2];
  if (barCount > 0 && SeriesArgs(out, payloads, payloadCount, 2, a)) {
    kernel(a[0], a[1], barCount, static_cast<double*>(out));
  }
  return out;
}

}  // namespace

LUMO_HANDLER(Builtin_FILTER) {
  (void)parser, (void)index, (void)func;
  return Run2(k::FilterForward, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_FILTERX) {
  (void)parser, (void)index, (void)func;
  return Run2(k::FilterBackward, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_BACKSET) {
  (void)parser, (void)index, (void)func;
  return Run2(k::BackSet, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_TFILTER) {
  (void)parser, (void)index, (void)func;
  const double* a[3];
  if (barCount > 0 && SeriesArgs(out, payloads, payloadCount, 3, a)) {
    k::TwoSignalFilter(a[0], a[1], a[2], barCount, static_cast<double*>(out));
  }
  return out;
}

LUMO_HANDLER(Builtin_TTFILTER) {
  (void)parser, (void)index, (void)func;
  const double* a[5];
  if (barCount > 0 && SeriesArgs(out, payloads, payloadCount, 5, a)) {
    k::FourSignalFilter(a[0], a[1], a[2], a[3], a[4], barCount, static_cast<double*>(out));
  }
  return out;
}
