#include "builtins/BarOnlyHandlers.h"

#include <algorithm>

#include "ParserBase.h"
#include "builtins/Handlers.h"

namespace {

const BuiltinHandler kBarOnly[] = {
    // bar fields
    HighSeries, Builtin_H, Builtin_CLOSE, Builtin_C, Builtin_LOW, Builtin_L, Builtin_OPEN, Builtin_O,
    Builtin_VOL, Builtin_V, Builtin_VOL2, Builtin_AMOUNT, Builtin_ADVANCE, Builtin_DECLINE,
    // moving averages and window sums
    Builtin_MA, Builtin_SUM, Builtin_MULAR, Builtin_EMA, Builtin_EXPMA, Builtin_EXPMEMA, Builtin_SMA,
    Builtin_MEMA, Builtin_DMA, Builtin_WMA, Builtin_TMA, Builtin_XMA,
    // offsets and window extremes
    Builtin_REF, Builtin_HHV, Builtin_LLV, Builtin_HHVBARS, Builtin_LLVBARS, Builtin_REFV, Builtin_REFX,
    Builtin_REFXV,
    // operators
    Builtin_OP_ADD, Builtin_OP_SUB, Builtin_OP_MUL, Builtin_OP_DIV, Builtin_OP_LE, Builtin_OP_GE,
    Builtin_OP_EQ, Builtin_OP_NE, Builtin_OP_G, Builtin_OP_L, Builtin_OP_AND, Builtin_OP_OR,
    Builtin_OP_NEG, Builtin_MOD, Builtin_NOT};

// Each copies field(bar i) for i below min(bars held, bar count) and nothing else.
const BuiltinHandler kBarFields[] = {HighSeries, Builtin_H,    Builtin_CLOSE,  Builtin_C,       Builtin_LOW,
                                     Builtin_L,  Builtin_OPEN, Builtin_O,      Builtin_VOL,     Builtin_V,
                                     Builtin_VOL2, Builtin_AMOUNT, Builtin_ADVANCE, Builtin_DECLINE};

}  // namespace

bool IsBarField(BuiltinHandler handler) {
  for (BuiltinHandler h : kBarFields) {
    if (h == handler) return true;
  }
  return false;
}

bool WritesEveryBar(const CMyParserBase& parser, BuiltinHandler handler) {
  const VQHELPER::CVQHelper* helper = parser.m_pHelper;
  if (helper == nullptr || parser.m_vecKLine.size() < static_cast<size_t>(std::max(helper->GetBarCount(), 0)))
    return false;
  return IsBarField(handler);
}

bool ReadsOnlyBarsAndArguments(BuiltinHandler handler) {
  for (BuiltinHandler h : kBarOnly) {
    if (h == handler) return true;
  }
  return false;
}
