// Reading a run's output lines: the two walks and the lookup by name.
#include <cstring>
#include <string_view>

#include "FormulaCore.h"
#include "engine/FormulaCoreHandle.h"
#include "runtime/CaseFold.h"

namespace {

const char kEmptyName[] = "";
constexpr std::string_view kUnnamedPrefix = "<UNNAMED>";

std::string_view LineName(const FORMULA_LINEINFO& line) {
  return std::string_view(line.name, strnlen(line.name, sizeof(line.name)));
}

// The values of a line's variable when it is a number series, else null.
double* LineSeries(CMyParserBase& ctx, const FORMULA_LINEINFO& line) {
  const std::string name(LineName(line));
  CValue* value = ctx.GetVar(name.c_str());
  if (value == nullptr || value->m_nType != VALUE_NUMBER) return nullptr;
  return value->m_pSeries;
}

void SetBarTimes(CMyParserBase& ctx, OUTPUT_ITEM* item) {
  if (!ctx.m_vecKLineTime.empty()) item->barTimes = ctx.m_vecKLineTime.data();
}

void SetStyle(const FORMULA_LINEINFO& line, OUTPUT_ITEM* item) {
  item->lineStyle = line.lineStyle;
  item->color = line.color;
  item->thickness = line.thickness;
}

// Step 4 and 5 of the walk: a line handed out with its name and its variable's values.
void FillNamedLine(CMyParserBase& ctx, const FORMULA_LINEINFO& line, OUTPUT_ITEM* item) {
  item->name = line.name;
  SetStyle(line, item);
  item->data = LineSeries(ctx, line);
  SetBarTimes(ctx, item);
  const std::string upper = GbkToUpper(LineName(line));
  if (std::string_view(upper).substr(0, kUnnamedPrefix.size()) == kUnnamedPrefix) item->name = kEmptyName;
}

bool ValidIndex(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

}  // namespace

bool FORMULA_CORE_GetNextOutput(CFormulaCore* core, OUTPUT_CURSOR* cursor, OUTPUT_ITEM* item) {
  if (core == nullptr || cursor == nullptr || item == nullptr) return false;
  CMyParserBase& ctx = core->Context();
  const int32_t index = cursor->lineIndex;
  if (!ValidIndex(index, ctx.m_vecOutput.size())) return false;
  const FORMULA_LINEINFO& line = ctx.m_vecOutput[static_cast<size_t>(index)];
  FORMULA_FUNCTION_OUTPUT* draw = line.drawBlock;
  if (draw != nullptr) {
    item->name = nullptr;
    item->data = draw;
    SetStyle(line, item);
    SetBarTimes(ctx, item);
  } else {
    FillNamedLine(ctx, line, item);
  }
  cursor->lineIndex = index + 1;
  return true;
}

bool FORMULA_CORE_GetNextOutput_old(CFormulaCore* core, OUTPUT_CURSOR* cursor, OUTPUT_ITEM* item) {
  if (core == nullptr || cursor == nullptr || item == nullptr) return false;
  CMyParserBase& ctx = core->Context();
  const int32_t drawIndex = cursor->drawIndex;
  if (ValidIndex(drawIndex, ctx.m_vecDrawOutput.size())) {
    item->name = nullptr;
    item->data = ctx.m_vecDrawOutput[static_cast<size_t>(drawIndex)];
    if (ValidIndex(drawIndex, ctx.m_vecOutput.size())) {
      SetStyle(ctx.m_vecOutput[static_cast<size_t>(drawIndex)], item);
    } else {
      // More drawing blocks than lines (a drawing assigned to a plain variable): no line gives
      // a style, so the item carries the defaults of an undecorated line.
      item->lineStyle = 0;
      item->color = -1;
      item->thickness = 1;
    }
    SetBarTimes(ctx, item);
    cursor->drawIndex = drawIndex + 1;
    return true;
  }
  const int32_t lineIndex = cursor->lineIndex;
  if (!ValidIndex(lineIndex, ctx.m_vecOutput.size())) return false;
  FillNamedLine(ctx, ctx.m_vecOutput[static_cast<size_t>(lineIndex)], item);
  cursor->lineIndex = lineIndex + 1;
  return true;
}

double* FORMULA_CORE_GetResult(CFormulaCore* core, OUTPUT_CURSOR* /*cursor*/, const char* name) {
  if (core == nullptr || name == nullptr) return nullptr;
  CMyParserBase& ctx = core->Context();
  for (const FORMULA_LINEINFO& line : ctx.m_vecOutput) {
    if (GbkEqualNoCase(LineName(line), name)) return LineSeries(ctx, line);
  }
  return nullptr;
}
