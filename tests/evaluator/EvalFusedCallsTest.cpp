// Two exponential averages side by side in one call run in one pass: every line is bit for
// bit what the same averages give when each runs on its own statement.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineLineRunner.h"
#include "FormulaCore.h"

namespace {

std::vector<KLINE_ITEM> RandomBars(unsigned seed, int n) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> price(8.0f, 30.0f);
  std::vector<KLINE_ITEM> bars(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    KLINE_ITEM& b = bars[static_cast<size_t>(i)];
    std::memset(&b, 0, sizeof b);
    b.time = enginetest::SyntheticDay(2001, i);
    b.open = price(rng);
    b.close = price(rng);
    b.high = 31.0f;
    b.low = 7.0f;
    b.volume = 1000.0 + i;
  }
  return bars;
}

// The line's values after running source on a fresh engine.
std::vector<double> Line(const std::vector<KLINE_ITEM>& bars, const std::string& source, const char* name) {
  CFormulaCore* core = enginetest::NoDataEngine(bars);
  EXPECT_NE(core, nullptr);
  std::vector<double> values;
  for (int run = 0; run < 2 && core != nullptr; ++run) {  // a re-run gives the same line
    char err[1024] = "";
    int count = 0;
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source.c_str(), &count, err);
    EXPECT_NE(cursor, nullptr) << source << ": " << err;
    if (cursor == nullptr) break;
    const double* line = FORMULA_CORE_GetResult(core, cursor, name);
    EXPECT_NE(line, nullptr) << source;
    if (line == nullptr) break;
    std::vector<double> now(line, line + count);
    if (run == 1) {
      EXPECT_EQ(now, values) << source;
    }
    values = now;
  }
  FORMULA_CORE_Destroy(core);
  return values;
}

// Series with nulls (X on bars where C > O only), a per-bar N with lengths below 1 (the chain
// breaks and restarts there), the aliases, a pair behind a condition, a pair of three EMAs.
TEST(EvalFusedCalls, PairsMatchTheAveragesRunOneByOne) {
  const std::string prelude = "X:=IF(C>O,C,DRAWNULL);N:=IF(C>O+3,0.5,IF(C>O,12,3.5));M:=IF(V>1100,9,26);";
  struct Case {
    const char* fused;
    const char* apart;  // the same averages, each the top call of its own statement
  };
  const Case cases[] = {
      {"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);", "A:=EMA(CLOSE,12);B:=EMA(CLOSE,26);DIF:A-B;"},
      {"DIF:EMA(X,12)-EMA(C,26);", "A:=EMA(X,12);B:=EMA(C,26);DIF:A-B;"},
      {"DIF:EMA(C,N)-EMA(X,M);", "A:=EMA(C,N);B:=EMA(X,M);DIF:A-B;"},
      {"DIF:EXPMA(O,N)/EXPMEMA(X,2.5);", "A:=EXPMA(O,N);B:=EXPMEMA(X,2.5);DIF:A/B;"},
      {"DIF:IF(C>O,EMA(H,3),EMA(L,N));", "A:=EMA(H,3);B:=EMA(L,N);DIF:IF(C>O,A,B);"},
      {"DIF:MAX(EMA(C,3),EMA(O,0.5))+EMA(X,4);", "A:=EMA(C,3);B:=EMA(O,0.5);D:=EMA(X,4);DIF:MAX(A,B)+D;"},
      {"DIF:EMA(EMA(C,3),5)-EMA(C,26);", "A:=EMA(C,3);E:=EMA(A,5);B:=EMA(C,26);DIF:E-B;"},
  };
  // Over 140,000 bars an engine keeps no literal series across runs: each is filled when read
  // and given back after, so the second call's literal may take the first one's memory.
  for (unsigned seed : {1u, 2u, 3u}) {
    const std::vector<KLINE_ITEM> bars = RandomBars(seed, seed == 1 ? 60 : seed == 2 ? 700 : 140000);
    for (const Case& c : cases) {
      // The first case also alone: a formula of bar fields, averages and operators only, whose
      // literals an engine fills when read and gives back after.
      for (const std::string& before : {prelude, std::string()}) {
        if (before.empty() && &c != &cases[0]) continue;
        SCOPED_TRACE(before + c.fused);
        const std::vector<double> fused = Line(bars, before + c.fused, "DIF");
        const std::vector<double> apart = Line(bars, before + c.apart, "DIF");
        ASSERT_EQ(fused.size(), bars.size());
        ASSERT_EQ(apart.size(), bars.size());
        EXPECT_EQ(std::memcmp(fused.data(), apart.data(), sizeof(double) * bars.size()), 0);
      }
    }
  }
}

}  // namespace
