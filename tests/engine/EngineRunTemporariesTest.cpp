// Temporaries of a run: series that nobody reads after their statement go back to the engine,
// literal series are reused across runs, and none of it changes a value.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "tests/support/EngineBarFixtures.h"
#include "FormulaCore.h"
#include "engine/FormulaCoreHandle.h"

namespace {

using enginetest::MakeBar;
using enginetest::MakeTime;

constexpr double kNull = DBL_MAX;


using enginetest::EnginePtr;

// Whole-number closes, so that sums are exact.
std::vector<KLINE_ITEM> Bars(int n) {
  std::vector<KLINE_ITEM> bars;
  for (int i = 0; i < n; ++i)
    bars.push_back(MakeBar(enginetest::SyntheticDay(2016, i, 15), static_cast<float>(10 + (i * 5) % 11)));
  return bars;
}

EnginePtr Engine(const std::vector<KLINE_ITEM>& bars) {
  return EnginePtr(enginetest::NoDataEngine(bars));
}

std::vector<double> Line(CFormulaCore* core, OUTPUT_CURSOR* cursor, const char* name, size_t n) {
  const double* v = cursor != nullptr ? FORMULA_CORE_GetResult(core, cursor, name) : nullptr;
  return v != nullptr ? std::vector<double>(v, v + n) : std::vector<double>();
}

const char kMacd[] = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;";

TEST(EngineRunTemporaries, ManyRunsOnOneEngineKeepItsSeriesMemoryFlat) {
  // Before, every run left its call results and literals registered until the engine died:
  // 13 series per MACD run.
  for (int n : {3000, 20000}) {  // literals kept across runs; too long to keep
    const std::vector<KLINE_ITEM> bars = Bars(n);
    EnginePtr core = Engine(bars);
    char err[1024];
    int count = 0;
    for (int r = 0; r < 2; ++r) ASSERT_NE(FORMULA_CORE_ExecSrcCode(core.get(), kMacd, &count, err), nullptr) << err;
    const size_t afterTwo = core->Helper()->Registry().TotalBytes();
    for (int r = 0; r < 30; ++r) ASSERT_NE(FORMULA_CORE_ExecSrcCode(core.get(), kMacd, &count, err), nullptr);
    const size_t afterThirtyTwo = core->Helper()->Registry().TotalBytes();
    const size_t series = static_cast<size_t>(n) * sizeof(double);
    // What does grow is the compiled program of each run: a few kilobytes, far below a series.
    EXPECT_LT(afterThirtyTwo - afterTwo, 30 * series / 4) << n;
  }
}

TEST(EngineRunTemporaries, RunsAfterTheFirstGiveTheSameBytes) {
  // Literals shared by several statements and runs, temporaries freed between statements,
  // one statement with a built-in outside the freeing rule (INDEXC).
  const char* sources[] = {kMacd, "A:C+2;B:A*2+2;M:MA(C,2)+2;", "X:=EMA(C,3)-INDEXC;Y:X*2+MA(X,2);",
                           "Q:MA(C,2)+MA(C,2)*2-(C*2);R:Q+2;"};
  // Literal series kept across runs, and too long to keep: filled when their statement runs.
  for (int n : {400, 140000})
  for (const char* source : sources) {
    const std::vector<KLINE_ITEM> bars = Bars(n);
    EnginePtr once = Engine(bars);
    EnginePtr often = Engine(bars);
    char err[1024];
    int count = 0;
    OUTPUT_CURSOR* first = FORMULA_CORE_ExecSrcCode(once.get(), source, &count, err);
    ASSERT_NE(first, nullptr) << err;
    OUTPUT_CURSOR* last = nullptr;
    for (int r = 0; r < 4; ++r) last = FORMULA_CORE_ExecSrcCode(often.get(), source, &count, err);
    ASSERT_NE(last, nullptr);
    OUTPUT_ITEM a, b;
    int lines = 0;
    while (FORMULA_CORE_GetNextOutput(once.get(), first, &a)) {
      ASSERT_TRUE(FORMULA_CORE_GetNextOutput(often.get(), last, &b));
      const void* onceData = a.data;
      const void* oftenData = b.data;
      ASSERT_NE(onceData, nullptr);
      ASSERT_NE(oftenData, nullptr);
      EXPECT_EQ(std::memcmp(onceData, oftenData, bars.size() * sizeof(double)), 0) << source << " line " << lines;
      ++lines;
    }
    EXPECT_GT(lines, 0);
  }
}

TEST(EngineRunTemporaries, LiteralsAndLinesHoldTheRuleValuesOnEveryRun) {
  for (int size : {50, 140000}) {
  const std::vector<KLINE_ITEM> bars = Bars(size);
  const size_t n = bars.size();
  EnginePtr core = Engine(bars);
  for (int r = 0; r < 3; ++r) {
    char err[1024];
    int count = 0;
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core.get(), "A:C+2;B:A*2+2;M:MA(C,2)+2;", &count, err);
    ASSERT_NE(cursor, nullptr) << err;
    std::vector<double> a(n), b(n), m(n, kNull);
    for (size_t i = 0; i < n; ++i) {
      const double c = bars[i].close;
      a[i] = c + 2;
      b[i] = a[i] * 2 + 2;
      if (i >= 1) m[i] = (static_cast<double>(bars[i - 1].close) + c) / 2 + 2;
    }
    EXPECT_EQ(Line(core.get(), cursor, "A", n), a) << r;
    EXPECT_EQ(Line(core.get(), cursor, "B", n), b) << r;
    EXPECT_EQ(Line(core.get(), cursor, "M", n), m) << r;
  }
  }
}

}  // namespace

namespace {

// A line's values live in the same memory from run to run, and a statement that reads its own
// variable reads the values it had before the statement.
TEST(EngineRunTemporaries, LinesKeepTheirMemoryAndSelfReadsSeeThePreviousValues) {
  const std::vector<KLINE_ITEM> bars = Bars(30);
  const size_t n = bars.size();
  EnginePtr core = Engine(bars);
  char err[1024];
  int count = 0;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core.get(), "A:MA(C,2);", &count, err);
  ASSERT_NE(cursor, nullptr) << err;
  const double* held = FORMULA_CORE_GetResult(core.get(), cursor, "A");
  ASSERT_NE(held, nullptr);
  std::vector<double> ma(n, kNull);
  for (size_t i = 1; i < n; ++i) ma[i] = (static_cast<double>(bars[i - 1].close) + bars[i].close) / 2;
  EXPECT_EQ(std::vector<double>(held, held + n), ma);

  // A:MA(A,2) reads the previous run's A.
  cursor = FORMULA_CORE_ExecSrcCode(core.get(), "A:MA(A,2);", &count, err);
  ASSERT_NE(cursor, nullptr) << err;
  std::vector<double> twice(n, kNull);
  for (size_t i = 2; i < n; ++i) twice[i] = (ma[i - 1] + ma[i]) / 2;
  EXPECT_EQ(Line(core.get(), cursor, "A", n), twice);
  EXPECT_EQ(FORMULA_CORE_GetResult(core.get(), cursor, "A"), held);

  // A new formula for A: the address handed out first shows the new values.
  cursor = FORMULA_CORE_ExecSrcCode(core.get(), "A:C*2;", &count, err);
  ASSERT_NE(cursor, nullptr) << err;
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(held[i], 2.0 * bars[i].close) << i;
  EXPECT_EQ(FORMULA_CORE_GetResult(core.get(), cursor, "A"), held);
}

}  // namespace
