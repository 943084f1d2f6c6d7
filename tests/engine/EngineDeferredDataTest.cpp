// Market data that an engine builds only when first needed: whatever runs sees exactly what
// the creator would have stored, and the handlers said to read only bars and arguments do.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "tests/support/EngineBarFixtures.h"
#include "FormulaCore.h"
#include "builtins/BarOnlyHandlers.h"
#include "builtins/Handlers.h"
#include "engine/EngineDataLoading.h"
#include "engine/FormulaCoreHandle.h"

namespace {

using enginetest::DailyBars;

using enginetest::NoData;
using enginetest::NoFree;

using enginetest::EnginePtr;

// An engine whose host has no index, capital, finance or quote data.
EnginePtr BareEngine(const std::vector<KLINE_ITEM>& bars, int market) {
  return EnginePtr(FORMULA_CORE_Create_Use_KLine_Data(NoData, NoFree, "t", 0, PERIOD_DAY, market, "600000",
                                                      bars.front().time, bars.back().time, bars.data(),
                                                      static_cast<int>(bars.size())));
}

TEST(EngineDeferredData, AHandlerThatMayReadThemFindsTheIndexSlotsAndCapitalOfTheCreator) {
  const std::vector<KLINE_ITEM> bars = DailyBars({5, 6, 7}, 0);
  for (int market : {0, 2}) {  // index asked for and not given; not asked for
    EnginePtr core = BareEngine(bars, market);
    ASSERT_NE(core, nullptr);
    char err[1024];
    int count = 0;
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core.get(), "A:INDEXC+1;", &count, err);
    ASSERT_NE(cursor, nullptr) << err;
    const double* a = FORMULA_CORE_GetResult(core.get(), cursor, "A");
    ASSERT_NE(a, nullptr);
    // Without index bars every slot holds the security's own bar: closes 5, 6, 7.
    EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{6, 7, 8}));
    // The run completed them before INDEXC ran, without a call from outside.
    const CMyParserBase& ctx = core->Context();
    ASSERT_EQ(ctx.m_vecIndexKLine.size(), 3u);
    EXPECT_EQ(std::memcmp(ctx.m_vecIndexKLine.data(), bars.data(), 3 * sizeof(KLINE_ITEM)), 0);
    ASSERT_EQ(ctx.m_vecCapital.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(CapitalDateKey(ctx.m_vecCapital[i]), 20150105 + static_cast<int>(i));
      const double shares = ctx.m_vecCapital[i].floatShares, value1 = ctx.m_vecCapital[i].value1;
      EXPECT_EQ(shares, 0.0);
      EXPECT_EQ(value1, 0.0);
    }
  }
}

TEST(EngineDeferredData, EveryOutputLineCarriesTheBarTimes) {
  const std::vector<KLINE_ITEM> bars = DailyBars({5, 6, 9, 12}, 0);
  EnginePtr core = BareEngine(bars, 2);
  char err[1024];
  int count = 0;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core.get(), "A:MA(C,2);B:C*2;", &count, err);
  ASSERT_NE(cursor, nullptr) << err;
  OUTPUT_ITEM item;
  int lines = 0;
  while (FORMULA_CORE_GetNextOutput(core.get(), cursor, &item)) {
    ++lines;
    const KLINE_TIME* times = item.barTimes;
    ASSERT_NE(times, nullptr);
    for (size_t i = 0; i < bars.size(); ++i)
      EXPECT_EQ(std::memcmp(&times[i], &bars[i].time, sizeof(KLINE_TIME)), 0) << i;
  }
  EXPECT_EQ(lines, 2);
  // A second run on the same engine hands out the same times, built once.
  const KLINE_TIME* first = item.barTimes;
  cursor = FORMULA_CORE_ExecSrcCode(core.get(), "X:O;", &count, err);
  ASSERT_NE(cursor, nullptr);
  ASSERT_TRUE(FORMULA_CORE_GetNextOutput(core.get(), cursor, &item));
  const KLINE_TIME* again = item.barTimes;
  EXPECT_EQ(again, first);
  EXPECT_EQ(core->Context().m_vecKLineTime.size(), bars.size());
}

// Every handler on the list gives the same bytes whether the index slots, capital records,
// bar times and turnover are empty or hold unrelated data: it reads none of them.
TEST(EngineDeferredData, HandlersOnTheBarOnlyListReadNoDeferredPart) {
  const BuiltinHandler handlers[] = {
      HighSeries, Builtin_H, Builtin_CLOSE, Builtin_C, Builtin_LOW, Builtin_L, Builtin_OPEN, Builtin_O,
      Builtin_VOL, Builtin_V, Builtin_VOL2, Builtin_AMOUNT, Builtin_ADVANCE, Builtin_DECLINE,
      Builtin_MA, Builtin_SUM, Builtin_MULAR, Builtin_EMA, Builtin_EXPMA, Builtin_EXPMEMA, Builtin_SMA,
      Builtin_MEMA, Builtin_DMA, Builtin_WMA, Builtin_TMA, Builtin_XMA,
      Builtin_REF, Builtin_HHV, Builtin_LLV, Builtin_HHVBARS, Builtin_LLVBARS, Builtin_REFV, Builtin_REFX,
      Builtin_REFXV,
      Builtin_OP_ADD, Builtin_OP_SUB, Builtin_OP_MUL, Builtin_OP_DIV, Builtin_OP_LE, Builtin_OP_GE,
      Builtin_OP_EQ, Builtin_OP_NE, Builtin_OP_G, Builtin_OP_L, Builtin_OP_AND, Builtin_OP_OR,
      Builtin_OP_NEG, Builtin_MOD, Builtin_NOT};
  const std::vector<KLINE_ITEM> bars = DailyBars({1, 2, 3, 4, 5, 6}, 10);
  const int n = static_cast<int>(bars.size());
  CMyParserBase plain;
  plain.m_vecKLine = bars;
  CMyParserBase full;
  full.m_vecKLine = bars;
  full.m_vecIndexKLine = DailyBars({1, 2, 3, 4, 5, 6}, 3000);
  full.m_vecCapital.assign(bars.size(), enginetest::MakeCapital(2015, 1, 1, 5e8, 7.0));
  full.m_vecKLineTime.assign(bars.size(), enginetest::MakeTime(1999, 9, 9));
  std::vector<double> turnover(bars.size(), 0.25);
  full.m_pTurnover = turnover.data();
  std::vector<double> x = {3, DBL_MAX, 5.5, 2, 8, 1}, y = {2, 2, 3, 0, 1, 4}, z = {1, 1, 1, 1, 1, 1};
  void* payloads[] = {x.data(), y.data(), z.data()};
  for (BuiltinHandler h : handlers) {
    EXPECT_TRUE(ReadsOnlyBarsAndArguments(h));
    std::vector<double> a(bars.size(), DBL_MAX), b(bars.size(), DBL_MAX);
    h(&plain, 0, n, a.data(), nullptr, payloads, 3);
    h(&full, 0, n, b.data(), nullptr, payloads, 3);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
  }
  EXPECT_FALSE(ReadsOnlyBarsAndArguments(Builtin_INDEXC));
  EXPECT_FALSE(ReadsOnlyBarsAndArguments(nullptr));
}

// The times of every bar, each byte its own, appended after what the vector holds already;
// the bytes around each time in the bar records do not leak into the times.
TEST(EngineDeferredData, BarTimesAreTheSevenBytesOfEachBar) {
  for (size_t n : {size_t{1}, size_t{2}, size_t{5}}) {
    CMyParserBase ctx;
    const KLINE_TIME kept = enginetest::MakeTime(2001, 2, 3, 4, 5, 6);
    ctx.m_vecKLineTime.push_back(kept);
    for (size_t i = 0; i < n; ++i) {
      KLINE_ITEM bar;
      std::memset(&bar, 0xEE, sizeof bar);
      bar.time = enginetest::MakeTime(2010 + static_cast<int>(i), 1 + static_cast<int>(i), 10 + static_cast<int>(i),
                                      static_cast<int>(i), 20 + static_cast<int>(i), 40 + static_cast<int>(i));
      ctx.m_vecKLine.push_back(bar);
    }
    AppendBarTimes(ctx);
    ASSERT_EQ(ctx.m_vecKLineTime.size(), n + 1);
    EXPECT_EQ(std::memcmp(&ctx.m_vecKLineTime[0], &kept, sizeof(KLINE_TIME)), 0);
    for (size_t i = 0; i < n; ++i) {
      const KLINE_TIME t = ctx.m_vecKLineTime[i + 1];
      const int year = t.year, month = t.month, day = t.day, hour = t.hour, minute = t.minute, second = t.second;
      EXPECT_EQ(year, 2010 + static_cast<int>(i));
      EXPECT_EQ(month, 1 + static_cast<int>(i));
      EXPECT_EQ(day, 10 + static_cast<int>(i));
      EXPECT_EQ(hour, static_cast<int>(i));
      EXPECT_EQ(minute, 20 + static_cast<int>(i));
      EXPECT_EQ(second, 40 + static_cast<int>(i));
    }
  }
}

}  // namespace
