// FORMULA_CORE_Create_Use_KLine_Data_Formula: an engine prepared for one formula, asking the
// host only for the optional data the formula's source mentions.
#include "Formula.h"
#include "FormulaCore.h"
#include "engine/EngineCreation.h"

CFormulaCore* FORMULA_CORE_Create_Use_KLine_Data_Formula(
    GetDataCallback getData, FreeDataCallback freeData, const char* text, uint32_t tag, int period,
    int market, const char* code, KLINE_TIME start, KLINE_TIME end, const KLINE_ITEM* bars, int count,
    FORMULA* formula, void* hostContext) {
  if (bars == nullptr || count <= 0 || formula == nullptr) return nullptr;
  return CreateEngine(kCreateForFormula,
                      EngineArgs{getData, freeData, text, tag, period, market, code, start, end},
                      bars, count, formula, hostContext);
}
