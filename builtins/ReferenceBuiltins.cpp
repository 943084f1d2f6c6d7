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

using Kernel0 = void (*)(int, double*);

void* Run0(Kernel0 kernel, int barCount, void* out) {
  if (barCount > 0 && out != nullptr) kernel(barCount, static_cast<double*>(out));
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

LUMO_HANDLER(Builtin_REFV) {
  (void)parser, (void)index, (void)func;
  return Run2(k::ReferenceFillBack, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_REFX) {
  (void)parser, (void)index, (void)func;
  return Run2(k::ReferenceForward, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_REFXV) {
  (void)parser, (void)index, (void)func;
  return Run2(k::ReferenceForwardHold, barCount, out, payloads, payloadCount);
}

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

LUMO_HANDLER(Builtin_CONST) {
  (void)parser, (void)index, (void)func;
  return Run1(k::LastValue, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_REVERSE) {
  (void)parser, (void)index, (void)func;
  return Run1(k::Negate, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_DRAWNULL) {
  (void)parser, (void)index, (void)barCount, (void)func, (void)payloads, (void)payloadCount;
  return out;
}

LUMO_HANDLER(Builtin_BARPOS) {
  (void)parser, (void)index, (void)func, (void)payloads, (void)payloadCount;
  return Run0(k::BarPosition, barCount, out);
}

LUMO_HANDLER(Builtin_CURRBARSCOUNT) {
  (void)parser, (void)index, (void)func, (void)payloads, (void)payloadCount;
  return Run0(k::BarsToEnd, barCount, out);
}

LUMO_HANDLER(Builtin_TOTALBARSCOUNT) {
  (void)parser, (void)index, (void)func, (void)payloads, (void)payloadCount;
  return Run0(k::BarTotal, barCount, out);
}

LUMO_HANDLER(Builtin_ISLASTBAR) {
  (void)parser, (void)index, (void)func, (void)payloads, (void)payloadCount;
  return Run0(k::LastBarFlag, barCount, out);
}

LUMO_HANDLER(Builtin_BARSCOUNT) {
  (void)parser, (void)index, (void)func;
  return Run1(k::BarsCount, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_BARSLAST) {
  (void)parser, (void)index, (void)func;
  return Run1(k::BarsLast, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_BARSSINCE) {
  (void)parser, (void)index, (void)func;
  return Run1(k::BarsSince, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_BARSSINCEN) {
  (void)parser, (void)index, (void)func;
  return Run2(k::BarsSinceWithin, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_BARSNEXT) {
  (void)parser, (void)index, (void)func;
  return Run1(k::BarsNext, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_BARSLASTCOUNT) {
  (void)parser, (void)index, (void)func;
  return Run1(k::BarsLastCount, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_COUNT) {
  (void)parser, (void)index, (void)func;
  return Run2(k::CountTrue, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_SUMBAR) {
  (void)parser, (void)index, (void)func;
  return Run2(k::SumBars, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_TOPRANGE) {
  (void)parser, (void)index, (void)func;
  return Run1(k::TopRange, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_LOWRANGE) {
  (void)parser, (void)index, (void)func;
  return Run1(k::LowRange, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_VALUEWHEN) {
  (void)parser, (void)index, (void)func;
  return Run2(k::ValueWhen, barCount, out, payloads, payloadCount);
}
