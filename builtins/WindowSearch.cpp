// Window search built-ins: HOD and LOD (the rank of the current value within its window, from
// the top and from the bottom) and FINDHIGH, FINDLOW, FINDHIGHBARS and FINDLOWBARS (the value of
// a given rank in a window that may end some bars back, or the distance to it). Each handler
// checks its payloads and hands the series to the kernels of WindowSearchKernels.h; bars a kernel
// cannot compute keep the null value the output arrives with.
#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"
#include "builtins/WindowSearchKernels.h"

namespace {

using namespace lumo::handlers;
namespace k = lumo::kernels;

using RankKernel = void (*)(const double*, const double*, int, double*);
using FindKernel = void (*)(const double*, const double*, const double*, const double*, int,
                            double*);

void* RunRank(RankKernel kernel, int barCount, void* out, void* const* payloads,
              int payloadCount) {
  const double* a[2];
  if (barCount > 0 && SeriesArgs(out, payloads, payloadCount, 2, a)) {
    kernel(a[0], a[1], barCount, static_cast<double*>(out));
  }
  return out;
}

void* RunFind(FindKernel kernel, int barCount, void* out, void* const* payloads,
              int payloadCount) {
  const double* a[4];
  if (barCount > 0 && SeriesArgs(out, payloads, payloadCount, 4, a)) {
    kernel(a[0], a[1], a[2], a[3], barCount, static_cast<double*>(out));
  }
  return out;
}

}  // namespace

LUMO_HANDLER(Builtin_HOD) {
  (void)parser, (void)index, (void)func;
  return RunRank(k::RankFromTop, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_LOD) {
  (void)parser, (void)index, (void)func;
  return RunRank(k::RankFromBottom, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_FINDHIGH) {
  (void)parser, (void)index, (void)func;
  return RunFind(k::FindHigh, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_FINDHIGHBARS) {
  (void)parser, (void)index, (void)func;
  return RunFind(k::FindHighBars, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_FINDLOW) {
  (void)parser, (void)index, (void)func;
  return RunFind(k::FindLow, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_FINDLOWBARS) {
  (void)parser, (void)index, (void)func;
  return RunFind(k::FindLowBars, barCount, out, payloads, payloadCount);
}
