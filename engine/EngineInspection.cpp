// Questions the host asks while the user edits formulas: they compile, never execute.
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "Formula.h"
#include "FormulaCore.h"
#include "FunctionInfo.h"
#include "engine/EngineMessages.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/FormulaParameters.h"
#include "engine/TemporaryEngine.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"

namespace {

void WriteMessage(char* err, int errSize, const char* text) {
  // A null buffer or a size below 1 drops the message, so a caller may ask for the verdict alone.
  // The text passes through "%s", so a percent sign inside it is not read as a format.
  if (err != nullptr && errSize > 0) FormatBounded(err, static_cast<size_t>(errSize), "%s", text);
}

// The comparison ignores case, so "EnterLong" is accepted as well as "ENTERLONG".
bool IsTradingOutputName(std::string_view name) {
  static constexpr const char* kNames[] = {"ENTERLONG", "EXITLONG", "ENTERSHORT", "EXITSHORT"};
  for (const char* allowed : kNames)
    if (GbkEqualNoCase(name, allowed)) return true;
  return false;
}

// strnlen stops at the field's size, so a name that fills the array without a terminating zero is
// not read past its end.
std::string_view LineName(const FORMULA_LINEINFO& line) {
  return std::string_view(line.name, strnlen(line.name, sizeof(line.name)));
}

// Compiles a stored formula's source with its parameters for one period; true on success.
bool CompileFormula(TemporaryEngine& engine, const FORMULA* formula, int period) {
  engine.Lexer().SetInputString(formula->src != nullptr ? formula->src : "");
  // The parameters go in before Parse, so the source can refer to them by name while it is
  // compiled.
  EnterFormulaParameters(engine.Parser(), formula, period);
  return engine.Parser().Parse();
}

bool RunTestFormula(int type, const char* name, const char* source, const char** paramNames,
                    int paramCount, char* err, int errSize) {
  TemporaryEngine engine;
  if (name != nullptr) engine.Parser().m_strFormulaName = name;
  if (source == nullptr || source[0] == '\0') {
    WriteMessage(err, errSize, kMsgWriteFormula);
    return false;
  }
  engine.Lexer().SetInputString(source);
  if (paramNames != nullptr) {
    // Each parameter is known to the compiler by name only and stands as the constant 0; null
    // entries are skipped.
    for (int i = 0; i < paramCount; ++i)
      if (paramNames[i] != nullptr) engine.Parser().AddConst(paramNames[i], 0.0);
  }
  if (!engine.Parser().Parse()) {
    std::string text;
    engine.Parser().GetErrInfo(text);
    WriteMessage(err, errSize, text.c_str());
    return false;
  }
  const auto& lines = engine.Parser().m_vecOutput;
  // Exactly one line is required: a source that compiles but yields no output fails here just as
  // one with two does.
  if (type == FORMULA_TYPE_SCREENING && lines.size() != 1) {
    WriteMessage(err, errSize, kMsgScreeningOneOutput);
    return false;
  }
  if (type == FORMULA_TYPE_TRADING) {
    // One foreign name among the lines rejects the whole formula; a source without output lines
    // passes this loop.
    for (const FORMULA_LINEINFO& line : lines) {
      if (!IsTradingOutputName(LineName(line))) {
        WriteMessage(err, errSize, kMsgTradingOutputs);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool TestFormula(int type, const char* name, const char* source, int /*reserved*/,
                 const char** paramNames, int paramCount, char* err, int errSize) {
  try {
    return RunTestFormula(type, name, source, paramNames, paramCount, err, errSize);
  } catch (...) {
    // Exceptions end here, so the host sees false and a message instead of a C++ exception
    // crossing the interface.
    WriteMessage(err, errSize, kMsgOutOfMemory);
    return false;
  }
}

bool IsSymbol(const char* text) {
  if (text == nullptr) return false;
  try {
    TemporaryEngine engine;
    engine.Lexer().SetInputString(text);
    // The text is a symbol when it is one identifier and then the end of input (0). "A+B" fails
    // because the second call returns another token. The two calls must stay separate statements
    // in this order, since each one moves the lexer on.
    const int first = engine.Lexer().yylex();
    const int second = engine.Lexer().yylex();
    return first == LEX_IDENT && second == 0;
  } catch (...) {
    return false;
  }
}

// The caller owns the result and gives it back through FORMULA_CORE_ReleaseOutputInfo. Null stands
// for a null formula, a failed compile, a formula without output lines or an exception alike.
OUTPUT_INFO_LIST* FORMULA_CORE_GetOutputInfo(FORMULA* formula) {
  if (formula == nullptr) return nullptr;
  OUTPUT_INFO_LIST* list = nullptr;
  try {
    TemporaryEngine engine;
    if (!CompileFormula(engine, formula, 0)) return nullptr;
    const auto& lines = engine.Parser().m_vecOutput;
    if (lines.empty()) return nullptr;
    list = new OUTPUT_INFO_LIST();
    list->reserved = 0;
    list->first = new OUTPUT_INFO*[lines.size()]();
    // The range first to last holds the finished records, while end marks the array's capacity.
    // With three lines, last starts at first and reaches end after the third record.
    list->last = list->first;
    list->end = list->first + lines.size();
    for (const FORMULA_LINEINFO& line : lines) {
      auto* info = new OUTPUT_INFO();
      CopyBounded(info->name, sizeof(info->name), LineName(line));
      info->lineStyle = line.lineStyle;
      info->color = line.color;
      info->thickness = line.thickness;
      *list->last = info;
      // last moves only after the record is stored, so releasing a partly filled list deletes just
      // the records it holds.
      list->last = list->last + 1;
    }
    return list;
  } catch (...) {
    FORMULA_CORE_ReleaseOutputInfo(list);
    return nullptr;
  }
}

// Both the records and the array come from new in FORMULA_CORE_GetOutputInfo, so only a list from
// there may be passed; null is ignored.
void FORMULA_CORE_ReleaseOutputInfo(OUTPUT_INFO_LIST* list) {
  if (list == nullptr) return;
  OUTPUT_INFO** first = list->first;
  OUTPUT_INFO** last = list->last;
  if (first != nullptr) {
    for (OUTPUT_INFO** p = first; p < last; ++p) delete *p;
    delete[] first;
  }
  delete list;
}

// The answer is 1 for a null formula and 0 when compiling fails or throws; otherwise it is the
// parser's GetConstSum after a compile for the given period.
int FORMULA_CORE_GetCalcMinLen(FORMULA* formula, int period) {
  if (formula == nullptr) return 1;
  try {
    TemporaryEngine engine;
    engine.Helper().SetBarCount(1);
    if (!CompileFormula(engine, formula, period)) return 0;
    return engine.Parser().GetConstSum();
  } catch (...) {
    return 0;
  }
}

const FUNCTION_INFO* FORMULA_CORE_GetFunctionInfo() { return g_FunctionManage.GetFunctionTable(); }

bool FORMULA_CORE_IsNullValue(CFormulaCore* /*core*/, double value) {
  return VQHELPER::CVQHelper::IsNullValue(value);
}

// Each call compiles the formula again to get its output names, then compares them without regard
// to case. A formula that does not compile has no names to match, so the answer is false.
bool CMyParserBase::IsRefFormulaOutputVar(const char* name, FORMULA* formula) {
  if (name == nullptr) return false;
  OUTPUT_INFO_LIST* list = FORMULA_CORE_GetOutputInfo(formula);
  if (list == nullptr) return false;
  bool found = false;
  for (OUTPUT_INFO** p = list->first; p < list->last && !found; ++p)
    found = GbkEqualNoCase(std::string_view((*p)->name, strnlen((*p)->name, sizeof((*p)->name))), name);
  FORMULA_CORE_ReleaseOutputInfo(list);
  return found;
}
