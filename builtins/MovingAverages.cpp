// Moving averages and window sums: MA, SUM, MULAR, EMA (EXPMA, EXPMEMA), SMA, MEMA, DMA, WMA,
// TMA and XMA. Each handler reads its argument series from the payload array and hands the
// whole computation to the kernels of MovingAverageKernels.h; bars a kernel cannot compute keep
// the null value the output arrives with.
#include <cfloat>

#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"
#include "builtins/MovingAverageKernels.h"

namespace {

using namespace lumo::handlers;
namespace k = lumo::kernels;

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
