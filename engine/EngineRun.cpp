// Running formulas on an engine: source text, a stored formula by type and name, a FORMULA
// record, a FORMULA record with extra named series.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Formula.h"
#include "FunctionInfo.h"
#include "builtins/BarOnlyHandlers.h"
#include "FormulaCore.h"
#include "FormulaStore.h"
#include "engine/EngineMessages.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/FormulaParameters.h"
#include "engine/ProgramCache.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"
#include "store/FormulaList.h"
#include "store/StoreConnection.h"

namespace {

// Walks a statement: true when every call in it reads only bars and arguments; its number
// literals are appended to literals and its top call is stored in top (null without one);
// variables, when not null, receives the variables it reads.
bool ReadsOnlyBars(CStatement* statement, std::vector<CValue*>& literals, CFunction** top,
                   std::vector<const CExpress*>* variables = nullptr) {
  *top = nullptr;
  if (statement == nullptr || statement->m_vecExpress.empty()) return true;
  std::vector<CExpress*> nodes{statement->m_vecExpress.front()};
  while (!nodes.empty()) {
    CExpress* node = nodes.back();
    nodes.pop_back();
    if (node == nullptr) continue;
    if (node->m_nKind == EXPRESS_LITERAL) {
      if (node->m_pValue != nullptr && node->m_pValue->m_nType == VALUE_NUMBER) literals.push_back(node->m_pValue);
      continue;
    }
    if (node->m_nKind == EXPRESS_VARIABLE && variables != nullptr) variables->push_back(node);
    if (node->m_nKind != EXPRESS_CALL || node->m_pFunction == nullptr) continue;
    if (!ReadsOnlyBarsAndArguments(node->m_pFunction->handler)) return false;
    if (*top == nullptr) *top = node->m_pFunction;
    for (CExpress* argument : node->m_pFunction->args) nodes.push_back(argument);
  }
  return true;
}

// Before a statement: when every call in it reads only bars and arguments and it does not
// read the number variable it assigns, its top call writes straight into that variable's
// series. Nothing reads the variable while the statement runs (its top call runs last and
// no handler reads more than its payloads), so the variable ends as the copy of the result
// would have left it, in the same memory, which whoever holds its address keeps seeing.
void TargetStatementVariable(CEngineParser& parser, CStatement* statement) {
  parser.m_pTargetCall = nullptr;
  parser.m_pTargetSeries = nullptr;
  if (statement == nullptr || statement->m_vecName.empty()) return;
  if (statement->m_nKind != STATEMENT_ASSIGN && statement->m_nKind != STATEMENT_OUTPUT) return;
  std::vector<CValue*> literals;
  std::vector<const CExpress*> variables;
  CFunction* top = nullptr;
  if (!ReadsOnlyBars(statement, literals, &top, &variables) || top == nullptr) return;
  if (top->info.resultType != VALUE_NUMBER) return;
  CValue* target = parser.GetVar(statement->m_vecName.front().c_str());
  if (target == nullptr || target->m_nType != VALUE_NUMBER || target->m_pSeries == nullptr) return;
  if (!parser.m_pHelper->Registry().IsRegistered(target->m_pSeries)) return;
  for (const CExpress* variable : variables) {
    const CValue* read = parser.GetVar(variable->m_strName.c_str());
    if (read == nullptr || read == target || read->m_pSeries == target->m_pSeries) return;
  }
  parser.m_pTargetCall = top;
  parser.m_pTargetSeries = target->m_pSeries;
}

// After a statement has run and its value is in its variable: when every call in it reads
// only bars and arguments (so no payload pointer was kept anywhere, a drawing block
// included), its value and its literal series are read by nobody and go back to the engine.
// Kept literals stay for the next run.
void ReleaseStatementTemporaries(CEngineParser& parser, CStatement* statement) {
  parser.m_pTargetCall = nullptr;
  parser.m_pTargetSeries = nullptr;
  std::vector<CValue*> literals;
  CFunction* top = nullptr;
  if (!ReadsOnlyBars(statement, literals, &top)) return;
  CValue* target = statement->m_vecName.empty() ? nullptr : parser.GetVar(statement->m_vecName.front().c_str());
  if (top != nullptr && top->result != nullptr && top->result->m_nType == VALUE_NUMBER) {
    if (target != nullptr && top->result->m_pSeries == target->m_pSeries)
      top->result->m_pSeries = nullptr;  // the variable's own series: forgotten, not freed
    else if (parser.ReleaseTemporarySeries(top->result->m_pSeries))
      top->result->m_pSeries = nullptr;
  }
  for (CValue* literal : literals) {
    if (literal->m_pSeries != nullptr) parser.ReleaseLiteral(literal);
  }
}

// Before a run: when every statement reads only bars and arguments, the literals not kept
// across runs give their series back until their statement reads them. A kept program's
// literals whose series the last run gave back are filled from the values kept with it.
void DeferProgramLiterals(CEngineParser& parser, CProgram* program, const CProgramCache::Entry* kept) {
  std::vector<CValue*> literals;
  bool barOnly = true;
  for (CStatement* statement : program->m_vecStatement) {
    CFunction* top = nullptr;
    if (!ReadsOnlyBars(statement, literals, &top)) {
      barOnly = false;
      break;
    }
  }
  parser.DeferLiterals(barOnly ? literals : std::vector<CValue*>());
  if (kept == nullptr || parser.m_pHelper->GetBarCount() < 1) return;
  for (const auto& [literal, value] : kept->literals) {
    if (literal->m_pSeries == nullptr) parser.m_vecDeferredLiterals.emplace_back(literal, value);
  }
}

// While a kept program runs, its literals' evaluations share one value each.
class LiteralCopiesScope {
 public:
  LiteralCopiesScope(CMyParserBase& ctx, CProgramCache::Entry* kept) : m_ctx(ctx) {
    m_ctx.m_pLiteralCopies = kept != nullptr ? &kept->literalCopies : nullptr;
  }
  ~LiteralCopiesScope() { m_ctx.m_pLiteralCopies = nullptr; }
  LiteralCopiesScope(const LiteralCopiesScope&) = delete;
  LiteralCopiesScope& operator=(const LiteralCopiesScope&) = delete;

 private:
  CMyParserBase& m_ctx;
};

// Frees temporaries only while the statements run.
class ReleasingScope {
 public:
  explicit ReleasingScope(CEngineParser& parser) : m_parser(parser) { m_parser.m_bReleaseTemporaries = true; }
  ~ReleasingScope() { m_parser.m_bReleaseTemporaries = false; }
  ReleasingScope(const ReleasingScope&) = delete;
  ReleasingScope& operator=(const ReleasingScope&) = delete;

 private:
  CEngineParser& m_parser;
};

void WriteError(char* err, const char* text) {
  if (err != nullptr) CopyBounded(err, kRunErrorSize, text != nullptr ? text : "");
}

// Compiles source, or takes the program the engine kept for it when nothing a compile reads
// has changed; the kept entry or null.
CProgramCache::Entry* Compile(CFormulaCore* core, CProgramCache& cache, const char* source, bool& compiled) {
  CMyParserBase& ctx = core->Context();
  CProgramCache::Entry* kept = cache.Find(source, ctx);
  if (kept != nullptr) {
    cache.Apply(*kept, ctx);
    compiled = true;
    return kept;
  }
  const bool keep = cache.m_bEnabled && core->Helper()->GetBarCount() >= 1;
  CompileTables before;
  if (keep) before = CompileTables::Capture(ctx);
  core->m_lexer.SetInputString(source);
  compiled = core->m_parser.Parse();
  if (!compiled) {
    cache.Clear();
    return nullptr;
  }
  return keep ? cache.Keep(source, std::move(before), ctx) : nullptr;
}

OUTPUT_CURSOR* CompileAndRun(CFormulaCore* core, const char* source, int* barCount, char* err) {
  CMyParserBase& ctx = core->Context();
  ctx.m_nPeriod = core->m_nPeriod;
  VQHELPER::CVQHelper* helper = core->Helper();
  CProgramCache& cache = EngineProgramCache(ctx);
  try {
    bool compiled = false;
    CProgramCache::Entry* kept = Compile(core, cache, source != nullptr ? source : "", compiled);
    if (!compiled) {
      std::string text;
      ctx.GetErrInfo(text);
      WriteError(err, text.c_str());
      return nullptr;
    }
    if (helper->GetBarCount() >= 1 && ctx.m_pProgram != nullptr) {
      ReleasingScope releasing(core->m_parser);
      LiteralCopiesScope copies(ctx, kept);
      DeferProgramLiterals(core->m_parser, ctx.m_pProgram, kept);
      for (CStatement* statement : ctx.m_pProgram->m_vecStatement) {
        TargetStatementVariable(core->m_parser, statement);
        ctx.ExecStatement(0, statement);
        ReleaseStatementTemporaries(core->m_parser, statement);
      }
      core->m_parser.TrimSpares();
    }
    // The output walk hands out the bar times: built here, where a failure is the run's.
    ctx.CompleteMarketData(MARKET_DATA_BAR_TIMES);
    if (barCount != nullptr) *barCount = helper->GetBarCount();
    return cache.NewCursor(helper);
  } catch (...) {
    // A run cut short leaves its programs' calls holding what it made: none is reused.
    cache.Clear();
    throw;
  }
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
    char listError[kRunErrorSize] = "";
    CFormulaList* list = FORMULA_DB_GetFormulaList(listError, kRunErrorSize);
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
      // A store that another program held locked gave no list: that is no proof that the
      // formula is missing, and the lock's message says so.
      const bool locked = (list == nullptr || !list->Loaded()) && IsStoreLockedMessage(listError);
      WriteError(err, locked ? listError : kMsgFormulaNotFound);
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
