// The evaluator: CMyParserBase with its data context, symbol tables and output lines.
//
// CMyParserBase is the base class of the parser CMyParser. One instance belongs to one
// engine: it holds the tables that compiling fills (constants, variables, output lines,
// drawing blocks), the last error text, the stop flag and the market data that the engine
// creator loads from the host and the built-ins read. Every value, node and payload it
// creates lives in the engine's CVQHelper registry (m_pHelper) and dies with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "LumoExport.h"
#include "VQHelper.h"
#include "Values.h"
#include "KLineData.h"
#include "CoreState.h"

struct FUNCTION_INFO;
struct FORMULA_FUNCTION_OUTPUT;
struct FORMULA;
class CFunction;
class CProgramCache;

// Parts of an engine's market data that may be built only when first needed.
enum MarketDataPart : uint32_t {
    MARKET_DATA_BAR_TIMES = 1,    // m_vecKLineTime
    MARKET_DATA_INDEX_BARS = 2,   // m_vecIndexKLine
    MARKET_DATA_CAPITAL = 4,      // m_vecCapital
    MARKET_DATA_ALL = 7,
};

// Room of an output line's name, the terminator included.
constexpr size_t OUTPUT_NAME_SIZE = 100;

#pragma pack(push, 1)
// One output line of a compiled formula.
struct FORMULA_LINEINFO {
    char name[OUTPUT_NAME_SIZE];          // as written, NUL-terminated
    int32_t lineStyle;
    int32_t color;                        // COLORREF 0x00BBGGRR, -1 none
    int32_t thickness;
    FORMULA_FUNCTION_OUTPUT* drawBlock;   // drawing block of a drawing call, else null
};
#pragma pack(pop)
static_assert(sizeof(FORMULA_LINEINFO) == 116 + 4, "FORMULA_LINEINFO: 116 bytes with a 32-bit pointer");
static_assert(offsetof(FORMULA_LINEINFO, lineStyle) == 100, "FORMULA_LINEINFO layout");
static_assert(offsetof(FORMULA_LINEINFO, drawBlock) == 112, "FORMULA_LINEINFO layout");

class LUMO_CLASS CMyParserBase {
public:
    CMyParserBase();
    virtual ~CMyParserBase();
    CMyParserBase(const CMyParserBase& other);
    CMyParserBase& operator=(const CMyParserBase& other);

    // Empties the symbol tables, the error text, the program, the capital records and the
    // finance series; the bars, times, quote, finance block and counters stay.
    void FreeResource();

    // ---- constants (formula parameters and extra series) ----
    void AddConst(const char* name, double value);
    void AddConstSeries(const char* name, double* series);  // the caller's array itself, not copied
    bool IsConst(const char* name) const;
    CValue* GetConst(const char* name) const;
    int GetConstSum() const;  // always 0

    // ---- variables ----
    void AddVar(const char* name, double value);
    void AddVar(const char* name, const char* text);
    void AddVar(const char* name, const std::vector<std::string>* list);
    void RemoveVar(const char* name);
    bool IsVar(const char* name) const;
    CValue* GetVar(const char* name) const;
    void TransVarDataType(const char* name, ValueType type);

    // ---- output lines ----
    // Removes a line of the same name, then appends the new one. Returns false (and adds
    // nothing) when name is null or has OUTPUT_NAME_SIZE bytes or more.
    bool AddOutput(const char* name, const DECORATE* decorate, FORMULA_FUNCTION_OUTPUT* draw);
    void RemoveOutput(const char* name);
    bool IsOutput(const char* name) const;
    std::vector<FORMULA_LINEINFO>::iterator GetOutput(const char* name);
    void GetUnnameOutputName(char* buffer, int size);

    // ---- registry and error text ----
    bool IsKeyword(const char* word) const;
    bool GetFunctionInfo(const char* name, FUNCTION_INFO* out) const;
    void SetErrInfo(const char* text);
    void GetErrInfo(std::string& out) const;

    // ---- statement execution ----
    void ExecStatement(int bar, CStatement* statement);
    CValue* CalcExpress(int bar, CExpress* node);
    CValue* CallFunction(int bar, CFunction* call);
    void CopyResult(CValue* destination, CValue* source);

    // ---- call construction ----
    CExpress* CreateFunc_NoQuote_Express(const char* name, const std::vector<CExpress*>* args,
                                         std::string& err);

    // ---- references to other formulas ----
    bool ParseRefString(const char* text, int& market, std::string& code, std::string& formula,
                        std::string& output, KLINEPERIOD& period, bool flag, std::string& prefix,
                        std::string& rest);
    static int ParseRefPeriodName(const char* word);
    bool IsRefFormula(const char* name, FORMULA*& formula);
    CExpress* CreateRefFmlExpress(const char* text, std::string& err);
    // Defined with the inspection functions of the engine.
    bool IsRefFormulaOutputVar(const char* name, FORMULA* formula);

    // ---- data context ----
    // Builds the given parts of the market data if the engine left them to be built when first
    // needed; afterwards they hold exactly what the creator would have stored. The evaluator
    // calls it before every handler that may read them, the output walk before it hands out
    // the bar times. A parser that is not an engine's has nothing pending.
    virtual void CompleteMarketData(uint32_t parts);
    // The series of a number literal: bar-count copies of value. An engine's parser may hand
    // out one it keeps across runs (its values are never written); the plain parser makes a
    // new one.
    virtual double* NumberLiteralSeries(double value);
    // Gives back a series the evaluation no longer needs: true when it was freed (the caller
    // forgets the pointer). The plain parser keeps every series until its registry is cleared.
    virtual bool ReleaseTemporarySeries(double* series);
    // A number literal whose series an engine's run gave back: fills a series for it again
    // (true), or false when the parser knows no such literal. ReleaseLiteral gives a literal's
    // series back when the parser can fill it again; true then (its series is null).
    virtual bool MaterializeLiteral(CValue* literal);
    virtual bool ReleaseLiteral(CValue* literal);
    // A bar-count series for the result of call: every value null when nullFill is set,
    // else contents left to the handler, which writes every bar. An engine's parser reuses
    // the series it was given back, and may hand out the series of the variable that the
    // statement assigns when nothing reads that variable before the call has run.
    virtual double* NewResultSeries(CFunction* call, bool nullFill);
    // The series of a bar field that an engine keeps for call (a call of OPEN ... DECLINE),
    // built once and shared by every read: it is never written and lives as long as the
    // engine; null when call is to run its handler into a result of its own. The plain
    // parser shares nothing.
    virtual const double* SharedBarField(const CFunction* call);

    std::string m_strFormulaName;
    CProgram* m_pProgram;
    int32_t m_nUnnamedIndex;
    std::map<std::string, CValue*> m_mapConst;
    std::map<std::string, CValue*> m_mapVar;
    std::vector<FORMULA_LINEINFO> m_vecOutput;
    std::vector<FORMULA_FUNCTION_OUTPUT*> m_vecDrawOutput;
    std::string m_strErrInfo;
    uint8_t m_bSkip;
    STOCK_INFO m_stockInfo;
    std::vector<KLINE_ITEM>* m_pVecKLine;  // always &m_vecKLine
    std::vector<KLINE_ITEM> m_vecKLine;
    std::vector<KLINE_ITEM> m_vecIndexKLine;
    std::vector<KLINE_TIME> m_vecKLineTime;
    QUOTE_SNAPSHOT m_quote;
    FINANCE_DATA m_finance;
    std::vector<CAPITAL_ITEM> m_vecCapital;
    // Per-identifier finance series (request 256): one PFIN_ITEM per bar, owned here.
    std::unordered_map<int, std::vector<PFIN_ITEM>> m_mapPfin;
    void* m_pStkBkData;
    void* m_pFinFutureTargetData;
    double* m_pTurnover;
    KLINE_ITEM* m_pKLine;
    int32_t m_nHostContext;
    int32_t m_nPeriod;
    int32_t m_nRequest16Count;
    int32_t m_nTimeOfDay;
    int32_t m_nMinutesFromOpen;
    int32_t m_nSecondsFromOpen;
    VQHELPER::CVQHelper* m_pHelper;
    GetDataCallback m_pfnGetData;
    FreeDataCallback m_pfnFreeData;
    int32_t m_nMarket;
    // The programs an engine keeps for sources that come back to it; null in a parser that is
    // not an engine's. Lives in the engine's registry.
    CProgramCache* m_pProgramCache = nullptr;
    // While a kept program runs: the value each of its literals' evaluations returns, made once
    // per literal and brought up to date at each evaluation. Null otherwise: every evaluation
    // of a literal makes a new value.
    std::unordered_map<const CValue*, CValue*>* m_pLiteralCopies = nullptr;

private:
    // ParseRefString with a verdict on the shape: false for a text whose "$" stands at
    // position 0 or 1 or whose "#" comes before the "$" (no formula part can be cut).
    bool SplitRefText(const char* text, int& market, std::string& code, std::string& formula,
                      std::string& output, KLINEPERIOD& period, std::string& prefix,
                      std::string& rest, bool& wellFormed);
    bool IsSelfReference(const std::string& formula) const;
    // SplitRefText of a reference that must name another formula: false, with the message in
    // err, for a text of the wrong shape or a reference to this formula itself.
    bool SplitOtherRef(const char* text, std::string& formula, std::string& prefix, std::string& rest,
                       std::string& err);
    std::vector<FORMULA_LINEINFO>::const_iterator FindOutput(const char* name) const;
    CValue* NewValue(ValueType type);
};
