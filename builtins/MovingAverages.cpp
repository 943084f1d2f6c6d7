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

// EXPMA and EXPMEMA are EMA under other names.
LUMO_KERNEL_HANDLER(Builtin_MA, Run2, k::MovingAverage)
LUMO_KERNEL_HANDLER(Builtin_SUM, Run2, k::WindowSum)
LUMO_KERNEL_HANDLER(Builtin_MULAR, Run2, k::WindowProduct)
LUMO_KERNEL_HANDLER(Builtin_EMA, Run2, k::ExponentialAverage)
LUMO_KERNEL_HANDLER(Builtin_EXPMA, Run2, k::ExponentialAverage)
LUMO_KERNEL_HANDLER(Builtin_EXPMEMA, Run2, k::ExponentialAverage)
LUMO_KERNEL_HANDLER(Builtin_SMA, Run3, k::RecursiveAverage)
LUMO_KERNEL_HANDLER(Builtin_MEMA, Run2, k::RecursiveAverageUnitWeight)
LUMO_KERNEL_HANDLER(Builtin_DMA, Run2, k::DynamicAverage)
LUMO_KERNEL_HANDLER(Builtin_WMA, Run2, k::WeightedAverage)
LUMO_KERNEL_HANDLER(Builtin_TMA, Run3, k::LinearRecursion)
LUMO_KERNEL_HANDLER(Builtin_XMA, Run2, k::CenteredAverage)
