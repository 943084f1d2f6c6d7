#include "evaluator/FusedCalls.h"

#include "FunctionInfo.h"
#include "ParserBase.h"
#include "builtins/BarOnlyHandlers.h"
#include "builtins/Handlers.h"
#include "builtins/MovingAverageKernels.h"
#include "builtins/SeriesArgs.h"

namespace {

bool IsExponentialAverage(BuiltinHandler handler) {
  return handler == Builtin_EMA || handler == Builtin_EXPMA || handler == Builtin_EXPMEMA;
}

// An argument whose evaluation reads only the engine's bars or a symbol table's value and
// changes nothing another call reads.
bool IsPlainOperand(const CExpress* node) {
  if (node == nullptr) return false;
  switch (node->m_nKind) {
    case EXPRESS_VARIABLE:
    case EXPRESS_LITERAL:
    case EXPRESS_CONST:
      return true;
    case EXPRESS_CALL:
      return node->m_pFunction != nullptr && node->m_pFunction->args.empty() &&
             IsBarField(node->m_pFunction->handler);
    default:
      return false;
  }
}

bool IsFusableEma(const CExpress* node) {
  if (node == nullptr || node->m_nKind != EXPRESS_CALL || node->m_pFunction == nullptr) return false;
  const CFunction* call = node->m_pFunction;
  if (!IsExponentialAverage(call->handler) || call->info.resultType != VALUE_NUMBER) return false;
  if (call->args.size() != 2 || call->drawBlock != nullptr) return false;
  return IsPlainOperand(call->args[0]) && IsPlainOperand(call->args[1]);
}

int BarCount(const CMyParserBase& parser) {
  return parser.m_pHelper != nullptr ? parser.m_pHelper->GetBarCount() : 0;
}

// The series EMA's handler reads (X, N) and the output it writes; false where the handler
// would write nothing.
bool ChainOf(const CMyParserBase& parser, const FusedEma& ema, lumo::kernels::EmaChain* chain) {
  if (ema.call == nullptr || ema.payloads == nullptr || ema.call->result == nullptr) return false;
  void* out = ema.call->result->m_nType == VALUE_NUMBER ? ema.call->result->m_pSeries : nullptr;
  const double* a[2] = {};
  if (!lumo::handlers::SeriesArgs(BarCount(parser), out, ema.payloads->data(),
                                  static_cast<int>(ema.payloads->size()), 2, a))
    return false;
  chain->x = a[0];
  chain->n = ema.literalN ? &ema.n : a[1];
  chain->constantN = ema.literalN;
  chain->out = static_cast<double*>(out);
  return true;
}

}  // namespace

bool IsFusableEmaPair(const std::vector<CExpress*>& args, size_t at) {
  return at + 1 < args.size() && IsFusableEma(args[at]) && IsFusableEma(args[at + 1]);
}

void SettleLiteralCount(CMyParserBase& parser, FusedEma& ema) {
  ema.literalN = false;
  if (ema.call == nullptr || ema.payloads == nullptr || ema.call->args.size() != 2) return;
  CExpress* n = ema.call->args[1];
  if (n == nullptr || n->m_nKind != EXPRESS_LITERAL || n->m_pValue == nullptr ||
      n->m_pValue->m_nType != VALUE_NUMBER || ema.payloads->size() < 2 || (*ema.payloads)[1] == nullptr ||
      BarCount(parser) < 1)
    return;
  // A literal's series holds its one value on every bar and is never written. From here on
  // the payload is not read: the series may be gone.
  ema.n = static_cast<const double*>((*ema.payloads)[1])[0];
  ema.literalN = true;
  if (n->m_pValue->m_pSeries != nullptr) parser.ReleaseLiteral(n->m_pValue);
}

void RunFusedEmaPair(CMyParserBase& parser, const FusedEma& first, const FusedEma& second) {
  lumo::kernels::EmaChain a{}, b{};
  const bool haveA = ChainOf(parser, first, &a);
  const bool haveB = ChainOf(parser, second, &b);
  const int count = BarCount(parser);
  if (haveA && haveB && a.out != b.out) {
    lumo::kernels::ExponentialAveragePair(a, b, count);
    return;
  }
  // One by one, as the two handlers would run; a call without its series writes nothing.
  if (haveA) lumo::kernels::ExponentialAverage(a, count);
  if (haveB) lumo::kernels::ExponentialAverage(b, count);
}
