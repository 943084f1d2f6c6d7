// TESTSKIP through whole runs: what the stopped statements read back, the statement that calls
// it, and later runs on the same engine.
//
// A statement that never runs leaves its variable as the compiler declared it, a series of
// zeros; a stopped engine stays stopped for every later run (only a new engine starts clear).
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "tests/support/EngineBarFixtures.h"
#include "FormulaCore.h"

namespace {

using Series = std::vector<double>;
constexpr double N0 = DBL_MAX;

using enginetest::EnginePtr;

// Five daily bars, closes 11 .. 15 (open = close).
const std::vector<KLINE_ITEM> kBars = enginetest::DailyBars({1, 2, 3, 4, 5}, 10.0f);
const Series kClose = {11, 12, 13, 14, 15};

EnginePtr NewEngine() {
  return EnginePtr(FORMULA_CORE_Create_Use_KLine_Data(
      nullptr, nullptr, nullptr, 0, 9, 5, "600000", enginetest::MakeTime(2015, 1, 1),
      enginetest::MakeTime(2015, 1, 31), kBars.data(), static_cast<int>(kBars.size())));
}

Series Plus(const Series& s, double d) {
  Series out = s;
  for (double& v : out) v += d;
  return out;
}

struct Line {
  const char* name;
  Series want;
};

struct Case {
  const char* what;
  std::vector<const char*> runs;  // run one after the other on one engine
  std::vector<Line> lines;        // read after the last run
};

TEST(TestSkipRun, StoppedStatementsKeepWhatTheyHeld) {
  const Series zeros(5, 0.0), nulls(5, N0);
  const Case cases[] = {
      {"an output after the stop holds the zeros it was declared with",
       {"A:C;TESTSKIP(C>11);B:C+1;"},
       {{"A", kClose}, {"B", zeros}}},
      {"a stop on a later bar stops the statements all the same",
       {"X:=C*2;TESTSKIP(C<13);Y:X;Z:C;"},
       {{"Y", zeros}, {"Z", zeros}}},
      {"the statement that calls TESTSKIP still completes",
       {"A:C+TESTSKIP(C>11);B:C;"},
       {{"A", nulls}, {"B", zeros}}},
      {"TESTSKIP's own line stays null",
       {"T:TESTSKIP(C>11);"},
       {{"T", nulls}}},
      {"no zero bar, no stop",
       {"TESTSKIP(C>0);B:C+1;"},
       {{"B", Plus(kClose, 1)}}},
      {"a later run on the stopped engine executes nothing: old values stay, new lines are zeros",
       {"VV:C;", "TESTSKIP(C>11);", "VV:C*2;WW:O;"},
       {{"VV", kClose}, {"WW", zeros}}},
      {"a run before the stop is untouched by it",
       {"VV:C;", "VV:C+1;TESTSKIP(C>11);VV:C+2;"},
       {{"VV", Plus(kClose, 1)}}},
  };
  for (const Case& c : cases) {
    EnginePtr core = NewEngine();
    ASSERT_NE(core, nullptr);
    OUTPUT_CURSOR* cursor = nullptr;
    for (const char* source : c.runs) {
      char err[1024] = "";
      int barCount = -1;
      cursor = FORMULA_CORE_ExecSrcCode(core.get(), source, &barCount, err);
      ASSERT_NE(cursor, nullptr) << c.what << ": " << source << ": " << err;
      ASSERT_EQ(barCount, 5) << c.what;
    }
    for (const Line& line : c.lines) {
      const double* values = FORMULA_CORE_GetResult(core.get(), cursor, line.name);
      ASSERT_NE(values, nullptr) << c.what << " " << line.name;
      EXPECT_EQ(Series(values, values + 5), line.want) << c.what << " " << line.name;
    }
  }
}

TEST(TestSkipRun, ANewEngineStartsClear) {
  EnginePtr stopped = NewEngine();
  char err[1024] = "";
  ASSERT_NE(FORMULA_CORE_ExecSrcCode(stopped.get(), "TESTSKIP(0);", nullptr, err), nullptr) << err;
  EnginePtr fresh = NewEngine();
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(fresh.get(), "B:C+1;", nullptr, err);
  ASSERT_NE(cursor, nullptr) << err;
  const double* b = FORMULA_CORE_GetResult(fresh.get(), cursor, "B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Series(b, b + 5), Plus(kClose, 1));
}

}  // namespace
