// Running a stored formula for another security or period: a temporary engine built through
// the calling engine's host callbacks, the referenced output line collected into a map keyed
// by bar time, and that map spread over the calling engine's bars.
#pragma once

#include <map>
#include <vector>

#include "CoreState.h"
#include "KLineData.h"
#include "ParserBase.h"

struct FORMULA;
class CFormulaCore;

// Orders bar times to the minute (CompareKLineTime): two bars of one minute are one key.
struct KLineTimeLess {
  bool operator()(const KLINE_TIME& a, const KLINE_TIME& b) const;
};

// Bar time of the referenced engine -> the chosen output line's value on that bar.
using TimeValueMap = std::map<KLINE_TIME, double, KLineTimeLess>;

// Nested reference runs allowed on one thread (a reference inside a referenced formula counts
// one more). The run that would go deeper fails, so a cycle of references ends with null
// results instead of exhausting the stack.
constexpr int kMaxReferenceDepth = 16;

// Runs formula (or, when it is null, the first stored formula named formulaName, any type,
// ignoring ASCII case) for code/market (market -1: the caller's) at refPeriod and writes its
// output line outputName (empty: the first line that is not a drawing) mapped onto the first
// barCount bars of the caller into *out. params are the values of the formula's first
// parameters; the others take their stored value for refPeriod. Returns false, with *out
// untouched, when nothing could be mapped. The temporary engine is destroyed on every path.
bool ExecFormulaByReference(CMyParserBase* caller, const char* code, int market,
                            const char* formulaName, const char* outputName,
                            std::vector<double> params, int refPeriod, int barCount,
                            bool doubleHash, int periodOrder, double** out, int callerPeriod,
                            FORMULA* formula);

// The engine of FORMULA_CORE_Create_Use_KLine_Data_Formula, except that without caller bars it
// fetches the security's bars (request 1, handed back after alignment) and that it asks for no
// per-security finance series, block table or underlying table. Null when no bars can be had.
CFormulaCore* CreateFormulaCoreForRef(GetDataCallback getData, FreeDataCallback freeData,
                                      const char* text, uint32_t tag, int period, int market,
                                      const char* code, KLINE_TIME start, KLINE_TIME end,
                                      const KLINE_ITEM* bars, int count, FORMULA* formula,
                                      void* hostContext);

// Caller bar i takes the value of the last referenced bar inside its own period window
// (GetPeriodWindow of the caller's m_nPeriod); a window without one repeats the last value.
// refPeriod is not read.
void MapShorterPeriodSeries(CMyParserBase* caller, int barCount, int refPeriod,
                            TimeValueMap* map, double* out);
// Caller bar i takes the value of the referenced bar whose refPeriod window holds it.
void MapLongerPeriodSeries(CMyParserBase* caller, int barCount, int refPeriod,
                           TimeValueMap* map, double* out);
// Equal periods: caller bar i takes the referenced bar of its minute stamped at second 0 or
// earlier within it; otherwise the last value taken.
void MapEqualPeriodSeries(CMyParserBase* caller, int barCount, TimeValueMap* map, double* out);
