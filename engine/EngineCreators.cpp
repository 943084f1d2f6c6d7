// FORMULA_CORE_Create and FORMULA_CORE_Create_Use_KLine_Data: engines loaded with the
// security's bars, the main index aligned to them, capital, finance and quote.
#include <new>

#include "FormulaCore.h"
#include "engine/BarSearch.h"
#include "engine/EngineDataLoading.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/HostRequest.h"

namespace {

EngineArgs MakeArgs(GetDataCallback getData, FreeDataCallback freeData, const char* text,
                    uint32_t tag, int period, int market, const char* code, KLINE_TIME start,
                    KLINE_TIME end) {
  return EngineArgs{getData, freeData, text, tag, period, market, code, start, end};
}

CFormulaCore* CreateFetchingAll(const EngineArgs& args) {
  CFormulaCore* core = NewFormulaCore(args, false);
  try {
    CMyParserBase& ctx = core->Context();
    HostRequest host(args.getData, args.freeData, args.market, core->m_strCode, args.start,
                     args.end, nullptr, nullptr);
    HeldHostBuffer barsHeld(host, REQ_KLINE);
    HeldHostBuffer indexHeld(host, REQ_KLINE);

    barsHeld.Hold(host.Ask(REQ_KLINE, args.period));
    const auto* bars = static_cast<const KLINE_ITEM*>(barsHeld.Get());
    const int barCount = bars != nullptr ? host.Count() : 0;
    SetEngineBarCount(core, barCount);

    indexHeld.Hold(host.Ask(REQ_KLINE, args.period, MainIndexCode(args.market), args.market));
    const auto* index = static_cast<const KLINE_ITEM*>(indexHeld.Get());
    const int indexCount = index != nullptr ? host.Count() : 0;

    LoadBarsAndIndex(core, bars, barCount, index, indexCount, true);
    barsHeld.Release();
    indexHeld.Release();

    LoadCapitalLinear(core, host);
    LoadFinance(ctx, host);
    LoadQuote(ctx, host);
    return core;
  } catch (...) {
    DeleteFormulaCore(core);
    throw;
  }
}

CFormulaCore* CreateWithBars(const EngineArgs& args, const KLINE_ITEM* callerBars, int callerCount) {
  CFormulaCore* core = NewFormulaCore(args, false);
  try {
    CMyParserBase& ctx = core->Context();
    HostRequest host(args.getData, args.freeData, args.market, core->m_strCode, args.start,
                     args.end, nullptr, nullptr);
    HeldHostBuffer barsHeld(host, REQ_KLINE);
    HeldHostBuffer indexHeld(host, REQ_KLINE);

    const KLINE_ITEM* bars = callerBars;
    int barCount = callerCount;
    if (callerBars == nullptr || callerCount <= 0) {
      barsHeld.Hold(host.Ask(REQ_KLINE, args.period));  // fetched: handed back after use
      bars = static_cast<const KLINE_ITEM*>(barsHeld.Get());
      barCount = bars != nullptr ? host.Count() : 0;
    }
    SetEngineBarCount(core, barCount);

    int indexCount = 0;
    if (args.market == 1 || args.market == 0) {
      indexHeld.Hold(host.Ask(REQ_KLINE, args.period, MainIndexCode(args.market), args.market));
      indexCount = indexHeld.Get() != nullptr ? host.Count() : 0;
    } else {
      indexHeld.Hold(nullptr);  // no request, but the free callback still gets (null, 1)
    }
    const auto* index = static_cast<const KLINE_ITEM*>(indexHeld.Get());

    LoadBarsAndIndex(core, bars, barCount, index, indexCount, false);
    barsHeld.Release();
    indexHeld.Release();

    LoadCapitalSorted(ctx, host, nullptr, core);
    LoadFinance(ctx, host);
    LoadQuote(ctx, host);
    return core;
  } catch (...) {
    DeleteFormulaCore(core);
    throw;
  }
}

}  // namespace

CFormulaCore* FORMULA_CORE_Create(GetDataCallback getData, FreeDataCallback freeData,
                                  const char* text, uint32_t tag, int period, int market,
                                  const char* code, KLINE_TIME start, KLINE_TIME end) {
  try {
    return CreateFetchingAll(MakeArgs(getData, freeData, text, tag, period, market, code, start, end));
  } catch (...) {
    return nullptr;
  }
}

CFormulaCore* FORMULA_CORE_Create_Use_KLine_Data(GetDataCallback getData, FreeDataCallback freeData,
                                                 const char* text, uint32_t tag, int period,
                                                 int market, const char* code, KLINE_TIME start,
                                                 KLINE_TIME end, const KLINE_ITEM* bars, int count) {
  try {
    return CreateWithBars(MakeArgs(getData, freeData, text, tag, period, market, code, start, end),
                          bars, count);
  } catch (...) {
    return nullptr;
  }
}
