/*
 * Finds a handler's row in a table of bar fields and, on the first request, runs that row's first
 * handler over all the bars to fill a vector in the slot of the same index. Later requests compare
 * the current bar buffers, counts and security identity with those noted at build time, and get
 * the vector only if they agree.
 */
#include "builtins/BarFieldSeries.h"

#include <cfloat>
#include <cstdint>

#include "ParserBase.h"
#include "builtins/Handlers.h"

namespace {

// Each field's handler, the short name's first: the one that fills its shared series.
struct FieldHandlers {
  BuiltinHandler build;
  BuiltinHandler alias;
};

const FieldHandlers kFieldHandlers[] = {
    {HighSeries, Builtin_H},        {Builtin_CLOSE, Builtin_C},  {Builtin_LOW, Builtin_L},
    {Builtin_OPEN, Builtin_O},      {Builtin_VOL, Builtin_V},    {Builtin_VOL2, Builtin_VOL2},
    {Builtin_AMOUNT, Builtin_AMOUNT}, {Builtin_ADVANCE, Builtin_ADVANCE},
    {Builtin_DECLINE, Builtin_DECLINE}};

// Both names of a field lead to one slot: Builtin_CLOSE and Builtin_C each give 1.
int FieldOf(BuiltinHandler handler) {
  if (handler == nullptr) return -1;
  for (int f = 0; f < static_cast<int>(sizeof kFieldHandlers / sizeof kFieldHandlers[0]); ++f) {
    if (kFieldHandlers[f].build == handler || kFieldHandlers[f].alias == handler) return f;
  }
  return -1;
}

}  // namespace

const double* CBarFieldSeries::Get(CMyParserBase& parser, BuiltinHandler handler) {
  // A row number of the table is used directly as an index into m_fields, so the two sizes must
  // agree.
  static_assert(sizeof kFieldHandlers / sizeof kFieldHandlers[0] == kFields);
  const int f = FieldOf(handler);
  if (f < 0 || parser.m_pHelper == nullptr) return nullptr;
  const int barCount = parser.m_pHelper->GetBarCount();
  if (barCount < 1) return nullptr;
  Source now;
  now.raw = parser.m_pKLine;
  now.bars = parser.m_vecKLine.data();
  now.records = parser.m_vecKLine.size();
  now.barCount = barCount;
  now.market = uint32_t{parser.m_stockInfo.market};
  now.securityType = uint8_t{parser.m_stockInfo.securityType};
  Field& field = m_fields[f];
  if (field.built) return field.source == now ? field.values.data() : nullptr;
  // Exactly what the handler writes into a result that arrives null-filled.
  field.values.assign(static_cast<size_t>(barCount), DBL_MAX);
  kFieldHandlers[f].build(&parser, 0, barCount, field.values.data(), nullptr, nullptr, 0);
  // Set only after the handler has returned: if it throws, the field still counts as not built and
  // the next read starts over.
  field.source = now;
  field.built = true;
  return field.values.data();
}

// A plain parser shares nothing: every read runs the field's handler.
const double* CMyParserBase::SharedBarField(const CFunction*) { return nullptr; }
