// The two older creators: request sequences, index alignment, capital, finance and quote,
// buffers handed back exactly once, hostile counts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineFakeHost.h"
#include "FormulaCore.h"
#include "engine/FormulaCoreHandle.h"

namespace {

using enginetest::CloseOf;
using enginetest::DailyBars;
using enginetest::FakeHost;
using enginetest::MakeCapital;
using enginetest::MakeTime;
using enginetest::SharesOf;

// Checks the two creators that take no formula: one fetches the security's bars from the host, the
// other copies bars given by the caller. A scripted host supplies the answers and records every
// request and every buffer handed back, and the tests compare those records with the engine's
// context. The creators differ in how they fill gaps in the index, how they treat missing capital
// records and which markets get an index, so several tests pin down the same situation for each.
// As above, a host Scope is open while a creator uses the host's callbacks.
const KLINE_TIME kStart = MakeTime(2015, 1, 1, 0, 0, 0);
const KLINE_TIME kEnd = MakeTime(2015, 12, 31, 0, 0, 0);

using enginetest::EnginePtr;

// The text and the number 42 are only carried along; the first test finds them again in m_strText
// and m_nTag.
EnginePtr Create(int period, int market, const char* code) {
  return EnginePtr(FORMULA_CORE_Create(FakeHost::GetData(), FakeHost::FreeData(), "text", 42, period,
                                       market, code, kStart, kEnd));
}

// The count is separate from the array, so a test can pass a real array together with a count of
// 0.
EnginePtr CreateWithBars(int market, const std::vector<KLINE_ITEM>* bars, int count) {
  return EnginePtr(FORMULA_CORE_Create_Use_KLine_Data(FakeHost::GetData(), FakeHost::FreeData(), nullptr, 0,
                                                      9, market, "600000", kStart, kEnd,
                                                      bars != nullptr ? bars->data() : nullptr, count));
}

std::vector<float> Closes(const std::vector<KLINE_ITEM>& bars) {
  std::vector<float> out;
  for (const KLINE_ITEM& b : bars) out.push_back(CloseOf(b));
  return out;
}

// Fills the values with first, first + 1 and so on, so Finance(1.0) ends with 38 at index 37.
// Checking that last value shows that the whole record was copied.
FINANCE_DATA Finance(double first) {
  FINANCE_DATA f;
  for (int i = 0; i < 38; ++i) f.values[i] = first + i;
  return f;
}

QUOTE_SNAPSHOT Quote(float lastPrice) {
  QUOTE_SNAPSHOT q;
  std::memset(&q, 0x5A, sizeof(q));
  q.lastPrice = lastPrice;
  return q;
}

// Compares raw bytes, so it also covers fields that a test does not name.
bool IsAllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

TEST(EngineCreate, FetchesEverythingInOrderAndHandsEveryBufferBack) {
  FakeHost host;
  host.bars["600000"] = DailyBars({1, 2, 3, 4}, 0);
  host.bars["000001"] = DailyBars({1, 3, 4}, 100);
  host.capital = std::vector<CAPITAL_ITEM>{MakeCapital(2014, 1, 1, 10), MakeCapital(2015, 1, 3, 20)};
  host.finance = Finance(1.0);
  host.quote = Quote(12.5f);
  FakeHost::Scope scope(host);
  {
    EnginePtr core = Create(9, 1, "600000");
    ASSERT_NE(core, nullptr);
    const CMyParserBase& ctx = CompletedContext(core.get());
    EXPECT_EQ(core->Helper()->GetBarCount(), 4);
    EXPECT_EQ(core->m_strText, "text");
    EXPECT_EQ(core->m_nTag, 42u);
    EXPECT_NE(core->m_pfnGetData, nullptr);
    EXPECT_EQ(core->m_pfnGetDataFormula, nullptr);

    // The security's bars come first, then the index, both under code 1; capital, finance and
    // quote follow.
    EXPECT_EQ(host.RequestCodes(), (std::vector<int>{1, 1, 2, 4, 8}));
    ASSERT_EQ(host.requests.size(), 5u);
    EXPECT_EQ(host.requests[0].code, "600000");
    EXPECT_EQ(host.requests[0].period, 9);
    EXPECT_EQ(host.requests[1].code, "000001");
    EXPECT_EQ(host.requests[1].market, 1);
    EXPECT_EQ(host.requests[1].period, 9);
    for (size_t i = 2; i < host.requests.size(); ++i) EXPECT_EQ(host.requests[i].period, 0);
    for (const auto& r : host.requests) {
      // The count is reset before each request. Otherwise a host that does not write it would
      // leave the previous answer's count in place.
      EXPECT_EQ(r.countOnEntry, 0) << "request " << r.request;
      EXPECT_EQ(r.extra1, nullptr);
      EXPECT_EQ(r.extra2, nullptr);
      EXPECT_EQ(KLineDateKey(r.start), 20150101);
      EXPECT_EQ(KLineDateKey(r.end), 20151231);
    }
    EXPECT_EQ(host.FreedCodes(), (std::vector<int>{1, 1, 2, 4, 8}));
    EXPECT_EQ(host.Outstanding(), 0u);
    EXPECT_TRUE(host.faults.empty());

    EXPECT_EQ(Closes(ctx.m_vecKLine), (std::vector<float>{1, 2, 3, 4}));
    // Forward scan: day 2 is missing in the index, the scan runs to the end.
    EXPECT_EQ(Closes(ctx.m_vecIndexKLine), (std::vector<float>{101, 2, 3, 4}));
    ASSERT_EQ(ctx.m_vecKLineTime.size(), 4u);
    EXPECT_EQ(KLineDateKey(ctx.m_vecKLineTime[2]), 20150103);
    ASSERT_EQ(ctx.m_vecCapital.size(), 4u);
    // The record of 1 January 2014 covers days 1 and 2 with 10 shares; the one of 3 January 2015
    // applies from its own day on, giving 20 for days 3 and 4.
    EXPECT_EQ(SharesOf(ctx.m_vecCapital[0]), 10.0);
    EXPECT_EQ(SharesOf(ctx.m_vecCapital[1]), 10.0);
    EXPECT_EQ(SharesOf(ctx.m_vecCapital[2]), 20.0);
    EXPECT_EQ(SharesOf(ctx.m_vecCapital[3]), 20.0);
    const double lastFinance = ctx.m_finance.values[37];
    const float lastPrice = ctx.m_quote.lastPrice;
    EXPECT_EQ(lastFinance, 38.0);
    EXPECT_EQ(lastPrice, 12.5f);
    // What the older creators never load.
    EXPECT_EQ(ctx.m_pKLine, nullptr);
    EXPECT_EQ(ctx.m_pTurnover, nullptr);
    EXPECT_EQ(ctx.m_pStkBkData, nullptr);
    EXPECT_TRUE(ctx.m_mapPfin.empty());
    EXPECT_EQ(ctx.m_nTimeOfDay, 0);
  }
  EXPECT_EQ(host.freed.size(), 5u);  // destroying the engine hands nothing else back
}

TEST(EngineCreate, IndexCodeDependsOnTheMarket) {
  FakeHost host;
  FakeHost::Scope scope(host);
  // Market 5 gets 399001 from this creator, whereas the creator with caller bars asks for no index
  // there.
  EnginePtr core = Create(4, 5, "200001");
  ASSERT_NE(core, nullptr);
  ASSERT_GE(host.requests.size(), 2u);
  EXPECT_EQ(host.requests[1].code, "399001");
  EXPECT_EQ(host.requests[1].market, 5);
  EXPECT_EQ(host.requests[1].period, 4);
}

TEST(EngineCreate, NullAnswersGiveAnEmptyEngine) {
  FakeHost host;
  // A count of 25 beside a null pointer must not lead to any read; the answer has to be treated as
  // empty.
  host.forcedCount = 25;  // the host claims records it never returns
  FakeHost::Scope scope(host);
  EnginePtr core = Create(9, 1, "600000");
  ASSERT_NE(core, nullptr);
  const CMyParserBase& ctx = CompletedContext(core.get());
  EXPECT_EQ(core->Helper()->GetBarCount(), 0);
  EXPECT_TRUE(ctx.m_vecKLine.empty());
  EXPECT_TRUE(ctx.m_vecIndexKLine.empty());
  EXPECT_TRUE(ctx.m_vecCapital.empty());
  EXPECT_EQ(host.NullFrees(1), 2);  // both request-1 answers come back, null included
  EXPECT_TRUE(IsAllZero(&ctx.m_finance, sizeof(ctx.m_finance)));
  EXPECT_TRUE(IsAllZero(&ctx.m_quote, sizeof(ctx.m_quote)));
}

TEST(EngineCreate, NegativeOrUnwrittenCountsReadAsZero) {
  // Variant 0 makes the host report -7 records, variant 1 makes it leave the count untouched. Both
  // return real buffers, which still have to be handed back although no record is read from them.
  for (int variant = 0; variant < 2; ++variant) {
    FakeHost host;
    host.bars["600000"] = DailyBars({1, 2, 3}, 0);
    host.capital = std::vector<CAPITAL_ITEM>{MakeCapital(2014, 1, 1, 10)};
    if (variant == 0)
      host.forcedCount = -7;
    else
      host.neverWriteCount = true;
    FakeHost::Scope scope(host);
    EnginePtr core = Create(9, 1, "600000");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->Helper()->GetBarCount(), 0);
    EXPECT_TRUE(core->Context().m_vecKLine.empty());
    EXPECT_EQ(host.Outstanding(), 0u);
    EXPECT_TRUE(host.faults.empty());
  }
}

TEST(EngineCreate, CapitalWithoutRecordsGivesZeroRecords) {
  FakeHost host;
  host.bars["600000"] = DailyBars({5, 6}, 0);
  host.capital = std::vector<CAPITAL_ITEM>{MakeCapital(2014, 1, 1, 10)};
  host.capitalCount = 0;  // a buffer, but no records
  FakeHost::Scope scope(host);
  EnginePtr core = Create(9, 1, "600000");
  ASSERT_EQ(CompletedContext(core.get()).m_vecCapital.size(), 2u);
  // The linear lookup without records gives all-zero records, date included.
  EXPECT_TRUE(IsAllZero(&CompletedContext(core.get()).m_vecCapital[0], sizeof(CAPITAL_ITEM)));
  EXPECT_EQ(host.Outstanding(), 0u);

  FakeHost host2;
  host2.capital = host.capital;
  host2.capitalCount = 0;
  // Opened while the first Scope is still active, so from here on the requests go to host2.
  FakeHost::Scope scope2(host2);
  const std::vector<KLINE_ITEM> bars = DailyBars({5, 6}, 0);
  EnginePtr core2 = CreateWithBars(1, &bars, 2);
  ASSERT_EQ(CompletedContext(core2.get()).m_vecCapital.size(), 2u);
  // The other creators keep the bar dates with zero values.
  EXPECT_EQ(CapitalDateKey(CompletedContext(core2.get()).m_vecCapital[1]), 20150106);
  EXPECT_EQ(SharesOf(CompletedContext(core2.get()).m_vecCapital[1]), 0.0);
  EXPECT_EQ(host2.Outstanding(), 0u);
  EXPECT_TRUE(host2.faults.empty());
}

TEST(EngineCreateWithBars, CallerBarsAreCopiedAndNeverHandedBack) {
  FakeHost host;
  host.bars["399001"] = DailyBars({1, 3, 4}, 100);
  // Out of date order on purpose: 30 shares from 3 January 2015 stand before 10 shares from 2014.
  // Days 1 and 2 must still find 10, and day 3 must find 30.
  host.capital = std::vector<CAPITAL_ITEM>{MakeCapital(2015, 1, 3, 30), MakeCapital(2014, 1, 1, 10)};
  FakeHost::Scope scope(host);
  std::vector<KLINE_ITEM> bars = DailyBars({1, 2, 3, 4}, 0);
  EnginePtr core = CreateWithBars(0, &bars, 4);
  ASSERT_NE(core, nullptr);
  bars[0].close = -1;  // the engine holds its own copy
  const CMyParserBase& ctx = CompletedContext(core.get());
  EXPECT_EQ(Closes(ctx.m_vecKLine), (std::vector<float>{1, 2, 3, 4}));
  // Day 2 is missing from the index and takes day 1's 101, after which days 3 and 4 match again.
  // FORMULA_CORE_Create would give 101, 2, 3, 4 for the same gap.
  EXPECT_EQ(Closes(ctx.m_vecIndexKLine), (std::vector<float>{101, 101, 103, 104}));
  // Code 1 appears once, for the index: the security's bars came from the caller.
  EXPECT_EQ(host.RequestCodes(), (std::vector<int>{1, 2, 4, 8}));
  EXPECT_EQ(host.requests[0].code, "399001");
  EXPECT_EQ(host.requests[0].market, 0);
  EXPECT_FALSE(host.WasFreed(bars.data()));
  EXPECT_EQ(host.Outstanding(), 0u);
  EXPECT_TRUE(host.faults.empty());
  // Unsorted capital records, looked up after sorting newest first.
  ASSERT_EQ(ctx.m_vecCapital.size(), 4u);
  EXPECT_EQ(SharesOf(ctx.m_vecCapital[1]), 10.0);
  EXPECT_EQ(SharesOf(ctx.m_vecCapital[2]), 30.0);
}

TEST(EngineCreateWithBars, OtherMarketsAskNoIndexButStillHandBackNull) {
  FakeHost host;
  FakeHost::Scope scope(host);
  const std::vector<KLINE_ITEM> bars = DailyBars({1, 2}, 0);
  EnginePtr core = CreateWithBars(5, &bars, 2);
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(host.RequestCodes(), (std::vector<int>{2, 4, 8}));
  EXPECT_EQ(host.NullFrees(1), 1);
  // Without an index the series is not left empty: each bar takes the security's own values.
  EXPECT_EQ(Closes(CompletedContext(core.get()).m_vecIndexKLine), Closes(core->Context().m_vecKLine));
}

TEST(EngineCreateWithBars, EmptyCallerArrayFetchesTheBars) {
  FakeHost host;
  host.bars["600000"] = DailyBars({7, 8, 9}, 0);
  FakeHost::Scope scope(host);
  const std::vector<KLINE_ITEM> callerBars = DailyBars({1}, 0);
  // A count of 0 means no caller bars, even with a valid pointer. The creator then fetches them
  // itself, and market 5 keeps the index out, so the first request is for the security.
  EnginePtr core = CreateWithBars(5, &callerBars, 0);  // non-null array, count 0
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->Helper()->GetBarCount(), 3);
  EXPECT_EQ(Closes(core->Context().m_vecKLine), (std::vector<float>{7, 8, 9}));
  ASSERT_FALSE(host.requests.empty());
  EXPECT_EQ(host.requests[0].request, 1);
  EXPECT_EQ(host.requests[0].code, "600000");
  EXPECT_EQ(host.Outstanding(), 0u);  // the fetched bars came back
  EXPECT_FALSE(host.WasFreed(callerBars.data()));
}

TEST(EngineCreate, WithoutCallbacksAnEmptyEngineIsStillMade) {
  // With no callbacks there is nobody to ask, so the engine has no bars. The null text and code
  // are stored as empty strings.
  EnginePtr core(FORMULA_CORE_Create(nullptr, nullptr, nullptr, 0, 9, 1, nullptr, kStart, kEnd));
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->Helper()->GetBarCount(), 0);
  EXPECT_EQ(core->m_strCode, "");
  EXPECT_EQ(core->m_strText, "");
}

TEST(EngineDestroy, NullIsIgnored) { FORMULA_CORE_Destroy(nullptr); }

}  // namespace
