// The creator for one formula: only the data the source mentions is asked for; process-wide
// tables fetched once and published under the lock.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineFakeHost.h"
#include "Formula.h"
#include "FormulaCore.h"
#include "FormulaStore.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/ProcessState.h"

namespace {

using enginetest::DailyBars;
using enginetest::FakeHost;
using enginetest::MakeBar;
using enginetest::MakeCapital;
using enginetest::MakeTime;
using enginetest::SharesOf;

// Drives the creator for one formula against a scripted host and checks three things: which
// request codes a source text triggers, what ends up in the engine's context, and which buffers go
// back to the host. The fixture owns the host, the bars, the formula records and the host context,
// and its Create helper passes their addresses to the creator, so they have to outlive the engine.
// A host Scope is opened before any engine is created or any kept table is handed back. Two tables
// are kept for the whole process, so the fixture empties that cache before and after each test;
// otherwise the expected request lists would depend on test order.
const KLINE_TIME kStart = MakeTime(2015, 1, 1, 0, 0, 0);
const KLINE_TIME kEnd = MakeTime(2015, 12, 31, 0, 0, 0);

using enginetest::EnginePtr;

// A FORMULA record holding only a source text.
struct FormulaFixture {
  // formula.src points into this object's own string, so an instance has to stay where it was
  // built: a copy would still point at the buffer of the original.
  explicit FormulaFixture(const char* source) : src(source) {
    std::memset(&formula, 0, sizeof(formula));
    formula.src = src.data();
  }
  std::string src;
  FORMULA formula;
};

// Hands every kept table back and forgets them, so each test starts with an empty cache.
void ResetProcessTables() {
  // Each entry carries the free callback and the request code it was fetched with, and the
  // callback is given that same code back. Taking the list also empties it, so no table can be
  // handed back twice.
  for (const HOST_DATA_CACHE_ENTRY& e : TakeHostDataCache())
    if (e.freeData != nullptr) e.freeData(e.data, static_cast<int>(e.request));
  // The published pointers are stored apart from the kept list. Left set, they would point at
  // tables that were just handed back.
  g_hmStkBkData.store(nullptr);
  g_hmFinFutureTargetData.store(nullptr);
}

class EngineCreateFormula : public ::testing::Test {
 protected:
  // A table kept by an earlier test in this process would make the creator skip requests 512 and
  // 2048 and break the expected lists.
  void SetUp() override { ResetProcessTables(); }
  void TearDown() override {
    // The Scope of the test body has ended by the time TearDown runs, so the frees need a new one.
    FakeHost::Scope scope(host);  // kept tables go back to the host that made them
    ResetProcessTables();
  }

  // Reads bars at the moment of the call, so a test that wants other bars assigns them first. Each
  // call overwrites hostContext, and engines created by one test share its address.
  EnginePtr Create(const char* source, int market = 1, int period = 9, int32_t context = 77) {
    // Held by unique_ptr so that growing the vector never moves a record: the creator got its
    // address, and tests later compare against it or execute it.
    formulas.emplace_back(std::make_unique<FormulaFixture>(source));
    hostContext = context;
    return EnginePtr(FORMULA_CORE_Create_Use_KLine_Data_Formula(
        FakeHost::GetData(), FakeHost::FreeData(), "t", 1, period, market, "600000", kStart, kEnd,
        bars.data(), static_cast<int>(bars.size()), &formulas.back()->formula, &hostContext));
  }

  FakeHost host;
  // Days 5, 6 and 7 of January 2015 with closes 15, 16 and 17: the day plus the base of 10.
  std::vector<KLINE_ITEM> bars = DailyBars({5, 6, 7}, 10);
  std::vector<std::unique_ptr<FormulaFixture>> formulas;
  int32_t hostContext = 0;
};

TEST_F(EngineCreateFormula, PlainSourceAsksOnlyForTheFixedRequests) {
  host.timeOfDay = 101500;
  host.request16Count = 9;
  host.request16Buffer = true;  // neither read nor handed back
  FakeHost::Scope scope(host);
  EnginePtr core = Create("X:MA(C,5);");
  ASSERT_NE(core, nullptr);
  // The source names no index, capital or PFIN word, so codes 1, 2 and 256, which the tests below
  // provoke, are absent. The five that remain are asked for whatever the source says, as long as
  // the tables behind 512 and 2048 are not yet kept.
  EXPECT_EQ(host.RequestCodes(), (std::vector<int>{16, 32, 64, 512, 2048}));
  for (const auto& r : host.requests) {
    EXPECT_EQ(r.period, 0);
    EXPECT_EQ(r.market, 1);
    EXPECT_EQ(r.code, "600000");
    EXPECT_EQ(r.countOnEntry, 0);
    EXPECT_EQ(r.extra1, &formulas.back()->formula);
    EXPECT_EQ(r.extra2, &hostContext);
  }
  // For such a plain source the creator leaves the parts that follow from the bars alone pending.
  // CompletedContext is used so that the capital, the bar copy and the index can be checked in
  // their built state.
  const CMyParserBase& ctx = CompletedContext(core.get());
  EXPECT_EQ(core->m_pfnGetData, nullptr);
  EXPECT_NE(core->m_pfnGetDataFormula, nullptr);
  EXPECT_EQ(ctx.m_nHostContext, 77);
  EXPECT_EQ(ctx.m_nRequest16Count, 9);
  EXPECT_EQ(ctx.m_nTimeOfDay, 101500);
  // 101500 reads as 10:15:00. Counted from 9:30 that is 45 minutes, or 45 * 60 = 2700 seconds.
  EXPECT_EQ(ctx.m_nMinutesFromOpen, 45);
  EXPECT_EQ(ctx.m_nSecondsFromOpen, 2700);
  // Capital was never requested, yet there is one record per bar: it carries the bar's date and
  // zero shares. The turnover array is likewise allocated and filled with zeros rather than left
  // null.
  ASSERT_EQ(ctx.m_vecCapital.size(), 3u);
  EXPECT_EQ(CapitalDateKey(ctx.m_vecCapital[2]), 20150107);
  EXPECT_EQ(SharesOf(ctx.m_vecCapital[2]), 0.0);
  ASSERT_NE(ctx.m_pTurnover, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ctx.m_pTurnover[i], 0.0);
  ASSERT_NE(ctx.m_pKLine, nullptr);
  // A different address with equal bytes shows that the engine works on its own copy of the
  // caller's bars.
  EXPECT_NE(ctx.m_pKLine, bars.data());
  EXPECT_EQ(std::memcmp(ctx.m_pKLine, bars.data(), 3 * sizeof(KLINE_ITEM)), 0);
  EXPECT_EQ(ctx.m_vecIndexKLine.size(), 3u);
  EXPECT_EQ(host.NullFrees(1), 1);  // no index asked, the null answer still comes back
  EXPECT_EQ(host.Outstanding(), 0u);
  EXPECT_TRUE(host.faults.empty());
}

TEST_F(EngineCreateFormula, IndexWordsAskForTheIndexWithTheEnginesPeriod) {
  host.bars["000001"] = DailyBars({5, 7}, 100);
  FakeHost::Scope scope(host);
  // Market 1 selects index code 000001. The index request carries the engine's period, here 3,
  // while the fixed requests in the test above carry 0.
  EnginePtr core = Create("X:BETA(5);", 1, 3);
  ASSERT_NE(core, nullptr);
  ASSERT_FALSE(host.requests.empty());
  EXPECT_EQ(host.requests[0].request, 1);
  EXPECT_EQ(host.requests[0].code, "000001");
  EXPECT_EQ(host.requests[0].period, 3);
  const std::vector<KLINE_ITEM>& index = CompletedContext(core.get()).m_vecIndexKLine;
  ASSERT_EQ(index.size(), 3u);
  // The index has days 5 and 7 only. Day 6 takes the 105 of day 5, neither the 107 that follows
  // nor the security's own 16.
  EXPECT_EQ(enginetest::CloseOf(index[1]), 105.0f);  // carried forward by the bisection
  EXPECT_EQ(host.Outstanding(), 0u);
}

TEST_F(EngineCreateFormula, IndexBarsReachTheIndexBuiltins) {
  host.bars["399001"] = DailyBars({5, 7}, 200);
  FakeHost::Scope scope(host);
  // Market 0 selects 399001 instead of 000001.
  EnginePtr core = Create("X:INDEXC;", 0);
  ASSERT_NE(core, nullptr);
  // Starts as an empty string so that the failure message below can print it even if nothing was
  // written.
  char err[1024] = "";
  int barCount = 0;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_Exec_Formula(core.get(), &barCount, err, &formulas.back()->formula);
  ASSERT_NE(cursor, nullptr) << err;
  const double* x = FORMULA_CORE_GetResult(core.get(), cursor, "X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x[0], 205.0);
  EXPECT_EQ(x[1], 205.0);  // day 6 carries day 5 forward
  EXPECT_EQ(x[2], 207.0);
  EXPECT_EQ(host.Outstanding(), 0u);
}

TEST_F(EngineCreateFormula, TurnoverFromTheCapitalInEffect) {
  bars = {MakeBar(MakeTime(2015, 1, 5), 10, 1e6), MakeBar(MakeTime(2015, 2, 5), 10, 1e6),
          MakeBar(MakeTime(2015, 3, 5), 10, 1e6)};
  // The records are deliberately out of date order. The bar of 5 January falls under the 1 January
  // record: 1e6 / 2e8 = 0.005. The February bar meets zero shares and the March bar DBL_MAX, which
  // stands for null; both give 0 instead of a division by zero or a tiny quotient.
  host.capital = std::vector<CAPITAL_ITEM>{MakeCapital(2015, 3, 1, DBL_MAX), MakeCapital(2015, 1, 1, 2e8),
                                           MakeCapital(2015, 2, 1, 0.0)};
  // Finance data is on offer, but CAPITAL alone does not ask for it: neither 4 nor 8 is in the
  // list below.
  host.finance = FINANCE_DATA{};
  FakeHost::Scope scope(host);
  EnginePtr core = Create("X:CAPITAL;");
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(host.RequestCodes(), (std::vector<int>{2, 16, 32, 64, 512, 2048}));
  const double* turnover = core->Context().m_pTurnover;
  EXPECT_EQ(turnover[0], 1e6 / 2e8);
  EXPECT_DOUBLE_EQ(turnover[0], 0.005);
  EXPECT_EQ(turnover[1], 0.0);  // zero float shares
  EXPECT_EQ(turnover[2], 0.0);  // null float shares
  EXPECT_EQ(host.Outstanding(), 0u);
}

TEST_F(EngineCreateFormula, FinanceAndQuoteOnlyWhenNamed) {
  FINANCE_DATA f{};
  f.values[0] = 3.5;
  host.finance = f;
  QUOTE_SNAPSHOT q{};
  q.lastPrice = 9.25f;
  host.quote = q;
  STOCK_INFO info{};
  std::strcpy(info.code, "600000");
  host.stockInfo = info;
  FakeHost::Scope scope(host);
  EnginePtr core = Create("A:FINANCE(1); B:DYNAINFO(7);");
  ASSERT_NE(core, nullptr);
  // Code 2 is requested too, although the source does not name CAPITAL.
  EXPECT_EQ(host.RequestCodes(), (std::vector<int>{2, 4, 8, 16, 32, 64, 512, 2048}));
  const double firstValue = core->Context().m_finance.values[0];
  const float lastPrice = core->Context().m_quote.lastPrice;
  // 3.5 and 9.25 have exact binary forms, so plain equality is enough here.
  EXPECT_EQ(firstValue, 3.5);
  EXPECT_EQ(lastPrice, 9.25f);
  EXPECT_STREQ(core->Context().m_stockInfo.code, "600000");
  EXPECT_EQ(host.Outstanding(), 0u);
  EXPECT_TRUE(host.faults.empty());
}

// A request-256 list the host owns: series with their dated items.
struct PfinList {
  struct Series {
    int id;
    std::vector<PFIN_ITEM> items;
  };
  // Builds three linked levels: header points at elements, and each element points at the items of
  // one series. The pointers refer to this object's own vectors, so a copy of it would still point
  // into the original.
  explicit PfinList(std::vector<Series> s) : series(std::move(s)) {
    // Walks the member and not the moved-from parameter, because the addresses stored below must
    // stay valid as long as the list does.
    for (Series& x : series) {
      PFIN_SERIES e;
      std::memset(&e, 0, sizeof(e));
      e.id = x.id;
      HOST_VECTOR items;
      std::memset(&items, 0, sizeof(items));
      // An empty series keeps null pointers, which is how series 11 below reaches the creator.
      if (!x.items.empty()) {
        items.first = x.items.data();
        items.last = x.items.data() + x.items.size();
        items.end = items.last;
      }
      e.items = items;
      elements.push_back(e);
    }
    std::memset(&header, 0, sizeof(header));
    // Set only after the loop, since push_back may move the elements while they are being added.
    header.first = elements.data();
    header.last = elements.data() + elements.size();
    header.end = header.last;
  }
  std::vector<Series> series;
  std::vector<PFIN_SERIES> elements;
  HOST_VECTOR header;
};

PFIN_ITEM Item(int date, double value) {
  PFIN_ITEM it;
  it.date = date;
  it.value = value;
  return it;
}

// An id without an entry throws from at(), but the bar index is not checked and has to be below
// the bar count.
double ValueAt(const CMyParserBase& ctx, int id, size_t bar) {
  const double v = ctx.m_mapPfin.at(id)[bar].value;
  return v;
}

TEST_F(EngineCreateFormula, EveryFinanceSeriesOfTheListIsLoaded) {
  bars = {MakeBar(MakeTime(2013, 6, 1), 1), MakeBar(MakeTime(2014, 6, 1), 1), MakeBar(MakeTime(2015, 6, 1), 1)};
  // The source names only 3 and 7, yet the creator loads what the list holds. For series 3 the bar
  // of June 2013 precedes both items and takes the oldest, 1; June 2014 takes the item of
  // 20140101, also 1; June 2015 takes 2.
  PfinList list({{3, {Item(20140101, 1), Item(20150101, 2)}},
                 {5, {Item(20150101, 50)}},
                 {9, {Item(20100101, 90)}},
                 {11, {}},
                 {5, {Item(20000101, 55)}}});  // the same id again: replaces the first entry
  host.pfinList = &list.header;
  FakeHost::Scope scope(host);
  EnginePtr core = Create("A:PFIN(3)+PFIN(7);");
  ASSERT_NE(core, nullptr);
  // Two PFIN calls still lead to a single request 256, placed between 64 and 512.
  EXPECT_EQ(host.RequestCodes(), (std::vector<int>{16, 32, 64, 256, 512, 2048}));
  const CMyParserBase& ctx = CompletedContext(core.get());
  EXPECT_EQ(ctx.m_mapPfin.size(), 3u);  // 3, 5, 9; no entry for the empty series 11 nor for 7
  EXPECT_EQ(ctx.m_mapPfin.count(7), 0u);
  EXPECT_EQ(ctx.m_mapPfin.count(11), 0u);
  EXPECT_EQ(ValueAt(ctx, 3, 0), 1.0);  // before every item: the oldest
  EXPECT_EQ(ValueAt(ctx, 3, 1), 1.0);
  EXPECT_EQ(ValueAt(ctx, 3, 2), 2.0);
  EXPECT_EQ(ValueAt(ctx, 5, 0), 55.0);
  EXPECT_EQ(ValueAt(ctx, 9, 2), 90.0);
  EXPECT_EQ(host.NullFrees(256), 0);
  for (const auto& f : host.freed) EXPECT_NE(f.request, 256);  // the list stays the host's
  // The items of the host's series were sorted in place, newest first.
  EXPECT_EQ(list.series[0].items[0].date, 20150101);
}

TEST_F(EngineCreateFormula, AVariableNamedLikePfinDoesNotHideTheCall) {
  bars = {MakeBar(MakeTime(2015, 6, 1), 1)};
  PfinList list({{3, {Item(20150101, 2.5)}}});
  host.pfinList = &list.header;
  FakeHost::Scope scope(host);
  // PFINX stands before the real call, so a search that gave up at the first match of PFIN would
  // miss PFIN(3) and never send request 256.
  EnginePtr core = Create("PFINX:=PFIN(3); A:PFINX;");
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(host.RequestCodes(), (std::vector<int>{16, 32, 64, 256, 512, 2048}));
  ASSERT_EQ(core->Context().m_mapPfin.count(3), 1u);
  EXPECT_EQ(ValueAt(core->Context(), 3, 0), 2.5);
}

TEST_F(EngineCreateFormula, TablesAreFetchedOncePerProcess) {
  FakeHost::Scope scope(host);
  EnginePtr first = Create("X:C;");  // the host has no tables yet
  ASSERT_NE(first, nullptr);
  // A null answer is not kept, so the next creation asks for both tables again.
  EXPECT_EQ(first->Context().m_pStkBkData, nullptr);
  EXPECT_EQ(HostDataCacheSize(), 0u);

  host.blockTable = true;
  host.underlyingTable = true;
  host.requests.clear();
  // Fetching a table prints its size to stdout. The capture turns that trace into something to
  // compare: one line per table, in request order.
  testing::internal::CaptureStdout();
  EnginePtr second = Create("X:C;");
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(trace, "g_hmStkBkData size:7\ng_hmFinFutureTargetData size:3\n");
  EXPECT_EQ(host.RequestCodes(), (std::vector<int>{16, 32, 64, 512, 2048}));
  EXPECT_NE(second->Context().m_pStkBkData, nullptr);
  EXPECT_NE(second->Context().m_pFinFutureTargetData, nullptr);
  EXPECT_EQ(HostDataCacheSize(), 2u);

  host.requests.clear();
  EnginePtr third = Create("X:C;");
  // With both tables kept, 512 and 2048 drop out, and the third engine shares the pointers of the
  // second.
  EXPECT_EQ(host.RequestCodes(), (std::vector<int>{16, 32, 64}));
  EXPECT_EQ(third->Context().m_pStkBkData, second->Context().m_pStkBkData);
  EXPECT_EQ(third->Context().m_pFinFutureTargetData, second->Context().m_pFinFutureTargetData);
  EXPECT_EQ(host.TablesOutstanding(), 2u);  // nothing handed back before the library is released

  // Taking the list passes the duty of handing the tables back to this test. TearDown will find
  // nothing left to free.
  const std::vector<HOST_DATA_CACHE_ENTRY> kept = TakeHostDataCache();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].request, 512u);
  EXPECT_EQ(kept[1].request, 2048u);
  for (const auto& e : kept) e.freeData(e.data, static_cast<int>(e.request));
  g_hmStkBkData.store(nullptr);
  g_hmFinFutureTargetData.store(nullptr);
  EXPECT_EQ(host.TablesOutstanding(), 0u);
  EXPECT_TRUE(host.faults.empty());
}

TEST_F(EngineCreateFormula, UninitHandsTheTablesBackAndTheNextEngineFetchesAgain) {
  host.blockTable = true;
  host.underlyingTable = true;
  FakeHost::Scope scope(host);
  testing::internal::CaptureStdout();
  EnginePtr core = Create("X:C;");
  ASSERT_NE(core, nullptr);
  core.reset();  // engines are destroyed before the library is released
  // Forgets the buffers returned during creation, so that what follows counts only the tables
  // released by FORMULA_Uninit.
  host.freed.clear();
  FORMULA_Uninit();
  std::vector<int> codes = host.FreedCodes();
  EXPECT_EQ(codes, (std::vector<int>{512, 2048}));
  FORMULA_Uninit();  // nothing is kept any more
  EXPECT_EQ(host.freed.size(), 2u);
  host.requests.clear();
  EnginePtr again = Create("X:C;");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(host.RequestCodes(), (std::vector<int>{16, 32, 64, 512, 2048}));
  EXPECT_NE(again->Context().m_pStkBkData, nullptr);
  EXPECT_TRUE(host.faults.empty());
}

// Three refusals: null bars with a count of 3, real bars with a count of 0, and a null formula.
// Each has to return null before the host is asked for anything, which the empty request list at
// the end confirms.
TEST_F(EngineCreateFormula, RefusesWithoutBarsOrFormula) {
  FakeHost::Scope scope(host);
  FormulaFixture f("X:C;");
  EXPECT_EQ(FORMULA_CORE_Create_Use_KLine_Data_Formula(FakeHost::GetData(), FakeHost::FreeData(), nullptr, 0,
                                                       9, 1, "600000", kStart, kEnd, nullptr, 3, &f.formula,
                                                       &hostContext),
            nullptr);
  EXPECT_EQ(FORMULA_CORE_Create_Use_KLine_Data_Formula(FakeHost::GetData(), FakeHost::FreeData(), nullptr, 0,
                                                       9, 1, "600000", kStart, kEnd, bars.data(), 0,
                                                       &f.formula, &hostContext),
            nullptr);
  EXPECT_EQ(FORMULA_CORE_Create_Use_KLine_Data_Formula(FakeHost::GetData(), FakeHost::FreeData(), nullptr, 0,
                                                       9, 1, "600000", kStart, kEnd, bars.data(), 3, nullptr,
                                                       &hostContext),
            nullptr);
  EXPECT_TRUE(host.requests.empty());
}

TEST_F(EngineCreateFormula, NullHostContextAndSourceAreAccepted) {
  FakeHost::Scope scope(host);
  FormulaFixture f("");
  // The fixture had pointed src at its empty string; this test needs the pointer itself to be
  // null.
  f.formula.src = nullptr;
  EnginePtr core(FORMULA_CORE_Create_Use_KLine_Data_Formula(FakeHost::GetData(), FakeHost::FreeData(), nullptr,
                                                            0, 9, 1, "600000", kStart, kEnd, bars.data(), 3,
                                                            &f.formula, nullptr));
  ASSERT_NE(core, nullptr);
  // Without a host context the engine stores 0, and the null pointer is passed on unchanged with
  // each request.
  EXPECT_EQ(core->Context().m_nHostContext, 0);
  for (const auto& r : host.requests) EXPECT_EQ(r.extra2, nullptr);
}

TEST_F(EngineCreateFormula, EnginesOnTwoThreadsShareOneTableList) {
  // Each thread talks to its own host; both race for the process-wide tables.
  constexpr int kRounds = 20;
  FakeHost hosts[2];
  for (FakeHost& h : hosts) {
    h.blockTable = true;
    h.underlyingTable = true;
  }
  std::vector<KLINE_ITEM> threadBars = DailyBars({1, 2, 3, 4, 5}, 1);
  // Runs on both threads, and each call opens its own Scope there. The bars are shared, but the
  // threads only read them. A failed ASSERT leaves just this lambda, so the other thread carries
  // on.
  auto work = [&](FakeHost& h) {
    FakeHost::Scope scope(h);
    for (int i = 0; i < kRounds; ++i) {
      FormulaFixture f("X:C;");
      int32_t context = i;
      CFormulaCore* core = FORMULA_CORE_Create_Use_KLine_Data_Formula(
          FakeHost::GetData(), FakeHost::FreeData(), nullptr, 0, 9, 1, "600000", kStart, kEnd,
          threadBars.data(), 5, &f.formula, &context);
      ASSERT_NE(core, nullptr);
      EXPECT_NE(core->Context().m_pStkBkData, nullptr);
      FORMULA_CORE_Destroy(core);
    }
  };
  std::thread a(work, std::ref(hosts[0]));
  std::thread b(work, std::ref(hosts[1]));
  // Both threads must have finished before the hosts' records and the kept list are read without a
  // lock.
  a.join();
  b.join();
  // Every table handed out is in the kept list exactly once, whoever won the race.
  const std::vector<HOST_DATA_CACHE_ENTRY> kept = TakeHostDataCache();
  const size_t handedOut = hosts[0].TablesOutstanding() + hosts[1].TablesOutstanding();
  EXPECT_EQ(kept.size(), handedOut);
  // Two is only the lower bound. If both threads ask for a table before either publishes it, both
  // answers are kept, so the list can be longer.
  EXPECT_GE(kept.size(), 2u);
  // Hand each table back to the host that made it.
  for (FakeHost& h : hosts) {
    // The free callback works on the host in scope, so each pass opens one host's Scope and picks
    // out only the tables that host made.
    FakeHost::Scope scope(h);
    for (const auto& e : kept)
      if (h.OwnsTable(e.data)) e.freeData(e.data, static_cast<int>(e.request));
    EXPECT_TRUE(h.faults.empty());
    EXPECT_EQ(h.Outstanding(), 0u);
  }
  EXPECT_EQ(hosts[0].TablesOutstanding() + hosts[1].TablesOutstanding(), 0u);
  g_hmStkBkData.store(nullptr);
  g_hmFinFutureTargetData.store(nullptr);
}

}  // namespace
