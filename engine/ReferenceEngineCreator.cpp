// CreateFormulaCoreForRef: the temporary engine of a formula reference.
#include "Formula.h"
#include "FormulaCore.h"
#include "engine/EngineCreation.h"
#include "engine/FormulaReferenceRun.h"

// Packs the callbacks, formula text, security and time range into EngineArgs and passes them to
// CreateEngine in the kCreateForReference mode, with bars, count, formula and hostContext
// alongside. It checks no argument itself and returns CreateEngine's result unchanged.
CFormulaCore* CreateFormulaCoreForRef(GetDataCallback getData, FreeDataCallback freeData,
                                      const char* text, uint32_t tag, int period, int market,
                                      const char* code, KLINE_TIME start, KLINE_TIME end,
                                      const KLINE_ITEM* bars, int count, FORMULA* formula,
                                      void* hostContext) {
  return CreateEngine(kCreateForReference,
                      EngineArgs{getData, freeData, text, tag, period, market, code, start, end},
                      bars, count, formula, hostContext);
}
