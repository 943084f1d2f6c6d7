// The quote snapshot and finance built-ins in formulas run by an engine whose data came from
// the host: what each built-in gives for the loaded snapshot, finance block, capital records
// and finance series, and zero (not a crash or garbage) when the host handed none over.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineFakeHost.h"
#include "Formula.h"
#include "FormulaCore.h"
#include "ParserBase.h"
#include "VQHelper.h"
#include "builtins/Handlers.h"
#include "engine/FormulaCoreHandle.h"

namespace {

using enginetest::DailyBars;
using enginetest::FakeHost;
using enginetest::MakeCapital;
using enginetest::MakeTime;

constexpr double kNull = DBL_MAX;

using enginetest::EnginePtr;

EnginePtr Create() {
  return EnginePtr(FORMULA_CORE_Create(FakeHost::GetData(), FakeHost::FreeData(), "", 0, 9, 1, "600000",
                                       MakeTime(2015, 1, 1, 0), MakeTime(2015, 12, 31, 0)));
}

std::vector<double> Line(CFormulaCore* core, const std::string& source) {
  char err[1024] = "";
  int barCount = 0;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source.c_str(), &barCount, err);
  EXPECT_NE(cursor, nullptr) << source << ": " << err;
  if (cursor == nullptr) return {};
  const double* v = FORMULA_CORE_GetResult(core, cursor, "X");
  EXPECT_NE(v, nullptr) << source;
  return v == nullptr ? std::vector<double>() : std::vector<double>(v, v + barCount);
}

std::vector<double> All(double v) { return std::vector<double>(3, v); }

}  // namespace

TEST(SnapshotFinanceHandler, FormulasReadTheHostsData) {
  FakeHost host;
  host.bars["600000"] = DailyBars({5, 6, 7}, 0);  // closes 5, 6, 7
  host.capital = std::vector<CAPITAL_ITEM>{MakeCapital(2015, 1, 1, 3.0e8), MakeCapital(2015, 1, 7, 4.0e8)};
  FINANCE_DATA fin;
  for (int i = 0; i < 38; ++i) fin.values[i] = 1000.0 + i;
  host.finance = fin;
  QUOTE_SNAPSHOT q;
  std::memset(&q, 0, sizeof q);
  q.lastPrice = 7.5f;
  q.buyVolume = 2500.0;
  q.sellVolume = 500.0;
  q.orderSide = 'B';
  q.askPrice[0] = 7.51;
  q.askVolume[1] = 1234;
  q.volume = 6.0e6;
  host.quote = q;
  FakeHost::Scope scope(host);
  EnginePtr core = Create();
  ASSERT_NE(core, nullptr);
  core->Context().m_mapPfin[7] = {{20150105, 1.5}, {20150106, 2.5}, {20150107, 3.5}};
  core->Context().m_mapPfin[3] = {{20150105, -1.0}, {20150106, -1.0}, {20150107, -1.0}};

  const struct {
    const char* source;
    std::vector<double> expected;
  } cases[] = {
      {"X:DYNAINFO(7);", All(7.5)},
      {"X:DYNAINFO(12);", {7.5, 2.5, 1.5}},
      {"X:DYNAINFO(37);", {6.0e6 / 3.0e8, 6.0e6 / 3.0e8, 6.0e6 / 4.0e8}},
      {"X:DYNAINFO(18);", All(kNull)},
      {"X:ASKPRICE(1);", All(7.51)},
      {"X:ASKVOL(2);", All(12.0)},
      {"X:BUYVOL;", All(25.0)},
      {"X:SELLVOL;", All(5.0)},
      {"X:ISBUYORDER;", All(1.0)},
      {"X:ISSELLORDER;", All(0.0)},
      {"X:FINANCE(1);", All(1000.0)},
      {"X:FINANCE(7);", {3.0e8, 3.0e8, 4.0e8}},
      {"X:FINANCE(40);", All(1034.0)},
      {"X:ISSUEDATE;", All(1036.0)},
      {"X:CAPITAL;", {3.0e6, 3.0e6, 4.0e6}},
      {"X:FROMOPEN;", All(0.0)},  // engines of this creator hold 0 minutes
      // PFIN takes the series of the first bar's argument (7 there, 3 on the other bars).
      {"X:PFIN(7-4*(C>5));", {1.5, 2.5, 3.5}},
      {"X:PFIN(8);", All(kNull)},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(core.get(), c.source), c.expected) << c.source;
}

TEST(SnapshotFinanceHandler, DataTheHostDidNotHandOverReadsAsZero) {
  // No snapshot, no finance block, no capital records: the values are 0 and the ratios
  // too, never a division by zero or a read of something not loaded.
  FakeHost host;
  host.bars["600000"] = DailyBars({5, 6, 7}, 0);
  FakeHost::Scope scope(host);
  EnginePtr core = Create();
  ASSERT_NE(core, nullptr);
  const char* zeros[] = {"X:DYNAINFO(7);",  "X:DYNAINFO(11);", "X:DYNAINFO(13);", "X:DYNAINFO(14);",
                         "X:DYNAINFO(15);", "X:DYNAINFO(37);", "X:DYNAINFO(51);", "X:ASKPRICE(1);",
                         "X:BIDVOL(10);",   "X:BUYVOL;",       "X:FINANCE(1);",   "X:FINANCE(42);",
                         "X:ISSUEDATE;",    "X:CAPITAL;",      "X:FINANCE(7);",   "X:DYNAINFO(40);"};
  for (const char* source : zeros) EXPECT_EQ(Line(core.get(), source), All(0.0)) << source;
  // FINANCE(37): the quarter of a zero date is the first.
  EXPECT_EQ(Line(core.get(), "X:FINANCE(37);"), All(1.0));
  EXPECT_EQ(Line(core.get(), "X:PFIN(1);"), All(kNull));
}

TEST(SnapshotFinanceHandler, FromOpenCountsTradingMinutesOfTheHostsTimeOfDay) {
  // The creator for one formula asks for the time of day (request 32); FROMOPEN gives the
  // trading minutes since 09:30 on every bar, the lunch break from 11:30 to 13:00 left out.
  const struct {
    int hhmmss;
    double minutes;
  } cases[] = {{93000, 0},    {101500, 45},  {113000, 120}, {130000, 120}, {143059, 210},
               {150000, 240}, {90000, -30},  {120000, 150}, {0, -570}};
  for (const auto& c : cases) {
    FakeHost host;
    host.timeOfDay = c.hhmmss;
    FakeHost::Scope scope(host);
    const std::vector<KLINE_ITEM> bars = DailyBars({5, 6, 7}, 0);
    FORMULA formula;
    std::memset(&formula, 0, sizeof formula);
    std::string source = "X:FROMOPEN;";
    formula.src = source.data();
    int32_t context = 0;
    EnginePtr core(FORMULA_CORE_Create_Use_KLine_Data_Formula(
        FakeHost::GetData(), FakeHost::FreeData(), "", 0, 9, 1, "600000", MakeTime(2015, 1, 1, 0),
        MakeTime(2015, 12, 31, 0), bars.data(), static_cast<int>(bars.size()), &formula, &context));
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(Line(core.get(), source), All(c.minutes)) << c.hhmmss;
  }
}

TEST(SnapshotFinanceHandler, DynaInfoReadsTheRawBarCopyWhenTheEngineHasOne) {
  // DYNAINFO(8) and (12) read the bars through the engine's raw copy when there is one, else
  // through the bar vector; here the two hold different bars so the test tells them apart.
  VQHELPER::CVQHelper helper;
  helper.SetBarCount(3);
  CMyParserBase parser;
  parser.m_pHelper = &helper;
  parser.m_vecKLine = DailyBars({5, 6, 7}, 0);  // closes 5, 6, 7; volume 1000 each
  std::vector<KLINE_ITEM> raw = {enginetest::MakeBar(MakeTime(2015, 1, 5), 20.0f, 3000.0),
                                 enginetest::MakeBar(MakeTime(2015, 1, 6), 30.0f, 6000.0),
                                 enginetest::MakeBar(MakeTime(2015, 1, 7), 40.0f, 9000.0)};
  parser.m_quote.lastPrice = 50.0f;
  auto run = [&](double index) {
    std::vector<double> N(3, index), out(3, kNull);
    void* payloads[] = {N.data()};
    Builtin_DYNAINFO(&parser, 0, 3, out.data(), nullptr, payloads, 1);
    return out;
  };
  parser.m_pKLine = raw.data();
  EXPECT_EQ(run(8), All(90.0));                                  // 9000 / 100
  EXPECT_EQ(run(12), (std::vector<double>{50.0, 30.0, 20.0}));  // 50 - 20, 50 - 30
  parser.m_vecKLine.clear();  // the raw copy alone is enough
  EXPECT_EQ(run(8), All(90.0));
  EXPECT_EQ(run(12), (std::vector<double>{50.0, 30.0, 20.0}));
  parser.m_pKLine = nullptr;
  parser.m_vecKLine = DailyBars({5, 6, 7}, 0);
  EXPECT_EQ(run(8), All(10.0));
  EXPECT_EQ(run(12), (std::vector<double>{50.0, 45.0, 44.0}));
}
