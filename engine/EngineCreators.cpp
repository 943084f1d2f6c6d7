// FORMULA_CORE_Create and FORMULA_CORE_Create_Use_KLine_Data: engines loaded with the
// security's bars, the main index aligned to them, capital, finance and quote.
#include "FormulaCore.h"
#include "engine/EngineCreation.h"

// Passes no bars, since this plan requests them from the host in any case. The plan is not for a
// formula, so the index, capital, finance and quote are asked for without scanning a source text.
CFormulaCore* FORMULA_CORE_Create(GetDataCallback getData, FreeDataCallback freeData,
                                  const char* text, uint32_t tag, int period, int market,
                                  const char* code, KLINE_TIME start, KLINE_TIME end) {
  return CreateEngine(kCreateFetchingAll,
                      EngineArgs{getData, freeData, text, tag, period, market, code, start, end},
                      nullptr, 0, nullptr, nullptr);
}

// The bars are copied into the engine, so the array need only stay valid during the call. If it is
// null or count is below 1, the host is asked instead, and an answer without bars does not make
// this plan refuse the engine.
CFormulaCore* FORMULA_CORE_Create_Use_KLine_Data(GetDataCallback getData, FreeDataCallback freeData,
                                                 const char* text, uint32_t tag, int period,
                                                 int market, const char* code, KLINE_TIME start,
                                                 KLINE_TIME end, const KLINE_ITEM* bars, int count) {
  return CreateEngine(kCreateWithBars,
                      EngineArgs{getData, freeData, text, tag, period, market, code, start, end},
                      bars, count, nullptr, nullptr);
}
