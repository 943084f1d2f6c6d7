// K-line and index quote built-ins: the prices, volume, amount and breadth counts of the
// security's bars and of the main index's bars aligned to them. None takes an argument; each
// writes every bar it has a record for.
#include <cstdint>
#include <vector>

#include "ParserBase.h"
#include "builtins/Handlers.h"

namespace {

// Reads one field of a bar as a double: single-precision prices widen exactly.
using FieldReader = double (*)(const KLINE_ITEM& bar);

double OpenOf(const KLINE_ITEM& b) { return static_cast<double>(float{b.open}); }
double HighOf(const KLINE_ITEM& b) { return static_cast<double>(float{b.high}); }
double LowOf(const KLINE_ITEM& b) { return static_cast<double>(float{b.low}); }
double CloseOf(const KLINE_ITEM& b) { return static_cast<double>(float{b.close}); }
double AmountOf(const KLINE_ITEM& b) { return double{b.amount}; }
double VolumeOf(const KLINE_ITEM& b) { return double{b.volume}; }
double AdvanceOf(const KLINE_ITEM& b) { return static_cast<double>(uint16_t{b.advance}); }
double DeclineOf(const KLINE_ITEM& b) { return static_cast<double>(uint16_t{b.decline}); }

// out[i] = read(bars[i]) / divisor for every bar the source holds (at most barCount).
void CopyField(const KLINE_ITEM* bars, int64_t available, int barCount, void* out,
               FieldReader read, double divisor = 1.0) {
  if (out == nullptr || bars == nullptr || barCount <= 0) return;
  double* o = static_cast<double*>(out);
  const int64_t n = available < barCount ? available : barCount;
  if (divisor == 1.0) {
    for (int64_t i = 0; i < n; ++i) o[i] = read(bars[i]);
  } else {
    for (int64_t i = 0; i < n; ++i) o[i] = read(bars[i]) / divisor;
  }
}

void FromBars(CMyParserBase* parser, int barCount, void* out, FieldReader read,
              double divisor = 1.0) {
  if (parser == nullptr) return;
  const std::vector<KLINE_ITEM>& v = parser->m_vecKLine;
  CopyField(v.data(), static_cast<int64_t>(v.size()), barCount, out, read, divisor);
}

// HIGH and CLOSE read the engine's raw bar copy when it has one (it holds barCount records).
void FromRawOrBars(CMyParserBase* parser, int barCount, void* out, FieldReader read) {
  if (parser == nullptr) return;
  if (parser->m_pKLine != nullptr) {
    CopyField(parser->m_pKLine, barCount, barCount, out, read);
  } else {
    FromBars(parser, barCount, out, read);
  }
}

void FromIndexBars(CMyParserBase* parser, int barCount, void* out, FieldReader read,
                   double divisor = 1.0) {
  if (parser == nullptr) return;
  const std::vector<KLINE_ITEM>& v = parser->m_vecIndexKLine;
  CopyField(v.data(), static_cast<int64_t>(v.size()), barCount, out, read, divisor);
}

bool IsOneOf(unsigned v, std::initializer_list<unsigned> set) {
  for (unsigned s : set) {
    if (s == v) return true;
  }
  return false;
}

// VOL's unit: hands of 100 shares for the stock-like types, 10 for bond-like types, in the
// markets 0, 1 and 8; raw volume everywhere else.
double VolumeDivisor(const STOCK_INFO& info) {
  const unsigned market = uint32_t{info.market};
  const unsigned type = uint8_t{info.securityType};
  if (market != 0 && market != 1 && market != 8) return 1.0;
  if (IsOneOf(type, {1, 2, 3, 5, 6, 7, 9, 10, 13, 14, 15, 16, 17, 18, 19, 21, 40, 80, 81, 168,
                     169})) {
    return 100.0;
  }
  if (IsOneOf(type, {4, 8, 171})) return 10.0;
  return 1.0;
}

}  // namespace

// A handler that copies one field of the bars (or of the index's bars): one row of the table.
#define LUMO_QUOTE_HANDLER(fn, from, ...)                        \
  LUMO_HANDLER(fn) {                                             \
    (void)index, (void)func, (void)payloads, (void)payloadCount; \
    from(parser, barCount, out, __VA_ARGS__);                    \
    return out;                                                  \
  }

LUMO_QUOTE_HANDLER(HighSeries, FromRawOrBars, HighOf)

LUMO_HANDLER(Builtin_H) { return HighSeries(parser, index, barCount, out, func, payloads, payloadCount); }

LUMO_QUOTE_HANDLER(Builtin_CLOSE, FromRawOrBars, CloseOf)

LUMO_HANDLER(Builtin_C) {
  return Builtin_CLOSE(parser, index, barCount, out, func, payloads, payloadCount);
}

LUMO_QUOTE_HANDLER(Builtin_LOW, FromBars, LowOf)

LUMO_HANDLER(Builtin_L) { return Builtin_LOW(parser, index, barCount, out, func, payloads, payloadCount); }

LUMO_QUOTE_HANDLER(Builtin_OPEN, FromBars, OpenOf)

LUMO_HANDLER(Builtin_O) { return Builtin_OPEN(parser, index, barCount, out, func, payloads, payloadCount); }

LUMO_HANDLER(Builtin_VOL) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  if (parser == nullptr) return out;
  FromBars(parser, barCount, out, VolumeOf, VolumeDivisor(parser->m_stockInfo));
  return out;
}

LUMO_HANDLER(Builtin_V) { return Builtin_VOL(parser, index, barCount, out, func, payloads, payloadCount); }

LUMO_QUOTE_HANDLER(Builtin_VOL2, FromBars, VolumeOf)
LUMO_QUOTE_HANDLER(Builtin_AMOUNT, FromBars, AmountOf)
LUMO_QUOTE_HANDLER(Builtin_ADVANCE, FromBars, AdvanceOf)
LUMO_QUOTE_HANDLER(Builtin_DECLINE, FromBars, DeclineOf)
LUMO_QUOTE_HANDLER(Builtin_INDEXO, FromIndexBars, OpenOf)
LUMO_QUOTE_HANDLER(Builtin_INDEXH, FromIndexBars, HighOf)
LUMO_QUOTE_HANDLER(Builtin_INDEXL, FromIndexBars, LowOf)
LUMO_QUOTE_HANDLER(Builtin_INDEXC, FromIndexBars, CloseOf)
LUMO_QUOTE_HANDLER(Builtin_INDEXA, FromIndexBars, AmountOf)
LUMO_QUOTE_HANDLER(Builtin_INDEXV, FromIndexBars, VolumeOf, 100.0)
LUMO_QUOTE_HANDLER(Builtin_INDEXADV, FromIndexBars, AdvanceOf)
LUMO_QUOTE_HANDLER(Builtin_INDEXDEC, FromIndexBars, DeclineOf)
