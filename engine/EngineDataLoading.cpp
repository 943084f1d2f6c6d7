#include "engine/EngineDataLoading.h"

#include <cstring>

#include "FormulaCore.h"
#include "engine/BarSearch.h"
#include "engine/CapitalLookup.h"
#include "engine/FormulaCoreHandle.h"

const char* MainIndexCode(int market) { return market == 1 ? "000001" : "399001"; }

void AppendBarTimes(CMyParserBase& ctx) {
  const size_t base = ctx.m_vecKLineTime.size();
  ctx.m_vecKLineTime.resize(base + ctx.m_vecKLine.size());
  KLINE_TIME* out = ctx.m_vecKLineTime.data() + base;
  for (const KLINE_ITEM& bar : ctx.m_vecKLine) *out++ = bar.time;
}

void AppendZeroCapital(CMyParserBase& ctx) {
  const size_t base = ctx.m_vecCapital.size();
  CAPITAL_ITEM zero;
  std::memset(&zero, 0, sizeof(zero));
  ctx.m_vecCapital.resize(base + ctx.m_vecKLine.size(), zero);
  CAPITAL_ITEM* out = ctx.m_vecCapital.data() + base;
  for (const KLINE_ITEM& bar : ctx.m_vecKLine) {
    const KLINE_TIME t = bar.time;
    out->year = t.year;
    out->month = t.month;
    out->day = t.day;
    ++out;
  }
}

void LoadBarsAndIndex(CFormulaCore* core, const KLINE_ITEM* bars, int count, const KLINE_ITEM* index,
                      int indexCount, bool alignByScan) {
  CMyParserBase& ctx = core->Context();
  if (index != nullptr && indexCount >= 1) {
    if (alignByScan)
      AlignIndexByForwardScan(bars, count, index, indexCount, ctx.m_vecKLine, ctx.m_vecIndexKLine);
    else
      AlignIndexByBisection(bars, count, index, indexCount, ctx.m_vecKLine, ctx.m_vecIndexKLine);
  } else {
    if (bars != nullptr && count > 0) ctx.m_vecKLine.insert(ctx.m_vecKLine.end(), bars, bars + count);
    DeferMarketData(core, MARKET_DATA_INDEX_BARS);
  }
  DeferMarketData(core, MARKET_DATA_BAR_TIMES);
}

void LoadCapitalLinear(CFormulaCore* core, HostRequest& host) {
  CMyParserBase& ctx = core->Context();
  HeldHostBuffer held(host, REQ_CAPITAL);
  void* data = host.Ask(REQ_CAPITAL, 0);
  held.Hold(data, data != nullptr);
  if (data == nullptr) {
    DeferMarketData(core, MARKET_DATA_CAPITAL);
    return;
  }
  const auto* records = static_cast<const CAPITAL_ITEM*>(data);
  const int count = host.Count();
  ctx.m_vecCapital.reserve(ctx.m_vecCapital.size() + ctx.m_vecKLine.size());
  LinearCapitalWalk walk(records, count);  // FindCapitalByDateLinear per bar, in one pass
  for (const KLINE_ITEM& bar : ctx.m_vecKLine) {
    const KLINE_TIME t = bar.time;
    CAPITAL_ITEM c;
    walk.Find(t.year, t.month, t.day, &c);
    ctx.m_vecCapital.push_back(c);
  }
  held.Release();
}

void LoadCapitalSorted(CMyParserBase& ctx, HostRequest& host, double* turnover, CFormulaCore* core) {
  HeldHostBuffer held(host, REQ_CAPITAL);
  void* data = host.Ask(REQ_CAPITAL, 0);
  held.Hold(data, data != nullptr);
  const int count = host.Count();
  if (data == nullptr || count <= 0) {
    if (core != nullptr)
      DeferMarketData(core, MARKET_DATA_CAPITAL);
    else
      AppendZeroCapital(ctx);
    return;  // a non-null buffer is handed back all the same
  }
  auto* records = static_cast<CAPITAL_ITEM*>(data);
  SortCapitalNewestFirst(records, count);
  ctx.m_vecCapital.reserve(ctx.m_vecCapital.size() + ctx.m_vecKLine.size());
  size_t i = 0;
  for (const KLINE_ITEM& bar : ctx.m_vecKLine) {
    const KLINE_TIME t = bar.time;
    CAPITAL_ITEM c;
    FindCapitalByDate(records, count, t.year, t.month, t.day, &c);
    ctx.m_vecCapital.push_back(c);
    if (turnover != nullptr) {
      const double shares = c.floatShares;
      const double volume = bar.volume;
      turnover[i] = VQHELPER::CVQHelper::IsZero(shares) || VQHELPER::CVQHelper::IsNullValue(shares)
                        ? 0.0
                        : volume / shares;
    }
    ++i;
  }
  held.Release();
}

void LoadFinance(CMyParserBase& ctx, HostRequest& host) {
  void* data = host.Ask(REQ_FINANCE, 0);
  if (data == nullptr) {
    std::memset(&ctx.m_finance, 0, sizeof(ctx.m_finance));
    return;
  }
  std::memcpy(&ctx.m_finance, data, sizeof(ctx.m_finance));
  host.Release(data, REQ_FINANCE);
}

void LoadQuote(CMyParserBase& ctx, HostRequest& host) {
  void* data = host.Ask(REQ_QUOTE, 0);
  if (data == nullptr) {
    std::memset(&ctx.m_quote, 0, sizeof(ctx.m_quote));
    return;
  }
  std::memcpy(&ctx.m_quote, data, sizeof(ctx.m_quote));
  host.Release(data, REQ_QUOTE);
}
