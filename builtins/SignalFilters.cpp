// Signal filters: FILTER, FILTERX, BACKSET, TFILTER and TTFILTER. Each handler checks its
// payloads and hands the series to the kernels of SignalFilterKernels.h.
#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"
#include "builtins/SignalFilterKernels.h"

namespace {

using namespace lumo::handlers;
namespace k = lumo::kernels;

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
