// Built-in function records: FUNCTION_INFO, the handler signature, CFunction, CFunctionManage,
// the drawing output block FORMULA_FUNCTION_OUTPUT.
//
// Pointer fields are native 64-bit pointers; every record keeps its field order and byte
// packing, so its size is the 32-bit size plus 4 bytes per pointer field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "LumoExport.h"

class CValue;
class CExpress;
class CMyParserBase;
class CFunction;
namespace VQHELPER {
class CVQHelper;
}

// The handler of a built-in or an operator. The five fixed parameters are followed by the
// payload array and its length: one pointer per argument in source order (a number series:
// const double*, a string: const std::string*, a string list: const std::vector<std::string>*;
// a drawing marker argument contributes none), then the trailing entries of the call's kind:
//   fixed count, not drawing:    nothing
//   variadic, not drawing:       a null pointer
//   fixed-count drawing:         the call's drawing block
//   variadic drawing:            the block after the first argCount payloads, the remaining
//                                payloads after it, then a null pointer.
// `out` is the call's result payload: barCount doubles preset to the null value (result type 0),
// an empty std::string (type 1) or an empty std::vector<std::string> (type 2).
// The return value is ignored by the evaluator (handlers return out or null).
using BuiltinHandler = void* (*)(CMyParserBase* parser, int index, int barCount, void* out,
                                 CFunction* func, void* const* payloads, int payloadCount);

// Compile-time argument check of a built-in: true accepts; false rejects, as a rule with a GBK
// message about the first bad argument written into *msg.
using ArgChecker = bool (*)(const std::vector<CExpress*>* args, CMyParserBase* parser,
                            std::string* msg);

constexpr int MAX_FUNCTION_COUNT = 254;
constexpr uint32_t CATEGORY_UNKNOWN = 19;
constexpr uint32_t DRAWTYPE_NONE = 55;

// flags bits of FUNCTION_INFO
constexpr uint32_t FUNCFLAG_DEFAULT = 0x1;
constexpr uint32_t FUNCFLAG_BLOCK = 0x200;
constexpr uint32_t FUNCFLAG_BIT11 = 0x800;
constexpr uint32_t FUNCFLAG_STRINGLIST = 0x100000;

// Category codes of FUNCTION_INFO::category
enum FUNCTION_CATEGORY : uint32_t {
  CATEGORY_QUOTE = 0,
  CATEGORY_INDEX = 1,
  CATEGORY_TIME = 2,
  CATEGORY_SERIES = 3,
  CATEGORY_LOGIC = 4,
  CATEGORY_MATH = 5,
  CATEGORY_STATISTICS = 6,
  CATEGORY_INDICATOR = 7,
  CATEGORY_FINANCE = 8,
  CATEGORY_PFIN = 9,
  CATEGORY_REALTIME = 10,
  CATEGORY_DRAWING = 11,
  CATEGORY_COLOR = 12,
  CATEGORY_UNUSED = 13,
  CATEGORY_REFERENCE = 14,
  CATEGORY_STRING = 15,
  CATEGORY_STRINGLIST = 16,
  CATEGORY_LOGGER = 17,
  CATEGORY_BLOCK = 18,
};

// Draw type codes (FUNCTION_INFO::drawType, FORMULA_FUNCTION_OUTPUT::drawType)
enum DRAW_TYPE : uint32_t {
  DRAWTYPE_POLYLINE = 0,
  DRAWTYPE_DRAWLINE = 1,
  DRAWTYPE_DRAWKLINE = 2,
  DRAWTYPE_STICKLINE = 3,
  DRAWTYPE_DRAWICON = 4,
  DRAWTYPE_DRAWTEXT = 5,
  DRAWTYPE_DRAWNUMBER = 6,
  DRAWTYPE_DRAWBAND = 7,
  DRAWTYPE_DRAWBARCHART = 8,
  DRAWTYPE_FLOATRGN = 9,
  DRAWTYPE_DRAWTWR = 10,
  DRAWTYPE_FILLRGN = 11,
  DRAWTYPE_DRAWGBK = 12,
  DRAWTYPE_HORILINE = 13,
  DRAWTYPE_DRAWFLAGTEXT = 14,
  DRAWTYPE_DRAWMOVETEXT = 15,
  DRAWTYPE_DRAWTEXTABS = 16,
  DRAWTYPE_DRAWTEXTREL = 17,
  DRAWTYPE_PARTLINE = 18,
  DRAWTYPE_PERCENTBAR = 19,
  DRAWTYPE_VERTLINE = 20,
  DRAWTYPE_FLOATSTICK = 21,
  DRAWTYPE_DRAWRECTABS = 22,
  DRAWTYPE_DRAWRECTREL = 23,
  DRAWTYPE_DRAWURL = 24,
  DRAWTYPE_DRAWTEXT_FIX = 25,
  DRAWTYPE_DRAWBMP = 26,
  DRAWTYPE_STRIP = 27,
  DRAWTYPE_DRAWNUMBER_FIX = 28,
  DRAWTYPE_COUNT = 29,
};

#pragma pack(push, 1)

// One built-in (93 bytes with 32-bit pointers; 105 here).
struct FUNCTION_INFO {
  char name[50];            // upper-case ASCII name, NUL-terminated
  int32_t argCount;         // exact count when maxArgs is 0, else the smallest count
  BuiltinHandler handler;   //
  int32_t maxArgs;          // 0: fixed; > 0: the largest count (variadic)
  uint32_t flags;           // FUNCFLAG_*
  uint32_t resultType;      // ValueType of the result: 0 number, 1 string, 2 string list
  uint32_t attr;            // 15 on every record, not interpreted
  uint8_t reserved;         // 0, not interpreted
  uint8_t isDrawing;        // 1 on the drawing built-ins
  uint32_t drawType;        // DRAW_TYPE of a drawing built-in, else DRAWTYPE_NONE
  uint32_t category;        // FUNCTION_CATEGORY
  uint8_t noDefaultCheck;   // 1: no check runs when checker is null
  ArgChecker checker;       // or null
  const char* help;         // GBK help text, or null
};

// One bar of DRAWTWR (25 bytes).
struct TOWER_RECORD {
  int8_t state;    // 0 first bar, 1 rising, -1 falling, 2 turned up, -2 turned down
  double upper;    // top of the rising part
  double middle;   // boundary value
  double lower;    // bottom of the falling part
};

// A (condition, colour or value) pair of the region built-ins: two argument payloads.
struct DRAW_PAIR {
  const double* condition;
  const double* value;
};

constexpr int DRAW_MAX_PAIRS = 20;
constexpr int DRAW_GBK_TEXT_SIZE = 780;

// Per draw type layouts of the drawing output block (after drawType).

// 5 DRAWTEXT, 14 DRAWFLAGTEXT, 15 DRAWMOVETEXT: one series and the text pair.
struct DRAW_TEXT_PART {
  double* price;
  const std::string* text;                   // set when the text argument is a string
  const std::vector<std::string>* textList;  // set when it is a string list
};

// 9 FLOATRGN, 21 FLOATSTICK. FLOATRGN's first is a registry copy of argument 1, FLOATSTICK's
// the payload pointer of argument 1.
struct DRAW_FLOAT_PART {
  const double* first;
  const double* second;                 // payload pointer: argument 2
  DRAW_PAIR pairs[DRAW_MAX_PAIRS];      // from argument 3 on
  uint32_t pairCount;                   // complete pairs
};

// 11 FILLRGN
struct DRAW_FILL_PART {
  const double* first;                  // payload pointer: argument 1
  const double* second;                 // payload pointer: argument 2
  DRAW_PAIR pairs[DRAW_MAX_PAIRS];      // from argument 3 on
  double* color;                        // per-bar colour series
  uint32_t pairCount;
};

// 18 PARTLINE
struct DRAW_PARTLINE_PART {
  const double* price;                  // payload pointer: argument 1
  DRAW_PAIR pairs[DRAW_MAX_PAIRS];      // from argument 2 on
  double* color;                        // per-bar colour series
  uint32_t pairCount;
};

// 12 DRAWGBK
struct DRAW_GBK_PART {
  double* color;
  char text[DRAW_GBK_TEXT_SIZE];
};

// 16 DRAWTEXTABS, 17 DRAWTEXTREL
struct DRAW_TEXTPOS_PART {
  int32_t x;
  int32_t y;
  const std::string* text;
  const std::vector<std::string>* textList;
};

// 24 DRAWURL, 26 DRAWBMP
struct DRAW_LINK_PART {
  double* price;
  const double* arg3;                   // payload pointer: argument 3
  const double* arg4;                   // payload pointer: argument 4 (DRAWURL)
};

// 25 DRAWTEXT_FIX
struct DRAW_TEXTFIX_PART {
  double values[3];                     // arguments 2, 3, 4 at the first marked bar
  const std::string* text;
  const std::vector<std::string>* textList;
};

// The output block of a drawing call (788 bytes with 32-bit pointers; 792 here: the largest
// layout, DRAWGBK, holds one pointer). Fields a handler does not write read 0.
struct FORMULA_FUNCTION_OUTPUT {
  uint32_t drawType;
  union {
    double* series[4];          // p1..p4: types 0-4, 6-8, 13, 19, 20
    TOWER_RECORD* towers;       // 10 DRAWTWR: barCount records
    DRAW_TEXT_PART text;        // 5, 14, 15
    DRAW_FLOAT_PART floatRgn;   // 9, 21
    DRAW_FILL_PART fillRgn;     // 11
    DRAW_GBK_PART gbk;          // 12
    DRAW_TEXTPOS_PART textPos;  // 16, 17
    DRAW_PARTLINE_PART partLine;// 18
    double rect[5];             // 22, 23: first values of arguments 1-5
    DRAW_LINK_PART link;        // 24, 26
    DRAW_TEXTFIX_PART textFix;  // 25
    double strip[3];            // 27
    double numberFix[4];        // 28: arguments 2-5 at the first marked bar
  };
};

#pragma pack(pop)

static_assert(sizeof(FUNCTION_INFO) == 93 + 3 * 4);
static_assert(offsetof(FUNCTION_INFO, argCount) == 50);
static_assert(offsetof(FUNCTION_INFO, handler) == 54);
static_assert(offsetof(FUNCTION_INFO, maxArgs) == 58 + 4);
static_assert(offsetof(FUNCTION_INFO, flags) == 62 + 4);
static_assert(offsetof(FUNCTION_INFO, resultType) == 66 + 4);
static_assert(offsetof(FUNCTION_INFO, attr) == 70 + 4);
static_assert(offsetof(FUNCTION_INFO, reserved) == 74 + 4);
static_assert(offsetof(FUNCTION_INFO, isDrawing) == 75 + 4);
static_assert(offsetof(FUNCTION_INFO, drawType) == 76 + 4);
static_assert(offsetof(FUNCTION_INFO, category) == 80 + 4);
static_assert(offsetof(FUNCTION_INFO, noDefaultCheck) == 84 + 4);
static_assert(offsetof(FUNCTION_INFO, checker) == 85 + 4);
static_assert(offsetof(FUNCTION_INFO, help) == 89 + 8);

static_assert(sizeof(TOWER_RECORD) == 25);
static_assert(sizeof(DRAW_PAIR) == 8 + 2 * 4);
static_assert(sizeof(FORMULA_FUNCTION_OUTPUT) == 788 + 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, series) == 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, gbk.text) == 8 + 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, floatRgn.pairs) == 12 + 2 * 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, floatRgn.pairCount) == 172 + 2 * 4 + 40 * 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, fillRgn.color) == 172 + 2 * 4 + 40 * 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, fillRgn.pairCount) == 176 + 3 * 4 + 40 * 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, partLine.pairs) == 8 + 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, partLine.color) == 168 + 4 + 40 * 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, partLine.pairCount) == 172 + 2 * 4 + 40 * 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, textPos.text) == 12);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, textPos.textList) == 16 + 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, textFix.text) == 28);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, textFix.textList) == 32 + 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, rect) == 4);
static_assert(offsetof(FORMULA_FUNCTION_OUTPUT, link.arg4) == 12 + 2 * 4);

// One call of a built-in or an operator in a compiled program. Lives in the engine's
// allocation registry (CreateFunction) and dies with it.
class CFunction {
 public:
  CFunction();
  virtual ~CFunction();

  std::string name;                      // as the formula writes it, or "OP_ADD" ...
  int32_t argCount = 0;                  // the record's argCount (minimum of a variadic one)
  BuiltinHandler handler = nullptr;
  std::vector<CExpress*> args;           // argument expressions in source order
  std::vector<CValue*> argValues;        // argument values of the evaluation, then trailing entries
  CValue* result = nullptr;
  FORMULA_FUNCTION_OUTPUT* drawBlock = nullptr;
  FUNCTION_INFO info{};                  // copy of the built-in's record (zero for operators)
};

// Allocates and constructs a CFunction in the helper's allocation registry.
CFunction* CreateFunction(VQHELPER::CVQHelper* helper);

// The registry of the built-ins: one global instance, g_FunctionManage.
class CFunctionManage {
 public:
  CFunctionManage();
  virtual ~CFunctionManage();
  CFunctionManage(const CFunctionManage&) = delete;
  CFunctionManage& operator=(const CFunctionManage&) = delete;

  // true and a copy of the record when name is a built-in (ASCII case ignored); out untouched
  // otherwise. out may be null (membership test).
  bool FindFunction(const char* name, FUNCTION_INFO* out) const;
  bool IsVariadic(const char* name) const;
  // drawType is written when not null and the name is a built-in.
  bool IsDrawFunction(const char* name, uint32_t* drawType) const;
  bool IsVariadicDrawFunction(const char* name, uint32_t* drawType) const;
  uint32_t GetCategory(const char* name) const;  // CATEGORY_UNKNOWN when not a built-in
  bool IsNoDefaultCheck(const char* name) const;
  bool IsBlockFunction(const char* name) const;
  bool IsFlagBit11(const char* name) const;
  // The first of the MAX_FUNCTION_COUNT records in name order.
  FUNCTION_INFO* GetFunctionTable() const;
  // The word upper-cased (ASCII letters only), then looked up among the 39 keywords.
  bool IsKeyword(const char* word) const;

  // Calls handler with (parser, index, bar count of the parser's helper, out, func) and the
  // payload array; returns the handler's return value.
  static void* CallHandler(CMyParserBase* parser, int index, BuiltinHandler handler,
                           const std::vector<void*>* payloads, void* out, CFunction* func);

  std::unordered_map<std::string, const char*> m_mapKeyword;
};

extern CFunctionManage g_FunctionManage;
