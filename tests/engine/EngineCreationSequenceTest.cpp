// The creators as plans of one sequence: how each aligns the main index's bars to the
// security's when index bars are missing, and the order in which the two creators for one
// formula ask the host. The alignment when index bars are missing: FORMULA_CORE_Create scans forward and, once a bar finds no index bar, gives every
// later bar the security's own; the others carry the last matched index bar forward and give
// the security's own bar only before the first match. Checked through INDEXC, as a formula
// reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineFakeHost.h"
#include "tests/support/EngineLineRunner.h"
#include "Formula.h"
#include "FormulaCore.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/FormulaReferenceRun.h"
#include "engine/ProcessState.h"

namespace {

using enginetest::DailyBars;
using enginetest::FakeHost;
using enginetest::MakeBar;
using enginetest::MakeTime;

using enginetest::EnginePtr;

enum class Creator { kCreate, kWithBars, kForFormula, kForReference };

const char* Name(Creator c) {
  switch (c) {
    case Creator::kCreate: return "FORMULA_CORE_Create";
    case Creator::kWithBars: return "FORMULA_CORE_Create_Use_KLine_Data";
    case Creator::kForFormula: return "FORMULA_CORE_Create_Use_KLine_Data_Formula";
    case Creator::kForReference: return "CreateFormulaCoreForRef";
  }
  return "";
}

// The security's bars: days 1 to 4 of January 2015 at 15:00, closes 1 to 4.
std::vector<KLINE_ITEM> SecurityBars() { return DailyBars({1, 2, 3, 4}, 0); }

// The index bars at midnight: the same days as the security's, but no time in common.
std::vector<KLINE_ITEM> MidnightIndex() {
  std::vector<KLINE_ITEM> bars;
  for (int d = 1; d <= 4; ++d) bars.push_back(MakeBar(MakeTime(2015, 1, d, 0, 0, 0), 100.0f + static_cast<float>(d)));
  return bars;
}

struct Case {
  const char* name;
  std::vector<KLINE_ITEM> index;
  std::vector<double> byForwardScan;  // FORMULA_CORE_Create
  std::vector<double> byBisection;    // every other creator
};

std::vector<Case> Cases() {
  return {
      {"a missing index day", DailyBars({1, 3, 4}, 100), {101, 2, 3, 4}, {101, 101, 103, 104}},
      {"an index that starts later", DailyBars({2, 3, 4}, 100), {1, 2, 3, 4}, {1, 102, 103, 104}},
      {"an index that ends earlier", DailyBars({1, 2}, 100), {101, 102, 3, 4}, {101, 102, 102, 102}},
      {"an index without a time in common", MidnightIndex(), {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"a complete index", DailyBars({1, 2, 3, 4}, 100), {101, 102, 103, 104}, {101, 102, 103, 104}},
  };
}

TEST(EngineIndexAlignment, EachCreatorAlignsMissingIndexBarsItsOwnWay) {
  const KLINE_TIME start = MakeTime(2015, 1, 1, 0, 0, 0);
  const KLINE_TIME end = MakeTime(2015, 1, 31, 0, 0, 0);
  for (const Case& c : Cases()) {
    for (Creator creator : {Creator::kCreate, Creator::kWithBars, Creator::kForFormula, Creator::kForReference}) {
      SCOPED_TRACE(std::string(Name(creator)) + " with " + c.name);
      FakeHost host;
      host.bars["600000"] = SecurityBars();
      host.bars["000001"] = c.index;
      FakeHost::Scope scope(host);
      const std::vector<KLINE_ITEM> bars = SecurityBars();
      std::string source = "X:INDEXC;";
      FORMULA formula;
      std::memset(&formula, 0, sizeof(formula));
      formula.src = source.data();
      int32_t hostContext = 0;
      EnginePtr core;
      switch (creator) {
        case Creator::kCreate:
          core.reset(FORMULA_CORE_Create(FakeHost::GetData(), FakeHost::FreeData(), "t", 0, 9, 1, "600000", start, end));
          break;
        case Creator::kWithBars:
          core.reset(FORMULA_CORE_Create_Use_KLine_Data(FakeHost::GetData(), FakeHost::FreeData(), "t", 0, 9, 1,
                                                        "600000", start, end, bars.data(), 4));
          break;
        case Creator::kForFormula:
          core.reset(FORMULA_CORE_Create_Use_KLine_Data_Formula(FakeHost::GetData(), FakeHost::FreeData(), "t", 0, 9,
                                                                1, "600000", start, end, bars.data(), 4, &formula,
                                                                &hostContext));
          break;
        case Creator::kForReference:  // its bars fetched from the host
          core.reset(CreateFormulaCoreForRef(FakeHost::GetData(), FakeHost::FreeData(), ".", 0, 9, 1, "600000", start,
                                             end, nullptr, 0, &formula, &hostContext));
          break;
      }
      ASSERT_NE(core, nullptr);
      ASSERT_FALSE(host.requests.empty());
      bool askedForIndex = false;
      for (const auto& r : host.requests) askedForIndex |= r.request == 1 && r.code == "000001";
      EXPECT_TRUE(askedForIndex);
      const std::vector<double>& expected = creator == Creator::kCreate ? c.byForwardScan : c.byBisection;
      EXPECT_EQ(enginetest::RunLine(core.get(), "X", "INDEXC"), expected);
      EXPECT_EQ(host.Outstanding(), 0u);
      EXPECT_TRUE(host.faults.empty());
    }
  }
}

// The two creators for one formula, with a source that names every optional kind of data:
// the order of the requests and of the buffers handed back, and which engine leaves the parts
// that are plain functions of the bars to be built when first read.
TEST(EngineCreationSequence, FormulaAndReferenceEnginesAskInTheirOwnOrder) {
  const KLINE_TIME start = MakeTime(2015, 1, 1, 0, 0, 0);
  const KLINE_TIME end = MakeTime(2015, 1, 31, 0, 0, 0);
  struct Case {
    Creator creator;
    const char* source;
    std::vector<int> requests;
    std::vector<int> freed;
    uint32_t pendingAfterCreation;
  };
  const char* everything = "X:INDEXC+FINANCE(1)+DYNAINFO(7)+PFIN(3);";
  const std::vector<Case> cases = {
      {Creator::kForFormula, everything, {1, 2, 4, 8, 16, 32, 64, 256, 512, 2048}, {1, 2, 4, 8, 64},
       MARKET_DATA_BAR_TIMES},
      // The bars first, handed back before the index; no finance series, no tables.
      {Creator::kForReference, everything, {1, 1, 2, 4, 8, 16, 32, 64}, {1, 1, 2, 4, 8, 64}, 0},
      {Creator::kForFormula, "X:C;", {16, 32, 64, 512, 2048}, {1, 64}, MARKET_DATA_ALL},
      {Creator::kForReference, "X:C;", {1, 16, 32, 64}, {1, 1, 64}, 0},
  };
  // No table kept from an earlier test: this creator asks for both.
  for (const HOST_DATA_CACHE_ENTRY& e : TakeHostDataCache())
    if (e.freeData != nullptr) e.freeData(e.data, static_cast<int>(e.request));
  g_hmStkBkData.store(nullptr);
  g_hmFinFutureTargetData.store(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.creator)) + " with " + c.source);
    FakeHost host;
    host.bars["600000"] = SecurityBars();
    host.bars["000001"] = DailyBars({1, 3, 4}, 100);
    host.capital = std::vector<CAPITAL_ITEM>{enginetest::MakeCapital(2014, 1, 1, 1e6)};
    host.finance = FINANCE_DATA{};
    host.quote = QUOTE_SNAPSHOT{};
    host.stockInfo = STOCK_INFO{};
    FakeHost::Scope scope(host);
    const std::vector<KLINE_ITEM> bars = SecurityBars();
    std::string source = c.source;
    FORMULA formula;
    std::memset(&formula, 0, sizeof(formula));
    formula.src = source.data();
    int32_t hostContext = 5;
    EnginePtr core(c.creator == Creator::kForFormula
                       ? FORMULA_CORE_Create_Use_KLine_Data_Formula(FakeHost::GetData(), FakeHost::FreeData(), "t",
                                                                    0, 9, 1, "600000", start, end, bars.data(), 4,
                                                                    &formula, &hostContext)
                       : CreateFormulaCoreForRef(FakeHost::GetData(), FakeHost::FreeData(), ".", 0, 9, 1, "600000",
                                                 start, end, nullptr, 0, &formula, &hostContext));
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(host.RequestCodes(), c.requests);
    EXPECT_EQ(host.FreedCodes(), c.freed);
    for (const auto& r : host.requests) {
      EXPECT_EQ(r.extra1, &formula);
      EXPECT_EQ(r.extra2, &hostContext);
    }
    EXPECT_EQ(core->m_parser.m_nPendingParts, c.pendingAfterCreation);
    const CMyParserBase& ctx = CompletedContext(core.get());
    EXPECT_EQ(ctx.m_nHostContext, 5);
    EXPECT_EQ(ctx.m_vecKLineTime.size(), 4u);
    EXPECT_EQ(ctx.m_vecIndexKLine.size(), 4u);
    EXPECT_EQ(ctx.m_vecCapital.size(), 4u);
    EXPECT_EQ(host.Outstanding(), 0u);
    EXPECT_TRUE(host.faults.empty());
  }
}

}  // namespace
