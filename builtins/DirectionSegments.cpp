// Direction segments and derived bar series: DHIGH, DLOW, DCLOSE, DOPEN and DVOL (the high,
// low, close, open and volume of the run of bars whose closes move the same way), TR (the
// range of each bar) and LFS (a smoothed ratio of the turnover series). None takes an
// argument. The D-family builds its closes and values through the quote handlers, so they are
// exactly what CLOSE, HIGH, LOW, OPEN and VOL give, and hands them to the kernels of
// DirectionSegmentKernels.h.
#include <cfloat>
#include <cstdint>
#include <vector>

#include "ParserBase.h"
#include "builtins/DirectionSegmentKernels.h"
#include "builtins/Handlers.h"

namespace {

namespace k = lumo::kernels;

using QuoteHandler = void* (*)(CMyParserBase*, int, int, void*, CFunction*, void* const*, int);

// A null-filled working series of the bar count, filled by one quote handler.
std::vector<double> QuoteSeries(QuoteHandler handler, CMyParserBase* parser, int index,
                                int barCount, CFunction* func) {
  std::vector<double> series(static_cast<size_t>(barCount), DBL_MAX);
  handler(parser, index, barCount, series.data(), func, nullptr, 0);
  return series;
}

void* Segments(QuoteHandler valueHandler, k::SegmentMember member, CMyParserBase* parser,
               int index, int barCount, void* out, CFunction* func) {
  if (parser == nullptr || out == nullptr || barCount <= 0) return out;  // no bar to read
  const std::vector<double> close = QuoteSeries(Builtin_CLOSE, parser, index, barCount, func);
  std::vector<double> value;
  if (valueHandler != nullptr) value = QuoteSeries(valueHandler, parser, index, barCount, func);
  k::DirectionSegments(close.data(), value.empty() ? nullptr : value.data(), barCount, member,
                       static_cast<double*>(out));
  return out;
}

}  // namespace

// A handler that is one member of the direction segments, read from the series of valueHandler
// (null: the close): one row of the table.
#define LUMO_SEGMENT_HANDLER(fn, valueHandler, member)                         \
  LUMO_HANDLER(fn) {                                                           \
    (void)payloads, (void)payloadCount;                                        \
    return Segments(valueHandler, member, parser, index, barCount, out, func); \
  }

LUMO_SEGMENT_HANDLER(Builtin_DHIGH, HighSeries, k::SegmentMember::kHigh)
LUMO_SEGMENT_HANDLER(Builtin_DLOW, Builtin_LOW, k::SegmentMember::kLow)
LUMO_SEGMENT_HANDLER(Builtin_DCLOSE, nullptr, k::SegmentMember::kClose)
LUMO_SEGMENT_HANDLER(Builtin_DOPEN, Builtin_OPEN, k::SegmentMember::kOpen)
LUMO_SEGMENT_HANDLER(Builtin_DVOL, Builtin_VOL, k::SegmentMember::kVolume)

LUMO_HANDLER(Builtin_TR) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  if (parser == nullptr || out == nullptr || barCount <= 0) return out;
  const std::vector<KLINE_ITEM>& bars = parser->m_vecKLine;
  const int64_t n = static_cast<int64_t>(bars.size()) < barCount ? static_cast<int64_t>(bars.size()) : barCount;
  double* o = static_cast<double*>(out);
  for (int64_t i = 0; i < n; ++i) {
    const KLINE_ITEM& bar = bars[static_cast<size_t>(i)];
    o[i] = static_cast<double>(float{bar.high}) - static_cast<double>(float{bar.low});
  }
  return out;
}

LUMO_HANDLER(Builtin_LFS) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  if (parser == nullptr || out == nullptr || barCount <= 0 || parser->m_pTurnover == nullptr) return out;
  k::SmoothedTurnoverRatio(parser->m_pTurnover, barCount, static_cast<double*>(out));
  return out;
}
