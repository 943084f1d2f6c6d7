// Many threads compiling and running different formulas at the same time, each on engines of
// its own: every value is checked against the rule computed here, every bad formula fails
// with the same message as on one thread, and inspection calls run beside them.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "tests/support/ThreadsTogether.h"
#include "LumoCore.h"
#include "tests/support/EngineBarFixtures.h"

namespace {

using enginetest::MakeTime;

constexpr int kBars = 40;
constexpr double kNull = DBL_MAX;

// Whole-number prices, so that every sum and difference below is exact and only a final
// division rounds: the expected values do not depend on the order of additions.
std::vector<KLINE_ITEM> ThreadBars(int thread) {
  std::vector<KLINE_ITEM> bars(kBars);
  for (int i = 0; i < kBars; ++i) {
    KLINE_ITEM& b = bars[static_cast<size_t>(i)];
    std::memset(&b, 0, sizeof b);
    b.time = MakeTime(2015 + i / 28, 1 + (i / 28) % 12, 1 + i % 28);
    const float close = static_cast<float>(10 + (i * 7 + thread * 3) % 13);
    b.close = close;
    b.open = close - static_cast<float>(1 + i % 3);
    b.high = close + 2.0f;
    b.low = close - 3.0f - static_cast<float>(thread % 2);
    b.volume = 100.0 * (i + 1);
    b.amount = b.volume * close;
  }
  return bars;
}

struct Case {
  const char* source;
  const char* line;  // the output line read back
  std::function<std::vector<double>(const std::vector<KLINE_ITEM>&)> expected;
};

std::vector<double> Each(const std::vector<KLINE_ITEM>& bars, const std::function<double(const KLINE_ITEM&)>& f) {
  std::vector<double> out;
  for (const KLINE_ITEM& b : bars) out.push_back(f(b));
  return out;
}

double Close(const KLINE_ITEM& b) { return static_cast<double>(b.close); }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"A:C+1;", "A", [](const auto& bars) { return Each(bars, [](const KLINE_ITEM& b) { return Close(b) + 1.0; }); }},
      {"MID:(H+L)/2;", "MID",
       [](const auto& bars) {
         return Each(bars, [](const KLINE_ITEM& b) {
           return (static_cast<double>(b.high) + static_cast<double>(b.low)) / 2.0;
         });
       }},
      {"X:=C*2;BODY:X-O;", "BODY",
       [](const auto& bars) {
         return Each(bars, [](const KLINE_ITEM& b) { return Close(b) * 2.0 - static_cast<double>(b.open); });
       }},
      {"M3:MA(CLOSE,3);", "M3",
       [](const auto& bars) {
         std::vector<double> out(bars.size(), kNull);
         for (size_t i = 2; i < bars.size(); ++i)
           out[i] = (Close(bars[i - 2]) + Close(bars[i - 1]) + Close(bars[i])) / 3.0;
         return out;
       }},
      {"E:EMA(C,3);", "E",
       [](const auto& bars) {
         // Y = (2 * X + (N - 1) * Y') / (N + 1), starting from the first close.
         std::vector<double> out(bars.size());
         out[0] = Close(bars[0]);
         for (size_t i = 1; i < bars.size(); ++i) out[i] = (2.0 * out[i - 1] + 2.0 * Close(bars[i])) / 4.0;
         return out;
       }},
      {"V5:SUM(VOL,5);", "V5",
       [](const auto& bars) {
         // The last five volumes; before the fifth bar, the total so far.
         std::vector<double> out(bars.size());
         for (size_t i = 0; i < bars.size(); ++i) {
           double s = 0.0;
           for (size_t j = i >= 4 ? i - 4 : 0; j <= i; ++j) s += bars[j].volume;
           out[i] = s;
         }
         return out;
       }},
  };
  return cases;
}


// The text of a failed run of source on a fresh engine.
std::string FailureText(const char* source, const std::vector<KLINE_ITEM>& bars) {
  CFormulaCore* core = enginetest::NoDataEngine(bars);
  char err[1024] = {};
  int count = 0;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source, &count, err);
  FORMULA_CORE_Destroy(core);
  return cursor == nullptr ? std::string(err) : std::string("<ran>");
}

const char kBadSource[] = "A:C+;";

// One thread's work: every case in a rotation of its own, on one engine per run, and every
// few runs a bad formula and the inspection calls. Returns the number of mismatches.
int Work(int thread, int rounds, const std::string& badText) {
  const std::vector<KLINE_ITEM> bars = ThreadBars(thread);
  const auto& cases = Cases();
  int failures = 0;
  for (int r = 0; r < rounds; ++r) {
    const Case& c = cases[static_cast<size_t>(thread + r) % cases.size()];
    CFormulaCore* core = enginetest::NoDataEngine(bars);
    if (core == nullptr) return failures + 1;
    char err[1024] = {};
    int count = 0;
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, c.source, &count, err);
    const double* values = cursor != nullptr ? FORMULA_CORE_GetResult(core, cursor, c.line) : nullptr;
    if (values == nullptr || count != kBars) {
      ++failures;
    } else {
      const std::vector<double> want = c.expected(bars);
      for (int i = 0; i < kBars; ++i) {
        if (std::memcmp(&values[i], &want[static_cast<size_t>(i)], sizeof(double)) != 0) ++failures;
      }
    }
    // A second formula on the same engine replaces the first one's lines.
    const Case& next = cases[static_cast<size_t>(thread + r + 1) % cases.size()];
    cursor = FORMULA_CORE_ExecSrcCode(core, next.source, &count, err);
    values = cursor != nullptr ? FORMULA_CORE_GetResult(core, cursor, next.line) : nullptr;
    if (values == nullptr || values[kBars - 1] != next.expected(bars)[kBars - 1]) ++failures;
    FORMULA_CORE_Destroy(core);

    if (r % 4 == 0) {
      if (FailureText(kBadSource, bars) != badText) ++failures;
      char msg[256];
      if (!TestFormula(0, nullptr, c.source, 0, nullptr, 0, msg, sizeof msg)) ++failures;
      if (TestFormula(0, nullptr, kBadSource, 0, nullptr, 0, msg, sizeof msg)) ++failures;
      if (!IsSymbol("ABC") || IsSymbol("A+B")) ++failures;
    }
  }
  return failures;
}

TEST(EngineThreadCompile, EachCaseAloneGivesTheRuleValues) {
  EXPECT_EQ(Work(0, static_cast<int>(Cases().size()), FailureText(kBadSource, ThreadBars(0))), 0);
}

TEST(EngineThreadCompile, ManyThreadsCompileAndRunDifferentFormulasSideBySide) {
  const std::string badText = FailureText(kBadSource, ThreadBars(0));
  ASSERT_FALSE(badText.empty());
  ASSERT_NE(badText, "<ran>");
  constexpr int kThreads = 12;
  constexpr int kRounds = 60;
  // Started together, so that compiles overlap.
  const std::vector<int> failures =
      lumo::testsupport::OnThreadsTogether(kThreads, [&](int t) { return Work(t, kRounds, badText); });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << "thread " << t;
}

}  // namespace
