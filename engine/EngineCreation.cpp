// The creation sequence (see EngineCreation.h).
#include "engine/EngineCreation.h"

#include <cstring>
#include <vector>

#include "FormulaCore.h"
#include "engine/HostRequest.h"
#include "engine/HostTableCache.h"
#include "engine/SourceScanners.h"

namespace {

// Parts left by a loading step: deferred, or built now.
void LeaveParts(const CreationPlan& plan, CFormulaCore* core, uint32_t parts) {
  DeferMarketData(core, parts);
  if (!plan.deferDerivedData) core->m_parser.CompleteMarketData(parts);
}

// Whether an optional kind of data is asked for: always by the older creators, by a formula's
// engine only where its source names it.
bool Wants(const CreationPlan& plan, bool (*scanner)(const char*), const char* source) {
  return !plan.forFormula || scanner(source);
}

// Fills core; false where the plan refuses an engine without bars.
bool RunSequence(const CreationPlan& plan, const EngineArgs& args, CFormulaCore* core,
                 const KLINE_ITEM* callerBars, int callerCount, FORMULA* formula, void* hostContext) {
  CMyParserBase& ctx = core->Context();
  const char* source = formula != nullptr && formula->src != nullptr ? formula->src : "";
  if (hostContext != nullptr) {
    int32_t word;
    std::memcpy(&word, hostContext, sizeof(word));
    ctx.m_nHostContext = word;
  }
  HostRequest host(args.getData, args.freeData, args.market, core->m_strCode, args.start, args.end,
                   formula, hostContext);
  HeldHostBuffer barsHeld(host, REQ_KLINE);
  HeldHostBuffer indexHeld(host, REQ_KLINE);

  // The security's bars: the caller's, or fetched and handed back once the index is aligned.
  const KLINE_ITEM* bars = callerBars;
  int barCount = callerCount;
  if (plan.bars == CreationPlan::Bars::kFromHost || callerBars == nullptr || callerCount <= 0) {
    void* answer = host.Ask(REQ_KLINE, args.period);
    barCount = answer != nullptr ? host.Count() : 0;
    if (plan.refuseWithoutBars && (answer == nullptr || barCount <= 0)) {
      if (answer != nullptr) host.Release(answer, REQ_KLINE);
      return false;
    }
    barsHeld.Hold(answer);  // a null answer is handed back too
    bars = static_cast<const KLINE_ITEM*>(answer);
  }
  SetEngineBarCount(core, barCount);
  VQHELPER::CVQHelper* helper = core->Helper();

  if (plan.forFormula) {
    auto* raw = static_cast<KLINE_ITEM*>(helper->AllocArray(static_cast<int>(sizeof(KLINE_ITEM)), barCount));
    std::memcpy(raw, bars, static_cast<size_t>(barCount) * sizeof(KLINE_ITEM));
    ctx.m_pKLine = raw;
  }

  // The main index. Where it is not asked, the free callback still gets (null, 1).
  int indexCount = 0;
  const bool indexMarket = plan.indexOnEveryMarket || args.market == 1 || args.market == 0;
  if (indexMarket && Wants(plan, FormulaUsesIndexData, source)) {
    indexHeld.Hold(host.Ask(REQ_KLINE, args.period, MainIndexCode(args.market), args.market));
    indexCount = indexHeld.Get() != nullptr ? host.Count() : 0;
  } else {
    indexHeld.Hold(nullptr);
  }
  const auto* index = static_cast<const KLINE_ITEM*>(indexHeld.Get());
  LeaveParts(plan, core, LoadBarsAndIndex(ctx, bars, barCount, index, indexCount, plan.alignment));
  barsHeld.Release();  // the security's bars first, then the index
  indexHeld.Release();

  if (plan.forFormula) ctx.m_pTurnover = helper->CreateDoubleArray(0.0, barCount, true);

  uint32_t capitalLeft = MARKET_DATA_CAPITAL;
  if (Wants(plan, FormulaUsesExtraData, source))
    capitalLeft = plan.linearCapital ? LoadCapitalLinear(ctx, host) : LoadCapitalSorted(ctx, host, ctx.m_pTurnover);
  LeaveParts(plan, core, capitalLeft);

  if (Wants(plan, FormulaUsesFinance, source))
    LoadFinance(ctx, host);
  else
    std::memset(&ctx.m_finance, 0, sizeof(ctx.m_finance));
  if (Wants(plan, FormulaUsesQuoteData, source))
    LoadQuote(ctx, host);
  else
    std::memset(&ctx.m_quote, 0, sizeof(ctx.m_quote));

  if (plan.forFormula) LoadHostCountTimeAndStockInfo(ctx, host, args.market);

  if (plan.financeSeriesAndTables) {
    std::vector<int> ids;
    if (FormulaUsesPfin(source, &ids)) {
      if (auto* list = static_cast<HOST_VECTOR*>(host.Ask(REQ_PFIN, 0))) LoadPfinSeries(ctx, list);
    }
    ctx.m_pStkBkData = FetchBlockTable(host);
    ctx.m_pFinFutureTargetData = FetchUnderlyingTable(host);
  } else {
    ctx.m_pStkBkData = nullptr;
    ctx.m_pFinFutureTargetData = nullptr;
  }
  return true;
}

}  // namespace

CFormulaCore* CreateEngine(const CreationPlan& plan, const EngineArgs& args, const KLINE_ITEM* bars,
                           int count, FORMULA* formula, void* hostContext) {
  CFormulaCore* core = nullptr;
  try {
    core = NewFormulaCore(args, plan.forFormula);
    if (RunSequence(plan, args, core, bars, count, formula, hostContext)) return core;
  } catch (...) {
    // No memory: every held buffer went back on the way out; the engine goes below.
  }
  DeleteFormulaCore(core);
  return nullptr;
}
