// CreateFormulaCoreForRef: the temporary engine of a formula reference.
#include <cstring>
#include <vector>

#include "Formula.h"
#include "FormulaCore.h"
#include "engine/BarSearch.h"
#include "engine/EngineDataLoading.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/FormulaReferenceRun.h"
#include "engine/HostRequest.h"
#include "engine/SourceScanners.h"
#include "engine/TradeMinutes.h"

namespace {

CFormulaCore* CreateForReference(const EngineArgs& args, const KLINE_ITEM* callerBars, int callerCount,
                                 FORMULA* formula, void* hostContext) {
  CFormulaCore* core = NewFormulaCore(args, true);
  try {
    CMyParserBase& ctx = core->Context();
    const char* source = formula != nullptr && formula->src != nullptr ? formula->src : "";
    if (hostContext != nullptr) {
      int32_t word;
      std::memcpy(&word, hostContext, sizeof(word));
      ctx.m_nHostContext = word;
    }
    HostRequest host(args.getData, args.freeData, args.market, core->m_strCode, args.start,
                     args.end, formula, hostContext);

    const KLINE_ITEM* bars = callerBars;
    int count = callerCount;
    HeldHostBuffer barsHeld(host, REQ_KLINE);
    if (callerBars == nullptr || callerCount <= 0) {
      void* answer = host.Ask(REQ_KLINE, args.period);
      count = answer != nullptr ? host.Count() : 0;
      if (answer == nullptr || count <= 0) {
        if (answer != nullptr) host.Release(answer, REQ_KLINE);
        DeleteFormulaCore(core);
        return nullptr;
      }
      barsHeld.Hold(answer);
      bars = static_cast<const KLINE_ITEM*>(answer);
    }
    SetEngineBarCount(core, count);
    VQHELPER::CVQHelper* helper = core->Helper();

    auto* raw = static_cast<KLINE_ITEM*>(helper->AllocArray(static_cast<int>(sizeof(KLINE_ITEM)), count));
    std::memcpy(raw, bars, static_cast<size_t>(count) * sizeof(KLINE_ITEM));
    ctx.m_pKLine = raw;

    HeldHostBuffer indexHeld(host, REQ_KLINE);
    int indexCount = 0;
    if (FormulaUsesIndexData(source) && (args.market == 1 || args.market == 0)) {
      indexHeld.Hold(host.Ask(REQ_KLINE, args.period, MainIndexCode(args.market), args.market));
      indexCount = indexHeld.Get() != nullptr ? host.Count() : 0;
    } else {
      indexHeld.Hold(nullptr);
    }
    AlignIndexByBisection(bars, count, static_cast<const KLINE_ITEM*>(indexHeld.Get()), indexCount,
                          ctx.m_vecKLine, ctx.m_vecIndexKLine);
    AppendBarTimes(ctx);
    barsHeld.Release();  // the fetched bars first, then the index
    indexHeld.Release();

    ctx.m_pTurnover = helper->CreateDoubleArray(0.0, count, true);
    if (FormulaUsesExtraData(source))
      LoadCapitalSorted(ctx, host, ctx.m_pTurnover);
    else
      AppendZeroCapital(ctx);
    if (FormulaUsesFinance(source))
      LoadFinance(ctx, host);
    else
      std::memset(&ctx.m_finance, 0, sizeof(ctx.m_finance));
    if (FormulaUsesQuoteData(source))
      LoadQuote(ctx, host);
    else
      std::memset(&ctx.m_quote, 0, sizeof(ctx.m_quote));

    host.Ask(REQ_HOST_COUNT, 0);  // the buffer is neither read nor handed back
    ctx.m_nRequest16Count = host.Count();
    host.Ask(REQ_TIME_OF_DAY, 0);
    ctx.m_nTimeOfDay = host.Count();
    int minutes = 0, seconds = 0;
    TradeMinutesFromOpen(args.market, ctx.m_nTimeOfDay, &minutes, &seconds);
    ctx.m_nMinutesFromOpen = minutes;
    ctx.m_nSecondsFromOpen = seconds;

    if (void* info = host.Ask(REQ_STOCK_INFO, 0)) {
      std::memcpy(&ctx.m_stockInfo, info, sizeof(ctx.m_stockInfo));
      host.Release(info, REQ_STOCK_INFO);
    }
    // No per-security finance series, block table or underlying table for a reference.
    ctx.m_pStkBkData = nullptr;
    ctx.m_pFinFutureTargetData = nullptr;
    return core;
  } catch (...) {
    DeleteFormulaCore(core);
    throw;
  }
}

}  // namespace

CFormulaCore* CreateFormulaCoreForRef(GetDataCallback getData, FreeDataCallback freeData,
                                      const char* text, uint32_t tag, int period, int market,
                                      const char* code, KLINE_TIME start, KLINE_TIME end,
                                      const KLINE_ITEM* bars, int count, FORMULA* formula,
                                      void* hostContext) {
  try {
    return CreateForReference(EngineArgs{getData, freeData, text, tag, period, market, code, start, end},
                              bars, count, formula, hostContext);
  } catch (...) {
    return nullptr;
  }
}
