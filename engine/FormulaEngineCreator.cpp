// FORMULA_CORE_Create_Use_KLine_Data_Formula: an engine prepared for one formula, asking the
// host only for the optional data the formula's source mentions.
#include <cstring>
#include <new>
#include <vector>

#include "Formula.h"
#include "FormulaCore.h"
#include "engine/BarSearch.h"
#include "engine/EngineDataLoading.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/HostRequest.h"
#include "engine/HostTableCache.h"
#include "engine/PfinLookup.h"
#include "engine/SourceScanners.h"
#include "engine/TradeMinutes.h"

namespace {

// Loads every series of the request-256 list: one PFIN_ITEM per bar under the series' id.
// A later series with the same id replaces the earlier entry (whose array is freed).
void LoadPfinSeries(CMyParserBase& ctx, const HOST_VECTOR* list) {
  const size_t seriesCount = HostVectorCount(*list, sizeof(PFIN_SERIES));
  auto* first = static_cast<PFIN_SERIES*>(list->first);
  const size_t barCount = ctx.m_vecKLine.size();
  for (size_t s = 0; s < seriesCount; ++s) {
    PFIN_SERIES* series = first + s;
    const HOST_VECTOR items = series->items;  // the header by value; the items stay in place
    if (PfinItemCount(&items) < 1) continue;
    std::vector<PFIN_ITEM> values(barCount);
    HOST_VECTOR sortable = items;
    SortPfinNewestFirst(&sortable);
    for (size_t i = 0; i < barCount; ++i)
      FindPfinByDate(&items, KLineDateKey(ctx.m_vecKLine[i].time), &values[i]);
    const int id = series->id;
    ctx.m_mapPfin[id] = std::move(values);
  }
}

CFormulaCore* CreateForFormula(const EngineArgs& args, const KLINE_ITEM* bars, int count,
                               FORMULA* formula, void* hostContext) {
  CFormulaCore* core = NewFormulaCore(args, true);
  try {
    CMyParserBase& ctx = core->Context();
    const char* source = formula->src != nullptr ? formula->src : "";
    if (hostContext != nullptr) {
      int32_t word;
      std::memcpy(&word, hostContext, sizeof(word));
      ctx.m_nHostContext = word;
    }
    SetEngineBarCount(core, count);
    VQHELPER::CVQHelper* helper = core->Helper();

    auto* raw = static_cast<KLINE_ITEM*>(helper->AllocArray(static_cast<int>(sizeof(KLINE_ITEM)), count));
    std::memcpy(raw, bars, static_cast<size_t>(count) * sizeof(KLINE_ITEM));
    ctx.m_pKLine = raw;

    HostRequest host(args.getData, args.freeData, args.market, core->m_strCode, args.start,
                     args.end, formula, hostContext);
    HeldHostBuffer indexHeld(host, REQ_KLINE);
    int indexCount = 0;
    if (FormulaUsesIndexData(source) && (args.market == 1 || args.market == 0)) {
      indexHeld.Hold(host.Ask(REQ_KLINE, args.period, MainIndexCode(args.market), args.market));
      indexCount = indexHeld.Get() != nullptr ? host.Count() : 0;
    } else {
      indexHeld.Hold(nullptr);
    }
    LoadBarsAndIndex(core, bars, count, static_cast<const KLINE_ITEM*>(indexHeld.Get()), indexCount, false);
    indexHeld.Release();

    ctx.m_pTurnover = helper->CreateDoubleArray(0.0, count, true);

    if (FormulaUsesExtraData(source))
      LoadCapitalSorted(ctx, host, ctx.m_pTurnover, core);
    else
      DeferMarketData(core, MARKET_DATA_CAPITAL);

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

    std::vector<int> ids;
    if (FormulaUsesPfin(source, &ids)) {
      // The list stays the host's: read in place (its items reordered), never handed back.
      if (auto* list = static_cast<HOST_VECTOR*>(host.Ask(REQ_PFIN, 0))) LoadPfinSeries(ctx, list);
    }

    ctx.m_pStkBkData = FetchBlockTable(host);
    ctx.m_pFinFutureTargetData = FetchUnderlyingTable(host);
    return core;
  } catch (...) {
    DeleteFormulaCore(core);
    throw;
  }
}

}  // namespace

CFormulaCore* FORMULA_CORE_Create_Use_KLine_Data_Formula(
    GetDataCallback getData, FreeDataCallback freeData, const char* text, uint32_t tag, int period,
    int market, const char* code, KLINE_TIME start, KLINE_TIME end, const KLINE_ITEM* bars, int count,
    FORMULA* formula, void* hostContext) {
  if (bars == nullptr || count <= 0 || formula == nullptr) return nullptr;
  try {
    return CreateForFormula(EngineArgs{getData, freeData, text, tag, period, market, code, start, end},
                            bars, count, formula, hostContext);
  } catch (...) {
    return nullptr;
  }
}
