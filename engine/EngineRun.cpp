// Running formulas on an engine: source text, a stored formula by type and name, a FORMULA
// record, a FORMULA record with extra named series.
#include <cstring>
#include <new>
#include <string>

#include "Formula.h"
#include "FormulaCore.h"
#include "FormulaStore.h"
#include "engine/EngineMessages.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/FormulaParameters.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"

namespace {

void WriteError(char* err, const char* text) {
  if (err != nullptr) CopyBounded(err, kRunErrorSize, text != nullptr ? text : "");
}

OUTPUT_CURSOR* CompileAndRun(CFormulaCore* core, const char* source, int* barCount, char* err) {
  CMyParserBase& ctx = core->Context();
  ctx.m_nPeriod = core->m_nPeriod;
  core->m_lexer.SetInputString(source != nullptr ? source : "");
  if (!core->m_parser.Parse()) {
    std::string text;
    ctx.GetErrInfo(text);
    WriteError(err, text.c_str());
    return nullptr;
  }
  VQHELPER::CVQHelper* helper = core->Helper();
  if (helper->GetBarCount() >= 1 && ctx.m_pProgram != nullptr) {
    for (CStatement* statement : ctx.m_pProgram->m_vecStatement) ctx.ExecStatement(0, statement);
  }
  // The output walk hands out the bar times: built here, where a failure is the run's.
  ctx.CompleteMarketData(MARKET_DATA_BAR_TIMES);
  if (barCount != nullptr) *barCount = helper->GetBarCount();
  return static_cast<OUTPUT_CURSOR*>(helper->AllocArray(static_cast<int>(sizeof(OUTPUT_CURSOR)), 1));
}

// Every failure of a run, internal ones included, becomes a null result with a message.
template <class Body>
OUTPUT_CURSOR* GuardedRun(CFormulaCore* core, char* err, Body body) {
  if (core == nullptr) {
    WriteError(err, kMsgNoEngine);
    return nullptr;
  }
  try {
    return body();
  } catch (const std::bad_alloc&) {
    WriteError(err, kMsgOutOfMemory);
  } catch (...) {
    WriteError(err, kMsgRunFailed);
  }
  return nullptr;
}

void EnterExtraConstants(CMyParserBase& ctx, const HOST_VECTOR* extras) {
  if (extras == nullptr) return;
  const size_t count = HostVectorCount(*extras, sizeof(EXTRA_CONST));
  const auto* first = static_cast<const EXTRA_CONST*>(static_cast<const void*>(extras->first));
  for (size_t i = 0; i < count; ++i) {
    // A constant without values would be read on every bar: such an entry is skipped.
    if (first[i].series == nullptr) continue;
    ctx.AddConstSeries(first[i].name.c_str(), first[i].series);
  }
}

}  // namespace

OUTPUT_CURSOR* FORMULA_CORE_ExecSrcCode(CFormulaCore* core, const char* source, int* barCount, char* err) {
  return GuardedRun(core, err, [&] { return CompileAndRun(core, source, barCount, err); });
}

OUTPUT_CURSOR* FORMULA_CORE_Exec(CFormulaCore* core, int type, const char* name, int* barCount, char* err) {
  return GuardedRun(core, err, [&]() -> OUTPUT_CURSOR* {
    CFormulaList* list = FORMULA_DB_GetFormulaList(err, kRunErrorSize);
    const FORMULA* found = nullptr;
    if (list != nullptr && name != nullptr) {
      const int count = FORMULA_DB_GetCount(list);
      for (int i = 0; i < count && found == nullptr; ++i) {
        const FORMULA* f = FORMULA_DB_GetFormula(list, i);
        if (f == nullptr || f->type != type) continue;
        if (GbkEqualNoCase(std::string_view(f->name, strnlen(f->name, sizeof(f->name))), name)) found = f;
      }
    }
    if (found == nullptr) {
      WriteError(err, kMsgFormulaNotFound);
      return nullptr;
    }
    EnterFormulaParameters(core->Context(), found, core->m_nPeriod);
    return CompileAndRun(core, found->src, barCount, err);
  });
}

OUTPUT_CURSOR* FORMULA_CORE_Exec_Formula(CFormulaCore* core, int* barCount, char* err, FORMULA* formula) {
  return GuardedRun(core, err, [&]() -> OUTPUT_CURSOR* {
    if (formula == nullptr) {
      WriteError(err, kMsgNoFormula);
      return nullptr;
    }
    EnterFormulaParameters(core->Context(), formula, core->m_nPeriod);
    return CompileAndRun(core, formula->src, barCount, err);
  });
}

OUTPUT_CURSOR* FORMULA_CORE_Exec_Formula_ExtraConst(CFormulaCore* core, int* barCount, char* err,
                                                    FORMULA* formula, HOST_VECTOR* extras) {
  return GuardedRun(core, err, [&]() -> OUTPUT_CURSOR* {
    if (formula == nullptr) {
      WriteError(err, kMsgNoFormula);
      return nullptr;
    }
    EnterFormulaParameters(core->Context(), formula, core->m_nPeriod);
    EnterExtraConstants(core->Context(), extras);
    return CompileAndRun(core, formula->src, barCount, err);
  });
}

void FORMULA_CORE_Destroy(CFormulaCore* core) { DeleteFormulaCore(core); }
