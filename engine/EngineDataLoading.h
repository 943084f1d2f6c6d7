// Steps that fill an engine's data context from the host, shared by the creators.
#pragma once

#include "KLineData.h"
#include "ParserBase.h"
#include "engine/HostRequest.h"

class CFormulaCore;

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

// Appends the time of every bar of m_vecKLine to m_vecKLineTime.
void AppendBarTimes(CMyParserBase& ctx);

// Copies the bars into m_vecKLine, with m_vecIndexKLine left to be built when first read when
// there are no index bars (each slot then holds the security's own bar), and the bar times
// left to be built when first read. alignByScan picks the forward scan over the bisection.
// Null bars or a negative count copy nothing.
void LoadBarsAndIndex(CFormulaCore* core, const KLINE_ITEM* bars, int count, const KLINE_ITEM* index,
                      int indexCount, bool alignByScan);

// Capital of FORMULA_CORE_Create: request 2; records in ascending order, looked up linearly.
// Without an answer: one record per bar with its date and zero values, built when first read.
void LoadCapitalLinear(CFormulaCore* core, HostRequest& host);

// Capital of the other creators: request 2; the host's records sorted newest first and looked
// up by bisection. When turnover is not null, turnover[i] = volume / floatShares of bar i
// (0 for a zero or null floatShares). Without records: one record per bar with its date and
// zero values (built when first read, or at once when core is null).
void LoadCapitalSorted(CMyParserBase& ctx, HostRequest& host, double* turnover, CFormulaCore* core = nullptr);

// One record per bar with its date and zero values.
void AppendZeroCapital(CMyParserBase& ctx);

// Request 4 into m_finance (zero when null); request 8 into m_quote (zero when null).
void LoadFinance(CMyParserBase& ctx, HostRequest& host);
void LoadQuote(CMyParserBase& ctx, HostRequest& host);
