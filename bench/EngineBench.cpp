// Whole runs through the exported engine interface: compile time of MACD, and compile plus
// execution of MACD and of four MA lines over 10,000 and 1,000,000 bars, and whole engine
// cycles (create, run, destroy) of the same.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "LumoCore.h"

namespace {

const char kMacd[] = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;";
const char kFourMa[] = "MA5:MA(C,5);MA10:MA(C,10);MA20:MA(C,20);MA60:MA(C,60);";

std::vector<KLINE_ITEM> MakeBars(size_t n) {
  std::mt19937 rng(20150105);
  std::normal_distribution<double> step(0.0, 0.015);
  std::vector<KLINE_ITEM> bars(n);
  double price = 15.0;
  for (size_t i = 0; i < n; ++i) {
    KLINE_ITEM b;
    std::memset(&b, 0, sizeof b);
    // Consecutive minutes from 1990 on: only the order matters here.
    const size_t minute = i;
    b.time.year = static_cast<uint16_t>(1990 + minute / (12 * 28 * 24 * 60));
    b.time.month = static_cast<uint8_t>(1 + minute / (28 * 24 * 60) % 12);
    b.time.day = static_cast<uint8_t>(1 + minute / (24 * 60) % 28);
    b.time.hour = static_cast<uint8_t>(minute / 60 % 24);
    b.time.minute = static_cast<uint8_t>(minute % 60);
    const double open = price;
    price *= std::exp(step(rng));
    b.open = static_cast<float>(open);
    b.close = static_cast<float>(price);
    b.high = static_cast<float>(std::max(open, price) * 1.01);
    b.low = static_cast<float>(std::min(open, price) * 0.99);
    b.volume = 1e6;
    b.amount = 1e6 * price;
    bars[i] = b;
  }
  return bars;
}

void* NoData(int, int, int, const char*, KLINE_TIME, KLINE_TIME, int* count, void*, void*) {
  if (count != nullptr) *count = 0;
  return nullptr;
}
void NoFree(void*, int) {}

CFormulaCore* MakeEngine(const std::vector<KLINE_ITEM>& bars) {
  const KLINE_TIME start = bars.front().time, end = bars.back().time;
  return FORMULA_CORE_Create_Use_KLine_Data(NoData, NoFree, "bench", 0, 9, 1, "600000", start, end,
                                            bars.data(), static_cast<int>(bars.size()));
}

void RunFormula(benchmark::State& state, const char* source) {
  const std::vector<KLINE_ITEM> bars = MakeBars(static_cast<size_t>(state.range(0)));
  char err[1024];
  for (auto _ : state) {
    state.PauseTiming();
    CFormulaCore* core = MakeEngine(bars);
    state.ResumeTiming();
    int barCount = 0;
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source, &barCount, err);
    if (cursor == nullptr) state.SkipWithError(err);
    benchmark::DoNotOptimize(cursor);
    state.PauseTiming();
    FORMULA_CORE_Destroy(core);
    state.ResumeTiming();
  }
  const double bars_run = static_cast<double>(state.iterations()) * static_cast<double>(bars.size());
  state.counters["ns_per_bar"] =
      benchmark::Counter(bars_run, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What a terminal does for every chart refresh: create an engine, run, destroy it, all timed.
void CycleFormula(benchmark::State& state, const char* source) {
  const std::vector<KLINE_ITEM> bars = MakeBars(static_cast<size_t>(state.range(0)));
  char err[1024];
  for (auto _ : state) {
    CFormulaCore* core = MakeEngine(bars);
    int barCount = 0;
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source, &barCount, err);
    if (cursor == nullptr) state.SkipWithError(err);
    benchmark::DoNotOptimize(cursor);
    FORMULA_CORE_Destroy(core);
  }
  const double bars_run = static_cast<double>(state.iterations()) * static_cast<double>(bars.size());
  state.counters["ns_per_bar"] =
      benchmark::Counter(bars_run, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
  const KLINE_TIME none{};
  for (auto _ : state) {
    state.PauseTiming();
    CFormulaCore* core =
        FORMULA_CORE_Create_Use_KLine_Data(NoData, NoFree, "bench", 0, 9, 1, "600000", none, none, nullptr, 0);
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
