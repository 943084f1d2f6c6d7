// Reference and bar-counting built-ins: REF and its forward and fill-back forms, the date
// reference, whole-series values, bar counters, COUNT, SUMBAR, the window extremes, TOPRANGE,
// LOWRANGE and VALUEWHEN. Each handler reads its argument series from the payload array and
// hands the computation to the kernels of ReferenceKernels.h; bars a kernel cannot compute keep
// the null value the output arrives with.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ParserBase.h"
#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"
#include "builtins/ReferenceKernels.h"

namespace {

using namespace lumo::handlers;
namespace k = lumo::kernels;

}  // namespace

LUMO_KERNEL_HANDLER(Builtin_REF, Run2, k::Reference)
LUMO_KERNEL_HANDLER(Builtin_HHV, Run2, k::Highest)
LUMO_KERNEL_HANDLER(Builtin_LLV, Run2, k::Lowest)
LUMO_KERNEL_HANDLER(Builtin_HHVBARS, Run2, k::HighestBars)
LUMO_KERNEL_HANDLER(Builtin_LLVBARS, Run2, k::LowestBars)
LUMO_KERNEL_HANDLER(Builtin_REFV, Run2, k::ReferenceFillBack)
LUMO_KERNEL_HANDLER(Builtin_REFX, Run2, k::ReferenceForward)
LUMO_KERNEL_HANDLER(Builtin_REFXV, Run2, k::ReferenceForwardHold)

// The bar dates come from the engine's K-line records, one per bar; bars beyond the records
// (none in a consistent engine) never match.
LUMO_HANDLER(Builtin_REFDATE) {
  (void)index, (void)func;
  const double* a[2];
  if (barCount <= 0 || !SeriesArgs(out, payloads, payloadCount, 2, a)) return out;
  std::vector<int32_t> dates;
  if (parser != nullptr) {
    const std::vector<KLINE_ITEM>* bars =
        parser->m_pVecKLine != nullptr ? parser->m_pVecKLine : &parser->m_vecKLine;
    const size_t dated = std::min(bars->size(), static_cast<size_t>(barCount));
    dates.resize(dated);
    for (size_t i = 0; i < dated; ++i) {
      const KLINE_TIME t = (*bars)[i].time;
      dates[i] = int32_t{t.year} * 10000 + int32_t{t.month} * 100 + int32_t{t.day};
    }
  }
  k::ReferenceByDate(a[0], a[1], dates.data(), static_cast<int>(dates.size()), barCount,
                     static_cast<double*>(out));
  return out;
}

LUMO_KERNEL_HANDLER(Builtin_CONST, Run1, k::LastValue)
LUMO_KERNEL_HANDLER(Builtin_REVERSE, Run1, k::Negate)

LUMO_HANDLER(Builtin_DRAWNULL) {
  (void)parser, (void)index, (void)barCount, (void)func, (void)payloads, (void)payloadCount;
  return out;
}

LUMO_KERNEL_HANDLER(Builtin_BARPOS, Run0, k::BarPosition)
LUMO_KERNEL_HANDLER(Builtin_CURRBARSCOUNT, Run0, k::BarsToEnd)
LUMO_KERNEL_HANDLER(Builtin_TOTALBARSCOUNT, Run0, k::BarTotal)
LUMO_KERNEL_HANDLER(Builtin_ISLASTBAR, Run0, k::LastBarFlag)
LUMO_KERNEL_HANDLER(Builtin_BARSCOUNT, Run1, k::BarsCount)
LUMO_KERNEL_HANDLER(Builtin_BARSLAST, Run1, k::BarsLast)
LUMO_KERNEL_HANDLER(Builtin_BARSSINCE, Run1, k::BarsSince)
LUMO_KERNEL_HANDLER(Builtin_BARSSINCEN, Run2, k::BarsSinceWithin)
LUMO_KERNEL_HANDLER(Builtin_BARSNEXT, Run1, k::BarsNext)
LUMO_KERNEL_HANDLER(Builtin_BARSLASTCOUNT, Run1, k::BarsLastCount)
LUMO_KERNEL_HANDLER(Builtin_COUNT, Run2, k::CountTrue)
LUMO_KERNEL_HANDLER(Builtin_SUMBAR, Run2, k::SumBars)
LUMO_KERNEL_HANDLER(Builtin_TOPRANGE, Run1, k::TopRange)
LUMO_KERNEL_HANDLER(Builtin_LOWRANGE, Run1, k::LowRange)
LUMO_KERNEL_HANDLER(Builtin_VALUEWHEN, Run2, k::ValueWhen)
