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

}  // namespace

bool IsFusableEmaPair(const std::vector<CExpress*>& args, size_t at) {
  return at + 1 < args.size() && IsFusableEma(args[at]) && IsFusableEma(args[at + 1]);
}

void RunFusedEmaPair(CMyParserBase& parser, int bar, CFunction* first, std::vector<void*>& firstPayloads,
                     void* firstOut, CFunction* second, std::vector<void*>& secondPayloads, void* secondOut) {
  const int barCount = parser.m_pHelper != nullptr ? parser.m_pHelper->GetBarCount() : 0;
  const double* a[2] = {};
  const double* b[2] = {};
  const bool haveA = lumo::handlers::SeriesArgs(barCount, firstOut, firstPayloads.data(),
                                                static_cast<int>(firstPayloads.size()), 2, a);
  const bool haveB = lumo::handlers::SeriesArgs(barCount, secondOut, secondPayloads.data(),
                                                static_cast<int>(secondPayloads.size()), 2, b);
  if (haveA && haveB && firstOut != secondOut) {
    lumo::kernels::ExponentialAveragePair(a[0], a[1], static_cast<double*>(firstOut), b[0], b[1],
                                          static_cast<double*>(secondOut), barCount);
    return;
  }
  g_FunctionManage.CallHandler(&parser, bar, first->handler, &firstPayloads, firstOut, first);
  g_FunctionManage.CallHandler(&parser, bar, second->handler, &secondPayloads, secondOut, second);
}
