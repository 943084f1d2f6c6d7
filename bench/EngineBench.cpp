// Whole runs through the exported engine interface: compile time of MACD, and compile plus
// execution of MACD and of four MA lines over 10,000 and 1,000,000 bars, and whole engine
// cycles (create, run, destroy) of the same.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSupport.h"
#include "LumoCore.h"

namespace {

using namespace lumo_bench;

const char kMacd[] = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;";
const char kFourMa[] = "MA5:MA(C,5);MA10:MA(C,10);MA20:MA(C,20);MA60:MA(C,60);";

std::vector<KLINE_ITEM> MakeBars(size_t n) { return WalkBars(n, 20150105, Spacing::kMinutes); }

void RunFormula(benchmark::State& state, const char* source) {
  const std::vector<KLINE_ITEM> bars = MakeBars(static_cast<size_t>(state.range(0)));
  TimeRunOnFreshEngine(state, bars, 1, source);
  ReportPerBar(state, bars.size());
}

// What a terminal does for every chart refresh: create an engine, run, destroy it, all timed.
void CycleFormula(benchmark::State& state, const char* source) {
  const std::vector<KLINE_ITEM> bars = MakeBars(static_cast<size_t>(state.range(0)));
  char err[1024];
  for (auto _ : state) {
    CFormulaCore* core = MakeEngine(bars, 1);
    int barCount = 0;
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source, &barCount, err);
    if (cursor == nullptr) state.SkipWithError(err);
    benchmark::DoNotOptimize(cursor);
    FORMULA_CORE_Destroy(core);
  }
  ReportPerBar(state, bars.size());
}

void BM_RunMacd(benchmark::State& state) { RunFormula(state, kMacd); }
void BM_CycleMacd(benchmark::State& state) { CycleFormula(state, kMacd); }
void BM_CycleFourMa(benchmark::State& state) { CycleFormula(state, kFourMa); }
void BM_RunFourMa(benchmark::State& state) { RunFormula(state, kFourMa); }

// Compile only: TestFormula builds a temporary engine and compiles, nothing runs.
void BM_CompileMacd(benchmark::State& state) {
  char err[1024];
  for (auto _ : state) {
    const bool ok = TestFormula(0, nullptr, kMacd, 0, nullptr, 0, err, sizeof err);
    if (!ok) state.SkipWithError(err);
  }
}

// Compile inside an engine without bars: the run compiles and executes no statement.
void BM_CompileMacdInEngine(benchmark::State& state) {
  char err[1024];
  const std::vector<KLINE_ITEM> none;
  for (auto _ : state) {
    state.PauseTiming();
    CFormulaCore* core = MakeEngine(none, 1);
    state.ResumeTiming();
    int barCount = 0;
    if (FORMULA_CORE_ExecSrcCode(core, kMacd, &barCount, err) == nullptr) state.SkipWithError(err);
    state.PauseTiming();
    FORMULA_CORE_Destroy(core);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_CompileMacdInEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompileMacd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunMacd)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFourMa)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleMacd)->Arg(1000)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleFourMa)->Arg(1000)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
