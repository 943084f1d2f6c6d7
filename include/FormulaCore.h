// The engine interface: creating engines, running formulas, reading outputs, inspection.
//
// An engine (CFormulaCore) holds one security's bars at one period. A host creates it with
// one of the three creators, runs formulas on it, walks the output lines and destroys it.
// The handle is opaque to the host; everything it hands out belongs to the engine and lives
// until FORMULA_CORE_Destroy.
#pragma once

#include <cstdint>
#include <string>

#include "LumoExport.h"
#include "KLineData.h"  // KLINE_TIME, KLINE_ITEM, HOST_VECTOR
#include "CoreState.h"  // GetDataCallback, FreeDataCallback

struct FORMULA;        // Formula.h
struct FUNCTION_INFO;  // FunctionInfo.h
class CFormulaCore;    // the engine handle; opaque to the host

// Request codes of the host's get-data callback: one code per kind of data.
enum DATA_REQUEST : int {
  REQ_KLINE = 1,               // KLINE_ITEM array, count = number of bars
  REQ_CAPITAL = 2,             // CAPITAL_ITEM array, count = number of records
  REQ_FINANCE = 4,             // one FINANCE_DATA
  REQ_QUOTE = 8,               // one QUOTE_SNAPSHOT
  REQ_HOST_COUNT = 16,         // only count is read
  REQ_TIME_OF_DAY = 32,        // only count is read: the time of day as hhmmss
  REQ_STOCK_INFO = 64,         // one STOCK_INFO
  REQ_PFIN = 256,              // HOST_VECTOR of PFIN_SERIES, read in place, not handed back
  REQ_BLOCK_TABLE = 512,       // the block table, kept for the process
  REQ_UNDERLYING_TABLE = 2048  // the underlying table, kept for the process
};

#pragma pack(push, 1)

// Reading position returned by a run. Both fields start at 0; the engine owns the cursor.
struct OUTPUT_CURSOR {
  int32_t drawIndex;  // next drawing block (FORMULA_CORE_GetNextOutput_old only)
  int32_t lineIndex;  // next output line
};
static_assert(sizeof(OUTPUT_CURSOR) == 8, "OUTPUT_CURSOR is 8 bytes");

// One output line as handed to the host.
struct OUTPUT_ITEM {
  const KLINE_TIME* barTimes;  // the engine's bar times; written only when the engine has bars
  const char* name;            // the name as declared; "" for an unnamed line; null for a drawing
  int32_t lineStyle;
  int32_t color;      // 0x00BBGGRR, -1 for none
  int32_t thickness;
  void* data;         // double* of bar-count values (or null) for a line;
                      // FORMULA_FUNCTION_OUTPUT* for a drawing output
};
static_assert(sizeof(OUTPUT_ITEM) == 24 + 3 * 4, "OUTPUT_ITEM: 24 bytes plus 4 per pointer");

// One output line of a formula as listed by FORMULA_CORE_GetOutputInfo.
struct OUTPUT_INFO {
  char name[100];
  int32_t lineStyle;
  int32_t color;
  int32_t thickness;
};
static_assert(sizeof(OUTPUT_INFO) == 112, "OUTPUT_INFO is 112 bytes");

// The list FORMULA_CORE_GetOutputInfo returns, laid out like HOST_VECTOR. Each entry points to
// its own OUTPUT_INFO. Release it with FORMULA_CORE_ReleaseOutputInfo only.
struct OUTPUT_INFO_LIST {
  uint32_t reserved;
  OUTPUT_INFO** first;
  OUTPUT_INFO** last;  // one past the last entry
  OUTPUT_INFO** end;   // end of the storage
};
static_assert(sizeof(OUTPUT_INFO_LIST) == 16 + 3 * 4, "OUTPUT_INFO_LIST: 16 bytes plus 4 per pointer");

#pragma pack(pop)

// One extra named series of FORMULA_CORE_Exec_Formula_ExtraConst; the host passes a HOST_VECTOR
// whose elements are EXTRA_CONST. Host and library share one C++ runtime, so the name is the
// standard string itself. The series is used in place (bar-count values, kept alive by the host
// for the engine's life).
struct EXTRA_CONST {
  std::string name;
  double* series;
  uint32_t reserved;
};

// Creators. The text and tag are kept with the engine; start and end are passed to every request.
// The count the host writes is reset to 0 before every request and a negative count reads as 0.
// Every creator returns null only when memory runs out (the formula creator also as below).
LUMO_EXPORT CFormulaCore* FORMULA_CORE_Create(GetDataCallback getData, FreeDataCallback freeData,
                                              const char* text, uint32_t tag, int period, int market,
                                              const char* code, KLINE_TIME start, KLINE_TIME end);
LUMO_EXPORT CFormulaCore* FORMULA_CORE_Create_Use_KLine_Data(
    GetDataCallback getData, FreeDataCallback freeData, const char* text, uint32_t tag, int period,
    int market, const char* code, KLINE_TIME start, KLINE_TIME end, const KLINE_ITEM* bars, int count);
// Returns null without bars (bars null or count <= 0) or without a formula; the host is then
// not asked anything. A null hostContext is passed on as null and the engine's host-context
// word is 0. A null source text counts as empty.
LUMO_EXPORT CFormulaCore* FORMULA_CORE_Create_Use_KLine_Data_Formula(
    GetDataCallback getData, FreeDataCallback freeData, const char* text, uint32_t tag, int period,
    int market, const char* code, KLINE_TIME start, KLINE_TIME end, const KLINE_ITEM* bars, int count,
    FORMULA* formula, void* hostContext);

// Running. err is a caller buffer of at least 1024 bytes (or null); it receives the
// zero-terminated error text of a failed run, cut at a character boundary within 1024 bytes.
// barCount (or null) receives the engine's bar count after a successful compile. A parameter
// takes its value for the engine's period; a period outside 0..19 takes the default value.
// A null extras list adds nothing; an EXTRA_CONST without a series is skipped.
LUMO_EXPORT OUTPUT_CURSOR* FORMULA_CORE_ExecSrcCode(CFormulaCore* core, const char* source,
                                                    int* barCount, char* err);
LUMO_EXPORT OUTPUT_CURSOR* FORMULA_CORE_Exec(CFormulaCore* core, int type, const char* name,
                                             int* barCount, char* err);
LUMO_EXPORT OUTPUT_CURSOR* FORMULA_CORE_Exec_Formula(CFormulaCore* core, int* barCount, char* err,
                                                     FORMULA* formula);
LUMO_EXPORT OUTPUT_CURSOR* FORMULA_CORE_Exec_Formula_ExtraConst(CFormulaCore* core, int* barCount,
                                                                char* err, FORMULA* formula,
                                                                HOST_VECTOR* extras);

// Reading outputs.
LUMO_EXPORT bool FORMULA_CORE_GetNextOutput(CFormulaCore* core, OUTPUT_CURSOR* cursor, OUTPUT_ITEM* item);
LUMO_EXPORT bool FORMULA_CORE_GetNextOutput_old(CFormulaCore* core, OUTPUT_CURSOR* cursor,
                                                OUTPUT_ITEM* item);
LUMO_EXPORT double* FORMULA_CORE_GetResult(CFormulaCore* core, OUTPUT_CURSOR* cursor, const char* name);
LUMO_EXPORT void FORMULA_CORE_Destroy(CFormulaCore* core);

// Inspection: compile only, no market data.
LUMO_EXPORT bool TestFormula(int type, const char* name, const char* source, int reserved,
                             const char** paramNames, int paramCount, char* err, int errSize);
LUMO_EXPORT bool IsSymbol(const char* text);
LUMO_EXPORT OUTPUT_INFO_LIST* FORMULA_CORE_GetOutputInfo(FORMULA* formula);
LUMO_EXPORT void FORMULA_CORE_ReleaseOutputInfo(OUTPUT_INFO_LIST* list);
LUMO_EXPORT int FORMULA_CORE_GetCalcMinLen(FORMULA* formula, int period);
LUMO_EXPORT const FUNCTION_INFO* FORMULA_CORE_GetFunctionInfo();
LUMO_EXPORT bool FORMULA_CORE_IsNullValue(CFormulaCore* core, double value);
