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
    Builtin_OP_NEG, Builtin_MOD, Builtin_NOT,
    // bar counting and searches over conditions (each one kernel over its payloads)
    Builtin_CONST, Builtin_REVERSE, Builtin_BARPOS, Builtin_CURRBARSCOUNT, Builtin_TOTALBARSCOUNT,
    Builtin_ISLASTBAR, Builtin_BARSCOUNT, Builtin_BARSLAST, Builtin_BARSSINCE, Builtin_BARSSINCEN,
    Builtin_BARSNEXT, Builtin_BARSLASTCOUNT, Builtin_COUNT, Builtin_SUMBAR, Builtin_TOPRANGE,
    Builtin_LOWRANGE, Builtin_VALUEWHEN,
    // logic and per-bar maths (RAND, which reads the random generator, and TESTSKIP, which
    // sets the stop flag, are not among them)
    Builtin_CROSS, Builtin_LONGCROSS, Builtin_UPNDAY, Builtin_DOWNNDAY, Builtin_NDAY, Builtin_EXIST,
    Builtin_EVERY, Builtin_ANY, Builtin_ALL, Builtin_LAST, Builtin_IF, Builtin_IFN, Builtin_RANGE,
    Builtin_BETWEEN, Builtin_MAX, Builtin_MIN, Builtin_ABS, Builtin_ACOS, Builtin_ASIN, Builtin_ATAN,
    Builtin_COS, Builtin_SIN, Builtin_TAN, Builtin_EXP, Builtin_LN, Builtin_LOG, Builtin_SQRT,
    Builtin_POW, Builtin_CEILING, Builtin_FLOOR, Builtin_INTPART, Builtin_FRACPART, Builtin_ROUND,
    Builtin_SIGN, Builtin_SGN,
    // statistics over argument series (BETA and its split forms read the main index: not here)
    Builtin_AVEDEV, Builtin_DEVSQ, Builtin_VAR, Builtin_VARP, Builtin_STD, Builtin_STDDEV,
    Builtin_FORCAST, Builtin_SLOPE, Builtin_COVAR, Builtin_RELATE, Builtin_BETA2};

// Each copies field(bar i) for i below min(bars held, bar count) and nothing else.
const BuiltinHandler kBarFields[] = {HighSeries, Builtin_H,    Builtin_CLOSE,  Builtin_C,       Builtin_LOW,
                                     Builtin_L,  Builtin_OPEN, Builtin_O,      Builtin_VOL,     Builtin_V,
                                     Builtin_VOL2, Builtin_AMOUNT, Builtin_ADVANCE, Builtin_DECLINE};

// Each writes every bar of its output, the null value where it has no number: the operators
// whatever their operands, and the recursive averages whenever the call carries its series
// (which every compiled call does).
const BuiltinHandler kEveryBar[] = {
    Builtin_OP_ADD, Builtin_OP_SUB, Builtin_OP_MUL, Builtin_OP_DIV, Builtin_OP_LE,    Builtin_OP_GE,
    Builtin_OP_EQ,  Builtin_OP_NE,  Builtin_OP_G,   Builtin_OP_L,   Builtin_OP_AND,   Builtin_OP_OR,
    Builtin_OP_NEG, Builtin_MOD,    Builtin_NOT,    Builtin_EMA,    Builtin_EXPMA,    Builtin_EXPMEMA,
    Builtin_SMA,    Builtin_MEMA,   Builtin_DMA,    Builtin_TMA};

}  // namespace

bool IsBarField(BuiltinHandler handler) {
  for (BuiltinHandler h : kBarFields) {
    if (h == handler) return true;
  }
  return false;
}

bool WritesEveryBar(const CMyParserBase& parser, BuiltinHandler handler) {
  for (BuiltinHandler h : kEveryBar) {
    if (h == handler) return true;
  }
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
