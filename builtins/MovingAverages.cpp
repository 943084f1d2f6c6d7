// Moving averages and window sums: MA, SUM, MULAR, EMA (EXPMA, EXPMEMA), SMA, MEMA, DMA, WMA,
// TMA and XMA. Each handler reads its argument series from the payload array and hands the
// whole computation to the kernels of MovingAverageKernels.h; bars a kernel cannot compute keep
// the null value the output arrives with.
#include <cfloat>

#include "builtins/Handlers.h"
#include "builtins/MovingAverageKernels.h"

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
using Kernel3 = void (*)(const double*, const double*, const double*, int, double*);

void* Run2(Kernel2 kernel, int barCount, void* out, void* const* payloads, int payloadCount) {
  const double* a[2];
  if (barCount > 0 && SeriesArgs(out, payloads, payloadCount, 2, a)) {
    kernel(a[0], a[1], barCount, static_cast<double*>(out));
  }
  return out;
}

void* Run3(Kernel3 kernel, int barCount, void* out, void* const* payloads, int payloadCount) {
  const double* a[3];
  if (barCount > 0 && SeriesArgs(out, payloads, payloadCount, 3, a)) {
    kernel(a[0], a[1], a[2], barCount, static_cast<double*>(out));
  }
  return out;
}

}  // namespace

double* RollingSum(CMyParserBase*, const double* x, int n, double* out, const double* N,
                   int cumulative) {
  if (x != nullptr && N != nullptr && out != nullptr && n > 0) {
    k::RollingSum(x, N, n, out, cumulative != 0);
  }
  return out;
}

double WeightedWindowSum(CMyParserBase*, int i, const double* x, int n, const double* N) {
  if (x == nullptr || N == nullptr) return DBL_MAX;  // the null value
  return k::WeightedWindowSum(i, x, n, N);
}

double WeightTotal(CMyParserBase*, double N) { return k::WeightTotal(N); }

LUMO_HANDLER(Builtin_MA) {
  (void)parser, (void)index, (void)func;
  return Run2(k::MovingAverage, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_SUM) {
  (void)parser, (void)index, (void)func;
  return Run2(k::WindowSum, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_MULAR) {
  (void)parser, (void)index, (void)func;
  return Run2(k::WindowProduct, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_EMA) {
  (void)parser, (void)index, (void)func;
  return Run2(k::ExponentialAverage, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_EXPMA) {
  return Builtin_EMA(parser, index, barCount, out, func, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_EXPMEMA) {
  return Builtin_EMA(parser, index, barCount, out, func, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_SMA) {
  (void)parser, (void)index, (void)func;
  return Run3(k::RecursiveAverage, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_MEMA) {
  (void)parser, (void)index, (void)func;
  return Run2(k::RecursiveAverageUnitWeight, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_DMA) {
  (void)parser, (void)index, (void)func;
  return Run2(k::DynamicAverage, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_WMA) {
  (void)parser, (void)index, (void)func;
  return Run2(k::WeightedAverage, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_TMA) {
  (void)parser, (void)index, (void)func;
  return Run3(k::LinearRecursion, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_XMA) {
  (void)parser, (void)index, (void)func;
  return Run2(k::CenteredAverage, barCount, out, payloads, payloadCount);
}
