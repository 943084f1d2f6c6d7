/*
 * Fills an engine's context from host answers and from the bars themselves. LoadBarsAndIndex has
 * to run first, because the capital and finance series loaders walk m_vecKLine to produce one
 * entry per bar. The bar and capital loaders return the bits of the parts they did not build,
 * which the creation sequence then defers or completes. AppendBarTimes and AppendZeroCapital
 * derive such parts from the bars alone.
 */
#include "engine/EngineDataLoading.h"

#include <cstring>
#include <utility>
#include <vector>

#include "FormulaCore.h"
#include "engine/BarSearch.h"
#include "engine/CapitalLookup.h"
#include "engine/PfinLookup.h"
#include "engine/TradeMinutes.h"

const char* MainIndexCode(int market) { return market == 1 ? "000001" : "399001"; }

void AppendBarTimes(CMyParserBase& ctx) {
  const size_t base = ctx.m_vecKLineTime.size();
  ctx.m_vecKLineTime.resize(base + ctx.m_vecKLine.size());
  // Taken only after the resize, which may move the vector's storage.
  KLINE_TIME* out = ctx.m_vecKLineTime.data() + base;
  for (const KLINE_ITEM& bar : ctx.m_vecKLine) *out++ = bar.time;
}

void AppendZeroCapital(CMyParserBase& ctx) {
  const size_t base = ctx.m_vecCapital.size();
  CAPITAL_ITEM zero;
  std::memset(&zero, 0, sizeof(zero));
  ctx.m_vecCapital.resize(base + ctx.m_vecKLine.size(), zero);
  CAPITAL_ITEM* out = ctx.m_vecCapital.data() + base;
  // Each record carries its own bar's date while everything else stays zero.
  for (const KLINE_ITEM& bar : ctx.m_vecKLine) {
    const KLINE_TIME t = bar.time;
    out->year = t.year;
    out->month = t.month;
    out->day = t.day;
    ++out;
  }
}

uint32_t LoadBarsAndIndex(CMyParserBase& ctx, const KLINE_ITEM* bars, int count, const KLINE_ITEM* index,
                          int indexCount, IndexAlignment alignment) {
  if (index != nullptr && indexCount >= 1) {
    if (alignment == IndexAlignment::kForwardScan)
      AlignIndexByForwardScan(bars, count, index, indexCount, ctx.m_vecKLine, ctx.m_vecIndexKLine);
    else
      AlignIndexByBisection(bars, count, index, indexCount, ctx.m_vecKLine, ctx.m_vecIndexKLine);
    // The aligners have filled both the bar and the index vectors, so just the bar times are left.
    // Without index bars, the path below fills m_vecKLine alone and reports the index slots as
    // left too.
    return MARKET_DATA_BAR_TIMES;
  }
  if (bars != nullptr && count > 0) ctx.m_vecKLine.insert(ctx.m_vecKLine.end(), bars, bars + count);
  return MARKET_DATA_BAR_TIMES | MARKET_DATA_INDEX_BARS;
}

uint32_t LoadCapitalLinear(CMyParserBase& ctx, HostRequest& host) {
  HeldHostBuffer held(host, REQ_CAPITAL);
  void* data = host.Ask(REQ_CAPITAL, 0);
  held.Hold(data, data != nullptr);
  if (data == nullptr) return MARKET_DATA_CAPITAL;
  const auto* records = static_cast<const CAPITAL_ITEM*>(data);
  const int count = host.Count();
  ctx.m_vecCapital.reserve(ctx.m_vecCapital.size() + ctx.m_vecKLine.size());
  LinearCapitalWalk walk(records, count);  // FindCapitalByDateLinear per bar, in one pass
  for (const KLINE_ITEM& bar : ctx.m_vecKLine) {
    const KLINE_TIME t = bar.time;
    CAPITAL_ITEM c;
    // With a non-null buffer but a count below 1, this writes all-zero records, date included, and
    // the capital part still counts as loaded.
    walk.Find(t.year, t.month, t.day, &c);
    ctx.m_vecCapital.push_back(c);
  }
  held.Release();
  return 0;
}

uint32_t LoadCapitalSorted(CMyParserBase& ctx, HostRequest& host, double* turnover) {
  HeldHostBuffer held(host, REQ_CAPITAL);
  void* data = host.Ask(REQ_CAPITAL, 0);
  held.Hold(data, data != nullptr);
  const int count = host.Count();
  if (data == nullptr || count <= 0) return MARKET_DATA_CAPITAL;  // a non-null buffer goes back all the same
  auto* records = static_cast<CAPITAL_ITEM*>(data);
  // Reorders the host's own buffer, and must come before the loop because FindCapitalByDate
  // bisects.
  SortCapitalNewestFirst(records, count);
  ctx.m_vecCapital.reserve(ctx.m_vecCapital.size() + ctx.m_vecKLine.size());
  size_t i = 0;
  for (const KLINE_ITEM& bar : ctx.m_vecKLine) {
    const KLINE_TIME t = bar.time;
    CAPITAL_ITEM c;
    // c starts uninitialised; the checks above guarantee at least one record, so it is filled on
    // every pass.
    FindCapitalByDate(records, count, t.year, t.month, t.day, &c);
    ctx.m_vecCapital.push_back(c);
    if (turnover != nullptr) {
      const double shares = c.floatShares;
      const double volume = bar.volume;
      // A plain ratio, not a percentage: volume 5000 over 200000 shares gives 0.025. Zero or null
      // shares give 0.0 instead of a division. The array needs a slot for every bar in m_vecKLine.
      turnover[i] = VQHELPER::CVQHelper::IsZero(shares) || VQHELPER::CVQHelper::IsNullValue(shares)
                        ? 0.0
                        : volume / shares;
    }
    ++i;
  }
  held.Release();
  return 0;
}

namespace {

// A record the host answers with, copied whole and handed back; zero without an answer.
template <class Record>
void CopyAnswer(HostRequest& host, int request, Record& into) {
  void* data = host.Ask(request, 0);
  if (data == nullptr) {
    std::memset(&into, 0, sizeof(into));
    return;
  }
  // Reads a full record, so the host's buffer must be at least that large, and the copy must be
  // made before the buffer is handed back. Record has to be a type that can be copied bytewise.
  std::memcpy(&into, data, sizeof(into));
  host.Release(data, request);
}

}  // namespace

void LoadFinance(CMyParserBase& ctx, HostRequest& host) { CopyAnswer(host, REQ_FINANCE, ctx.m_finance); }

void LoadQuote(CMyParserBase& ctx, HostRequest& host) { CopyAnswer(host, REQ_QUOTE, ctx.m_quote); }

void LoadHostCountTimeAndStockInfo(CMyParserBase& ctx, HostRequest& host, int market) {
  host.Ask(REQ_HOST_COUNT, 0);  // the buffer is neither read nor handed back
  // The count is itself the answer here, and it is read before the next request is made. The time
  // of day below works the same way and must be stored before the minutes and seconds are derived
  // from it.
  ctx.m_nRequest16Count = host.Count();

  host.Ask(REQ_TIME_OF_DAY, 0);
  ctx.m_nTimeOfDay = host.Count();
  int minutes = 0, seconds = 0;
  TradeMinutesFromOpen(market, ctx.m_nTimeOfDay, &minutes, &seconds);
  ctx.m_nMinutesFromOpen = minutes;
  ctx.m_nSecondsFromOpen = seconds;

  CopyAnswer(host, REQ_STOCK_INFO, ctx.m_stockInfo);
}

void LoadPfinSeries(CMyParserBase& ctx, const HOST_VECTOR* list) {
  const size_t seriesCount = HostVectorCount(*list, sizeof(PFIN_SERIES));
  auto* first = static_cast<PFIN_SERIES*>(list->first);
  const size_t barCount = ctx.m_vecKLine.size();
  for (size_t s = 0; s < seriesCount; ++s) {
    PFIN_SERIES* series = first + s;
    const HOST_VECTOR items = series->items;  // the header by value; the items stay in place
    // An empty series adds no map entry, so its id is absent unless something else put it there.
    if (PfinItemCount(&items) < 1) continue;
    std::vector<PFIN_ITEM> values(barCount);
    HOST_VECTOR sortable = items;
    // sortable copies only the header and points at the same items, so sorting through it also
    // puts the items seen through the const header in order for the lookups below.
    SortPfinNewestFirst(&sortable);
    for (size_t i = 0; i < barCount; ++i)
      FindPfinByDate(&items, KLineDateKey(ctx.m_vecKLine[i].time), &values[i]);
    const int id = series->id;
    // If two non-empty series share an id, the later one replaces the earlier.
    ctx.m_mapPfin[id] = std::move(values);
  }
}
