// Quote snapshot and finance built-ins: the order book and the other fields of the real-time
// quote (ASKPRICE ... ISSELLORDER, DYNAINFO), the finance block (FINANCE, ISSUEDATE), the
// capital records (CAPITAL), the per-security finance series (PFIN) and the minutes since the
// open (FROMOPEN). They read only what the creator loaded into the data context; data it did
// not load reads as zero. The loops are the kernels of SnapshotFinanceKernels.h.
#include <cstdint>
#include <vector>

#include "ParserBase.h"
#include "builtins/Handlers.h"
#include "builtins/SnapshotFinanceKernels.h"
#include "runtime/Numbers.h"

namespace {

namespace k = lumo::kernels;

// The output and the first argument series; false when the call does not carry them.
bool OneSeries(int barCount, void* out, void* const* payloads, int payloadCount, const double** arg) {
  if (barCount < 1 || out == nullptr || payloads == nullptr || payloadCount < 1) return false;
  *arg = static_cast<const double*>(payloads[0]);
  return *arg != nullptr;
}

bool Ready(CMyParserBase* parser, int barCount, void* out) {
  return parser != nullptr && barCount >= 1 && out != nullptr;
}

using LevelKernel = void (*)(const QUOTE_SNAPSHOT&, const double*, int, double*);

void* Levels(LevelKernel kernel, CMyParserBase* parser, int barCount, void* out, void* const* payloads,
             int payloadCount) {
  const double* K = nullptr;
  if (parser != nullptr && OneSeries(barCount, out, payloads, payloadCount, &K))
    kernel(parser->m_quote, K, barCount, static_cast<double*>(out));
  return out;
}

void* Constant(CMyParserBase* parser, int barCount, void* out, double (*value)(const CMyParserBase&)) {
  if (Ready(parser, barCount, out)) k::Constant(value(*parser), barCount, static_cast<double*>(out));
  return out;
}

int CapitalCount(const CMyParserBase& p) {
  const size_t size = p.m_vecCapital.size();
  return size > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(size);
}

}  // namespace

// A handler that reads one side of the quote's order book levels: one row of the table.
#define LUMO_LEVEL_HANDLER(fn, kernel)                                    \
  LUMO_HANDLER(fn) {                                                      \
    (void)index, (void)func;                                              \
    return Levels(kernel, parser, barCount, out, payloads, payloadCount); \
  }

LUMO_LEVEL_HANDLER(Builtin_ASKPRICE, k::AskPrice)
LUMO_LEVEL_HANDLER(Builtin_BIDPRICE, k::BidPrice)
LUMO_LEVEL_HANDLER(Builtin_ASKVOL, k::AskVolume)
LUMO_LEVEL_HANDLER(Builtin_BIDVOL, k::BidVolume)

LUMO_HANDLER(Builtin_BUYVOL) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  return Constant(parser, barCount, out, [](const CMyParserBase& p) { return double{p.m_quote.buyVolume} / 100.0; });
}

LUMO_HANDLER(Builtin_SELLVOL) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  return Constant(parser, barCount, out, [](const CMyParserBase& p) { return double{p.m_quote.sellVolume} / 100.0; });
}

LUMO_HANDLER(Builtin_ISBUYORDER) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  return Constant(parser, barCount, out,
                  [](const CMyParserBase& p) { return uint8_t{p.m_quote.orderSide} == 'B' ? 1.0 : 0.0; });
}

LUMO_HANDLER(Builtin_ISSELLORDER) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  return Constant(parser, barCount, out,
                  [](const CMyParserBase& p) { return uint8_t{p.m_quote.orderSide} == 'S' ? 1.0 : 0.0; });
}

LUMO_HANDLER(Builtin_FROMOPEN) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  return Constant(parser, barCount, out,
                  [](const CMyParserBase& p) { return static_cast<double>(p.m_nMinutesFromOpen); });
}

LUMO_HANDLER(Builtin_ISSUEDATE) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  return Constant(parser, barCount, out, [](const CMyParserBase& p) { return p.m_finance.values[36]; });
}

LUMO_HANDLER(Builtin_CAPITAL) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  if (Ready(parser, barCount, out))
    k::Capital(parser->m_vecCapital.data(), CapitalCount(*parser), barCount, static_cast<double*>(out));
  return out;
}

LUMO_HANDLER(Builtin_FINANCE) {
  (void)index, (void)func;
  const double* N = nullptr;
  if (parser != nullptr && OneSeries(barCount, out, payloads, payloadCount, &N))
    k::Finance(parser->m_finance, parser->m_vecCapital.data(), CapitalCount(*parser), N, barCount,
               static_cast<double*>(out));
  return out;
}

LUMO_HANDLER(Builtin_PFIN) {
  (void)index, (void)func;
  const double* N = nullptr;
  if (parser == nullptr || !OneSeries(barCount, out, payloads, payloadCount, &N)) return out;
  // The series is chosen by the first bar's argument only.
  auto it = parser->m_mapPfin.find(TruncToInt32(N[0]));
  if (it == parser->m_mapPfin.end()) return out;
  const std::vector<PFIN_ITEM>& values = it->second;
  const int count = values.size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(values.size());
  k::PfinSeries(values.data(), count, barCount, static_cast<double*>(out));
  return out;
}

LUMO_HANDLER(Builtin_DYNAINFO) {
  (void)index, (void)func;
  const double* N = nullptr;
  if (parser == nullptr || !OneSeries(barCount, out, payloads, payloadCount, &N)) return out;
  // The bars (last volume, previous closes) come from the engine's raw copy when it has one
  // (it holds barCount records), else from the bar vector.
  const KLINE_ITEM* bars = parser->m_pKLine;
  int barsCount = barCount;
  if (bars == nullptr) {
    const std::vector<KLINE_ITEM>& v = parser->m_vecKLine;
    bars = v.data();
    barsCount = v.size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(v.size());
  }
  k::DynaInfo(parser->m_quote, parser->m_vecCapital.data(), CapitalCount(*parser), bars, barsCount, N,
              barCount, static_cast<double*>(out));
  return out;
}
