// Steps that fill an engine's data context from the host, shared by the creators.
#pragma once

#include <cstdint>

#include "KLineData.h"
#include "ParserBase.h"
#include "engine/HostRequest.h"

// A host buffer held during one creation: handed back at the latest when it goes out of
// scope, so a failure half-way through still returns every buffer exactly once.
class HeldHostBuffer {
 public:
  HeldHostBuffer(const HostRequest& host, int request) : m_host(host), m_request(request) {}
  ~HeldHostBuffer() { Release(); }
  HeldHostBuffer(const HeldHostBuffer&) = delete;
  HeldHostBuffer& operator=(const HeldHostBuffer&) = delete;

  // Takes an answer; owned() decides whether it is handed back (a null answer too).
  void Hold(void* data, bool owned = true) {
    m_data = data;
    m_owned = owned;
  }
  void* Get() const { return m_data; }
  // Hands the buffer back now, once.
  void Release() {
    if (m_owned) m_host.Release(m_data, m_request);
    m_owned = false;
  }

 private:
  const HostRequest& m_host;
  int m_request;
  void* m_data = nullptr;
  bool m_owned = false;
};

// The main index's code for a market: "000001" for market 1, "399001" otherwise.
const char* MainIndexCode(int market);

// The loading steps fill the data context they are given. A part that is a plain function of
// the bars (MarketDataPart bits: the bar times, index slots without index bars, capital
// without the host's records) is not built here: the steps return the parts they left, and
// the engine builds them at once or when first read (CEngineParser::CompleteMarketData).

// Appends the time of every bar of m_vecKLine to m_vecKLineTime.
void AppendBarTimes(CMyParserBase& ctx);

// One record per bar with its date and zero values.
void AppendZeroCapital(CMyParserBase& ctx);

enum class IndexAlignment {
  kForwardScan,  // FORMULA_CORE_Create: once a bar has no index bar, no later bar gets one
  kBisection,    // the other creators: the last index bar matched is carried forward
};

// Copies the bars into m_vecKLine and, when there are index bars, aligns them into
// m_vecIndexKLine. Null bars or a negative count copy nothing. Leaves the bar times, and
// without index bars the index slots (each the security's own bar).
uint32_t LoadBarsAndIndex(CMyParserBase& ctx, const KLINE_ITEM* bars, int count, const KLINE_ITEM* index,
                          int indexCount, IndexAlignment alignment);

// Capital of FORMULA_CORE_Create: request 2; records in ascending order, looked up linearly.
// Without an answer it leaves the capital (one record per bar with its date and zero values).
uint32_t LoadCapitalLinear(CMyParserBase& ctx, HostRequest& host);

// Capital of the other creators: request 2; the host's records sorted newest first and looked
// up by bisection. When turnover is not null, turnover[i] = volume / floatShares of bar i
// (0 for a zero or null floatShares). Without records it leaves the capital; a non-null
// buffer is handed back all the same.
uint32_t LoadCapitalSorted(CMyParserBase& ctx, HostRequest& host, double* turnover);

// Request 4 into m_finance (zero when null); request 8 into m_quote (zero when null).
void LoadFinance(CMyParserBase& ctx, HostRequest& host);
void LoadQuote(CMyParserBase& ctx, HostRequest& host);

// Request 16 into m_nRequest16Count (its buffer neither read nor handed back), request 32
// into m_nTimeOfDay with the trading minutes and seconds since the open, request 64 into
// m_stockInfo.
void LoadHostCountTimeAndStockInfo(CMyParserBase& ctx, HostRequest& host, int market);

// Every series of a request-256 list: one PFIN_ITEM per bar under the series' id. A later
// series with the same id replaces the earlier entry. The list stays the host's: it is read in
// place (the items of each series sorted newest first) and never handed back.
void LoadPfinSeries(CMyParserBase& ctx, const HOST_VECTOR* list);
