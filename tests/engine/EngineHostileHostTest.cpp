// Hosts that answer badly: every mix of null answers, negative, zero, short or unwritten counts,
// unsorted and duplicate records, for all three creators. Whatever the host does, the engine is
// made (or refused as documented), holds one record per bar in every per-bar table, runs a
// formula, and hands back exactly the buffers it must, each once with its request code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineFakeHost.h"
#include "Formula.h"
#include "FormulaCore.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/ProcessState.h"

namespace {

using enginetest::FakeHost;
using enginetest::MakeBar;
using enginetest::MakeCapital;
using enginetest::MakeTime;

const KLINE_TIME kStart = MakeTime(2015, 1, 1, 0, 0, 0);
const KLINE_TIME kEnd = MakeTime(2015, 12, 31, 0, 0, 0);

// The formula names every kind of optional data, so the formula creator asks for all of it.
constexpr char kEverything[] = "A:C; B:INDEXC; X:CAPITAL; F:FINANCE(1); D:DYNAINFO(3); P:PFIN(1);";

enum class BarShape { kSorted, kReversed, kDuplicates, kEmpty };
enum class CountMode { kHonest, kNegative, kUnwritten, kZero, kShort };

std::vector<KLINE_ITEM> Bars(BarShape shape, float tag) {
  std::vector<KLINE_ITEM> bars;
  switch (shape) {
    case BarShape::kSorted:
      for (int d = 1; d <= 6; ++d) bars.push_back(MakeBar(MakeTime(2015, 1, d), tag + d));
      break;
    case BarShape::kReversed:
      for (int d = 6; d >= 1; --d) bars.push_back(MakeBar(MakeTime(2015, 1, d), tag + d));
      break;
    case BarShape::kDuplicates:
      for (int d : {1, 1, 2, 2, 2, 5}) bars.push_back(MakeBar(MakeTime(2015, 1, d), tag + d));
      break;
    case BarShape::kEmpty:
      break;
  }
  return bars;
}

void Configure(FakeHost& host, CountMode mode, bool answers) {
  switch (mode) {
    case CountMode::kHonest:
      break;
    case CountMode::kNegative:
      host.forcedCount = -7;
      break;
    case CountMode::kUnwritten:
      host.neverWriteCount = true;
      break;
    case CountMode::kZero:
      host.forcedCount = 0;
      break;
    case CountMode::kShort:
      host.forcedCount = 1;  // fewer records than the buffer holds
      break;
  }
  if (!answers) return;
  host.capital = std::vector<CAPITAL_ITEM>{MakeCapital(2015, 1, 4, 3e8), MakeCapital(2014, 1, 1, 0.0),
                                           MakeCapital(2015, 1, 2, 2e8), MakeCapital(2015, 1, 2, 1e8)};
  host.finance = FINANCE_DATA{};
  host.quote = QUOTE_SNAPSHOT{};
  host.stockInfo = STOCK_INFO{};
  host.request16Buffer = true;
}

// A short count must still lie inside the buffer: an empty answer cannot claim one record.
// The case a loop over modes and bar shapes is at, for the failure messages.
testing::Message Case(CountMode mode, BarShape own, BarShape index) {
  return testing::Message() << "mode " << static_cast<int>(mode) << " own " << static_cast<int>(own) << " index "
                            << static_cast<int>(index);
}

bool Impossible(CountMode mode, BarShape a, BarShape b) {
  return mode == CountMode::kShort && (a == BarShape::kEmpty || b == BarShape::kEmpty);
}

// Every per-bar table holds exactly one record per bar.
void ExpectConsistent(CFormulaCore* core) {
  const CMyParserBase& ctx = CompletedContext(core);
  const size_t n = static_cast<size_t>(core->Helper()->GetBarCount());
  EXPECT_EQ(ctx.m_vecKLine.size(), n);
  EXPECT_EQ(ctx.m_vecIndexKLine.size(), n);
  EXPECT_EQ(ctx.m_vecKLineTime.size(), n);
  EXPECT_EQ(ctx.m_vecCapital.size(), n);
  for (const auto& entry : ctx.m_mapPfin) EXPECT_EQ(entry.second.size(), n);
}

// Runs a formula over whatever the engine holds and walks its lines.
void ExpectRuns(CFormulaCore* core) {
  char err[1024] = "";
  int barCount = -1;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, "A:C; B:INDEXC; X:MA(C,3);", &barCount, err);
  ASSERT_NE(cursor, nullptr) << err;
  EXPECT_EQ(barCount, core->Helper()->GetBarCount());
  OUTPUT_ITEM item;
  int lines = 0;
  while (FORMULA_CORE_GetNextOutput(core, cursor, &item)) ++lines;
  EXPECT_EQ(lines, 3);
}

void ExpectEveryBufferBackOnce(const FakeHost& host) {
  EXPECT_EQ(host.Outstanding(), 0u);
  for (const std::string& fault : host.faults) ADD_FAILURE() << fault;
}

const CountMode kModes[] = {CountMode::kHonest, CountMode::kNegative, CountMode::kUnwritten,
                            CountMode::kZero, CountMode::kShort};
const BarShape kShapes[] = {BarShape::kSorted, BarShape::kReversed, BarShape::kDuplicates,
                            BarShape::kEmpty};

TEST(EngineHostileHost, CreateFetchingEverything) {
  for (CountMode mode : kModes)
    for (BarShape own : kShapes)
      for (BarShape index : kShapes)
        for (bool answers : {false, true}) {
          SCOPED_TRACE(Case(mode, own, index) << " answers " << answers);
          if (Impossible(mode, own, index)) continue;
          FakeHost host;
          host.bars["600000"] = Bars(own, 0);
          host.bars["000001"] = Bars(index, 100);
          Configure(host, mode, answers);
          FakeHost::Scope scope(host);
          CFormulaCore* core =
              FORMULA_CORE_Create(FakeHost::GetData(), FakeHost::FreeData(), "t", 0, 9, 1, "600000", kStart, kEnd);
          ASSERT_NE(core, nullptr);
          ExpectConsistent(core);
          ExpectRuns(core);
          FORMULA_CORE_Destroy(core);
          ExpectEveryBufferBackOnce(host);
          EXPECT_EQ(host.NullFrees(2) + host.NullFrees(4) + host.NullFrees(8), 0);
        }
}

TEST(EngineHostileHost, CreateWithCallerBars) {
  for (CountMode mode : kModes)
    for (BarShape own : kShapes)
      for (BarShape index : kShapes)
        for (int market : {0, 1, 7}) {
          SCOPED_TRACE(Case(mode, own, index) << " market " << market);
          if (Impossible(mode, BarShape::kSorted, index)) continue;
          FakeHost host;
          host.bars["600000"] = Bars(BarShape::kSorted, 50);  // fetched when the caller has none
          host.bars["000001"] = Bars(index, 100);
          host.bars["399001"] = Bars(index, 200);
          Configure(host, mode, true);
          FakeHost::Scope scope(host);
          const std::vector<KLINE_ITEM> bars = Bars(own, 0);
          CFormulaCore* core = FORMULA_CORE_Create_Use_KLine_Data(
              FakeHost::GetData(), FakeHost::FreeData(), nullptr, 0, 9, market, "600000", kStart, kEnd,
              bars.empty() ? nullptr : bars.data(), static_cast<int>(bars.size()));
          ASSERT_NE(core, nullptr);
          ExpectConsistent(core);
          if (!bars.empty()) {
            EXPECT_EQ(core->Helper()->GetBarCount(), static_cast<int>(bars.size()));
          }
          ExpectRuns(core);
          FORMULA_CORE_Destroy(core);
          ExpectEveryBufferBackOnce(host);
          for (const auto& r : host.requests) EXPECT_EQ(r.countOnEntry, 0);
        }
}

// A request-256 list whose series come in every bad shape the header allows.
struct HostilePfinList {
  HostilePfinList() {
    items = {{20150103, 1.0}, {20141231, 2.0}, {20150103, 3.0}, {20150105, 5.0}};
    later = {{20150105, 4.0}};
    PFIN_SERIES s;
    std::memset(&s, 0, sizeof(s));
    s.id = 1;  // unsorted items with a duplicate date
    s.items.first = items.data();
    s.items.last = items.data() + items.size();
    series.push_back(s);
    s.id = 2;  // last before first: no items
    s.items.first = items.data() + 2;
    s.items.last = items.data();
    series.push_back(s);
    s.id = 3;  // null first
    s.items.first = nullptr;
    s.items.last = items.data() + 1;
    series.push_back(s);
    s.id = 1;  // the same id again: replaces the first entry
    s.items.first = later.data();
    s.items.last = later.data() + later.size();
    series.push_back(s);
    std::memset(&header, 0, sizeof(header));
    header.first = series.data();
    header.last = series.data() + series.size();
  }
  std::vector<PFIN_ITEM> items;
  std::vector<PFIN_ITEM> later;
  std::vector<PFIN_SERIES> series;
  HOST_VECTOR header;
};

void ResetProcessTables() {
  for (const HOST_DATA_CACHE_ENTRY& e : TakeHostDataCache())
    if (e.freeData != nullptr) e.freeData(e.data, static_cast<int>(e.request));
  g_hmStkBkData.store(nullptr);
  g_hmFinFutureTargetData.store(nullptr);
}

TEST(EngineHostileHost, CreateForOneFormula) {
  for (CountMode mode : kModes)
    for (BarShape own : {BarShape::kSorted, BarShape::kReversed, BarShape::kDuplicates})
      for (BarShape index : kShapes)
        for (bool answers : {false, true}) {
          SCOPED_TRACE(Case(mode, own, index) << " answers " << answers);
          if (Impossible(mode, own, index)) continue;
          ResetProcessTables();
          FakeHost host;
          host.bars["000001"] = Bars(index, 100);
          Configure(host, mode, answers);
          HostilePfinList pfin;
          HOST_VECTOR emptyList{};
          host.pfinList = answers ? &pfin.header : &emptyList;
          FakeHost::Scope scope(host);
          FORMULA formula;
          std::memset(&formula, 0, sizeof(formula));
          std::string src = kEverything;
          formula.src = src.data();
          int32_t context = 5;
          const std::vector<KLINE_ITEM> bars = Bars(own, 0);
          CFormulaCore* core = FORMULA_CORE_Create_Use_KLine_Data_Formula(
              FakeHost::GetData(), FakeHost::FreeData(), nullptr, 0, 9, 1, "600000", kStart, kEnd, bars.data(),
              static_cast<int>(bars.size()), &formula, &context);
          ASSERT_NE(core, nullptr);
          ExpectConsistent(core);
          if (answers) {
            const CMyParserBase& ctx = CompletedContext(core);
            EXPECT_EQ(ctx.m_mapPfin.size(), 1u);  // series 2 and 3 have no items; 1 came twice
            ASSERT_EQ(ctx.m_mapPfin.count(1), 1u);
            const double v = ctx.m_mapPfin.at(1)[0].value;
            EXPECT_EQ(v, 4.0);  // the later series 1 (one item) replaced the first
          }
          ExpectRuns(core);
          FORMULA_CORE_Destroy(core);
          ExpectEveryBufferBackOnce(host);
          ResetProcessTables();
        }
}

}  // namespace
