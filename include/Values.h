// Runtime values and the compiled-program tree: ValueType, CValue, DECORATE, CExpress,
// CStatement, CProgram and their factories. Every object is created inside an engine's
// allocation registry (VQHelper.h) and dies when that registry is cleared; none of these
// objects frees another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "LumoExport.h"
#include "VQHelper.h"

// Defined with the built-in table (FunctionInfo.h).
struct FORMULA_FUNCTION_OUTPUT;
class CFunction;
// Defined with the evaluator (ParserBase.h).
class CMyParserBase;

// The type of a value.
enum ValueType : int {
  VALUE_NUMBER = 0,      // a series of bar-count doubles
  VALUE_STRING = 1,      // one std::string
  VALUE_STRINGLIST = 2,  // a vector of std::string
  VALUE_DRAW = 3,        // a drawing output block
  VALUE_UNKNOWN = 4,     // no value; answered only by CExpress::GetValueType
};

// The GBK label of a value type in messages: "数值", "字符串", "字符串序列", else "未知".
const char* ValueTypeLabel(int type);

// One runtime value. Exactly one payload member is used, chosen by m_nType. Payloads belong
// to the registry, and several values may share one.
class LUMO_CLASS CValue {
 public:
  CValue() = default;
  virtual ~CValue();

  FORMULA_FUNCTION_OUTPUT* m_pDrawBlock = nullptr;  // type 3
  double* m_pSeries = nullptr;                      // type 0
  std::string* m_pString = nullptr;                 // type 1
  std::vector<std::string>* m_pStringList = nullptr;  // type 2
  ValueType m_nType = VALUE_NUMBER;
};

// Kinds of a DECORATE item.
enum DecorateKind : int {
  DECORATE_COLOR = 0,
  DECORATE_LINESTYLE = 1,
  DECORATE_THICKNESS = 2,
  DECORATE_MERGED = 3,
};

#pragma pack(push, 1)
// The drawing style of an output line (crosses the exported interface).
struct DECORATE {
  int32_t itemKind;   // DecorateKind
  int32_t lineStyle;  // default 0
  int32_t color;      // 0x00BBGGRR; -1 = no colour given
  int32_t thickness;  // default 1
};
#pragma pack(pop)
static_assert(sizeof(DECORATE) == 16, "DECORATE is 16 bytes");
static_assert(offsetof(DECORATE, itemKind) == 0 && offsetof(DECORATE, lineStyle) == 4 &&
                  offsetof(DECORATE, color) == 8 && offsetof(DECORATE, thickness) == 12,
              "DECORATE field offsets");

// Sets {3, 0, -1, 1}. A null pointer is ignored.
void InitDecorate(DECORATE* d);
// Merges one item into a merged set: kind 0 copies color, 1 lineStyle, 2 thickness; any
// other kind changes nothing. The set keeps kind 3. Null pointers are ignored.
void MergeDecorate(DECORATE* merged, const DECORATE* item);
// A registered DECORATE (one 16-byte element with the do-nothing destructor) set by
// InitDecorate.
DECORATE* CreateDecorate(VQHELPER::CVQHelper* helper);

// Node kinds of CExpress.
enum ExpressKind : uint32_t {
  EXPRESS_CALL = 0,      // call of a built-in, an operator or a reference
  EXPRESS_VARIABLE = 1,  // variable (also an output line's variable)
  EXPRESS_LITERAL = 2,   // number, colour or text literal
  EXPRESS_CONST = 3,     // formula parameter
  EXPRESS_ARGLIST = 4,   // argument list, only while parsing
  EXPRESS_NEW = 7,       // kind not yet set
};

// One expression node.
class LUMO_CLASS CExpress {
 public:
  CExpress();
  virtual ~CExpress();

  // Compile-time type of the node. Kind 0: the result type of the call's built-in record
  // (4 without a call); kind 1: m_pValue's type, else the variable's (GetVar), else 4;
  // kinds 2 and 3: m_pValue's type, else the constant's (GetConst), else 4; other kinds 4.
  // Defined with the evaluator, whose symbol tables resolve the names.
  ValueType GetValueType(CMyParserBase* parser);
  // GetValueType is 1 or 2.
  bool IsStringType(CMyParserBase* parser);

  uint32_t m_nKind;
  CValue* m_pValue;
  std::string m_strName;
  CFunction* m_pFunction;
  std::vector<CExpress*> m_vecArgs;
  DECORATE m_decorate;
  FORMULA_FUNCTION_OUTPUT* m_pDrawBlock;
};

// Statement kinds.
enum StatementKind : uint32_t {
  STATEMENT_ASSIGN = 0,  // name := expression
  STATEMENT_OUTPUT = 1,  // name : expression, or an unnamed output
};

// One statement: only the first entry of each vector is used.
class LUMO_CLASS CStatement {
 public:
  CStatement() = default;
  virtual ~CStatement();

  uint32_t m_nKind = STATEMENT_ASSIGN;  // set by the parser
  std::vector<CExpress*> m_vecExpress;
  std::vector<std::string> m_vecName;
};

// A compiled formula: its statements in source order.
class LUMO_CLASS CProgram {
 public:
  CProgram() = default;
  virtual ~CProgram();

  void AddStatement(CStatement* statement);

  std::vector<CStatement*> m_vecStatement;
};

// Factories: each object is registered in helper's registry (AllocBlock of the class size
// with DestroyInPlace of the class) and constructed there. They throw std::bad_alloc on
// allocation failure and std::invalid_argument for a null helper.

// Type 0 with bar-count copies of value.
CValue* CreateNumberValue(double value, VQHELPER::CVQHelper* helper);
// Type 0 wrapping an existing series (not copied).
CValue* CreateSeriesValue(double* series, VQHELPER::CVQHelper* helper);
// Type 1 with a new registered std::string holding a copy of text (null: empty text).
CValue* CreateStringValue(const char* text, VQHELPER::CVQHelper* helper);
// Type 2 with a new registered, empty string list.
CValue* CreateStringListValue(VQHELPER::CVQHelper* helper);
// Type 3 referring to block.
CValue* CreateDrawValue(FORMULA_FUNCTION_OUTPUT* block, VQHELPER::CVQHelper* helper);
// All members zero: type 0 with no series.
CValue* CreateEmptyValue(VQHELPER::CVQHelper* helper);
// A copy of source sharing its payload.
CValue* CopyValue(const CValue* source, VQHELPER::CVQHelper* helper);
// Gives target the type and the payload members of source (shared, not copied).
void ShareValue(CValue* target, const CValue& source);
// Kind 7, no value, empty name, no call, no arguments, default style, no drawing block.
CExpress* CreateExpress(VQHELPER::CVQHelper* helper);
CStatement* CreateStatement(VQHELPER::CVQHelper* helper);
CProgram* CreateProgram(VQHELPER::CVQHelper* helper);
