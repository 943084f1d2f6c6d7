/*
 * Builds the values and syntax-tree nodes of a formula inside a CVQHelper, which registers the
 * strings, number series and decorations made here and frees them with its other blocks. Each
 * Create function rejects a null helper first, then allocates, then sets the type tag together
 * with the one payload pointer that matches it. Values hold bare pointers, so copies share their
 * payload.
 */
#include "Values.h"

#include <stdexcept>

using VQHELPER::CVQHelper;

const char* ValueTypeLabel(int type) {
  switch (type) {
    case VALUE_NUMBER: return "数值";
    case VALUE_STRING: return "字符串";
    case VALUE_STRINGLIST: return "字符串序列";
    default: return "未知";
  }
}

CValue::~CValue() = default;

void InitDecorate(DECORATE* d) {
  if (d == nullptr) return;
  d->itemKind = DECORATE_MERGED;
  d->lineStyle = 0;
  d->color = -1;
  d->thickness = 1;
}

// Applies only the attribute that itemKind names: a DECORATE_COLOR item changes the colour and
// leaves line style and thickness as earlier items set them. For a repeated kind the last item
// wins.
void MergeDecorate(DECORATE* merged, const DECORATE* item) {
  if (merged == nullptr || item == nullptr) return;
  switch (item->itemKind) {
    case DECORATE_COLOR: merged->color = item->color; break;
    case DECORATE_LINESTYLE: merged->lineStyle = item->lineStyle; break;
    case DECORATE_THICKNESS: merged->thickness = item->thickness; break;
    default: break;
  }
  merged->itemKind = DECORATE_MERGED;
}

namespace {
CVQHelper& Need(CVQHelper* helper) {
  if (helper == nullptr) throw std::invalid_argument("null series helper");
  return *helper;
}
}  // namespace

DECORATE* CreateDecorate(CVQHelper* helper) {
  // AllocBlock does not clear the memory, so InitDecorate must run before any read. The non-null
  // destructor, though it does nothing, makes DetachBlock refuse this block.
  auto* d = static_cast<DECORATE*>(Need(helper).AllocBlock(static_cast<int>(sizeof(DECORATE)), &VQHELPER::DestroyNothing));
  InitDecorate(d);
  return d;
}

CExpress::CExpress()
    : m_nKind(EXPRESS_NEW), m_pValue(nullptr), m_pFunction(nullptr), m_decorate{}, m_pDrawBlock(nullptr) {
  // The zeros from m_decorate{} are not the defaults: colour must be -1 and thickness 1.
  InitDecorate(&m_decorate);
}

CExpress::~CExpress() = default;

CStatement::~CStatement() = default;

CProgram::~CProgram() = default;

void CProgram::AddStatement(CStatement* statement) { m_vecStatement.push_back(statement); }

CValue* CreateEmptyValue(CVQHelper* helper) { return Need(helper).New<CValue>(); }

CValue* CreateSeriesValue(double* series, CVQHelper* helper) {
  CValue* v = Need(helper).New<CValue>();
  v->m_nType = VALUE_NUMBER;
  v->m_pSeries = series;
  return v;
}

// Spreads a constant over the helper's current bar count: 5 with three bars gives {5, 5, 5}. A
// later SetBarCount does not resize it.
CValue* CreateNumberValue(double value, CVQHelper* helper) {
  return CreateSeriesValue(Need(helper).CreateDoubleArray(value), helper);
}

CValue* CreateStringValue(const char* text, CVQHelper* helper) {
  CVQHelper& h = Need(helper);
  // Null text becomes an empty string.
  std::string* s = h.NewString(text != nullptr ? std::string(text) : std::string());
  CValue* v = h.New<CValue>();
  v->m_nType = VALUE_STRING;
  v->m_pString = s;
  return v;
}

CValue* CreateStringListValue(CVQHelper* helper) {
  CVQHelper& h = Need(helper);
  std::vector<std::string>* list = h.NewStringList();
  CValue* v = h.New<CValue>();
  v->m_nType = VALUE_STRINGLIST;
  v->m_pStringList = list;
  return v;
}

CValue* CreateDrawValue(FORMULA_FUNCTION_OUTPUT* block, CVQHelper* helper) {
  CValue* v = Need(helper).New<CValue>();
  v->m_nType = VALUE_DRAW;
  v->m_pDrawBlock = block;
  return v;
}

// Copies pointers, not contents: a change to the series or string through one value shows in the
// other, and the payload must outlive both.
void ShareValue(CValue* target, const CValue& source) {
  target->m_pDrawBlock = source.m_pDrawBlock;
  target->m_pSeries = source.m_pSeries;
  target->m_pString = source.m_pString;
  target->m_pStringList = source.m_pStringList;
  target->m_nType = source.m_nType;
}

CValue* CopyValue(const CValue* source, CVQHelper* helper) {
  CValue* v = Need(helper).New<CValue>();
  if (source != nullptr) ShareValue(v, *source);
  return v;
}

CExpress* CreateExpress(CVQHelper* helper) { return Need(helper).New<CExpress>(); }

CStatement* CreateStatement(CVQHelper* helper) { return Need(helper).New<CStatement>(); }

CProgram* CreateProgram(CVQHelper* helper) { return Need(helper).New<CProgram>(); }
