// Reference and bar-counting built-ins: REF and its forward and fill-back forms, the date
// reference, whole-series values, bar counters, COUNT, SUMBAR, the window extremes, TOPRANGE,
// LOWRANGE and VALUEWHEN. Each handler reads its argument series from the payload array and
// hands the computation to the kernels of ReferenceKernels.h; bars a kernel cannot compute keep
// the null value the output arrives with.
#include "builtins/Handlers.h"
#include "builtins/PendingHandler.h"
#include "builtins/ReferenceKernels.h"

namespace {

namespace k = lumo::kernels;

// The first `need` payloads as number series; false when the call does not carry them.
bool SeriesArgs(void* out, void* const* payloads, int payloadCount, int need,
                const double** args) {
  if (out == nullptr || payloadCount < need || (need > 0 && payloads == nullptr)) return false;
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

LUMO_HANDLER(Builtin_REF) {
  (void)parser, (void)index, (void)func;
  return Run2(k::Reference, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_HHV) {
  (void)parser, (void)index, (void)func;
  return Run2(k::Highest, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_LLV) {
  (void)parser, (void)index, (void)func;
  return Run2(k::Lowest, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_HHVBARS) {
  (void)parser, (void)index, (void)func;
  return Run2(k::HighestBars, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_LLVBARS) {
  (void)parser, (void)index, (void)func;
  return Run2(k::LowestBars, barCount, out, payloads, payloadCount);
}

LUMO_PENDING_HANDLER(Builtin_REFV)
LUMO_PENDING_HANDLER(Builtin_REFX)
LUMO_PENDING_HANDLER(Builtin_REFXV)
LUMO_PENDING_HANDLER(Builtin_REFDATE)
LUMO_PENDING_HANDLER(Builtin_BARSCOUNT)
LUMO_PENDING_HANDLER(Builtin_BARSLAST)
LUMO_PENDING_HANDLER(Builtin_BARSLASTCOUNT)
LUMO_PENDING_HANDLER(Builtin_BARSNEXT)
LUMO_PENDING_HANDLER(Builtin_BARSSINCE)
LUMO_PENDING_HANDLER(Builtin_BARSSINCEN)
LUMO_PENDING_HANDLER(Builtin_BARPOS)
LUMO_PENDING_HANDLER(Builtin_CURRBARSCOUNT)
LUMO_PENDING_HANDLER(Builtin_TOTALBARSCOUNT)
LUMO_PENDING_HANDLER(Builtin_ISLASTBAR)
LUMO_PENDING_HANDLER(Builtin_CONST)
LUMO_PENDING_HANDLER(Builtin_COUNT)
LUMO_PENDING_HANDLER(Builtin_REVERSE)
LUMO_PENDING_HANDLER(Builtin_SUMBAR)
LUMO_PENDING_HANDLER(Builtin_TOPRANGE)
LUMO_PENDING_HANDLER(Builtin_LOWRANGE)
LUMO_PENDING_HANDLER(Builtin_DRAWNULL)
LUMO_PENDING_HANDLER(Builtin_VALUEWHEN)
