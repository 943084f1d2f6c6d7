// STD and the window conditions over 1,000,000 bars, each beside a plain baseline in the same
// binary: a memcpy of the series and a bare two-pass standard deviation loop (no null checks);
// and "X:STD(C,20);" compiled and run through the engine interface.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "builtins/LogicMathKernels.h"
#include "LumoCore.h"
#include "builtins/StatisticsKernels.h"

namespace {

constexpr int kBars = 1000000;

std::vector<double> Prices(size_t n) {
  std::mt19937 rng(20160104);
  std::normal_distribution<double> step(0.0, 0.01);
  std::vector<double> x(n);
  double p = 15.0;
  for (double& v : x) {
    p *= std::exp(step(rng));
    v = static_cast<float>(p);
  }
  return x;
}

void PerBar(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kBars);
  state.counters["ns_per_bar"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBars,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_STD_kernel(benchmark::State& state) {
  const std::vector<double> x = Prices(kBars);
  const std::vector<double> n(kBars, static_cast<double>(state.range(0)));
  std::vector<double> out(kBars);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), DBL_MAX);
    lumo::kernels::SampleDeviation(x.data(), n.data(), kBars, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  PerBar(state);
}

// The same arithmetic with nothing else: mean by a running sum, then the window rescanned.
void BM_STD_plain_loop(benchmark::State& state) {
  const std::vector<double> x = Prices(kBars);
  const int k = static_cast<int>(state.range(0));
  std::vector<double> out(kBars);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kBars; ++i) {
      sum += x[i];
      if (i >= k) sum -= x[i - k];
      if (i + 1 < k) continue;
      const double m = sum / k;
      double s = 0;
      for (int j = i; j > i - k; --j) s += (x[j] - m) * (x[j] - m);
      out[i] = std::sqrt(s / (k - 1));
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  PerBar(state);
}

void BM_memcpy(benchmark::State& state) {
  const std::vector<double> x = Prices(kBars);
  std::vector<double> out(kBars);
  for (auto _ : state) {
    std::memcpy(out.data(), x.data(), sizeof(double) * kBars);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  PerBar(state);
}

template <void (*Kernel)(const double*, const double*, int, double*)>
void BM_Condition(benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<double> x(kBars);
  for (double& v : x) v = (rng() % 3 == 0) ? 0.0 : 1.0;
  const std::vector<double> n(kBars, static_cast<double>(state.range(0)));
  std::vector<double> out(kBars);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), DBL_MAX);
    Kernel(x.data(), n.data(), kBars, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  PerBar(state);
}

void BM_LAST_kernel(benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<double> x(kBars);
  for (double& v : x) v = (rng() % 50 == 0) ? 0.0 : 1.0;
  const std::vector<double> a(kBars, static_cast<double>(state.range(0))), b(kBars, 1.0);
  std::vector<double> out(kBars);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), DBL_MAX);
    lumo::kernels::Last(x.data(), a.data(), b.data(), kBars, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  PerBar(state);
}

void* NoData(int, int, int, const char*, KLINE_TIME, KLINE_TIME, int* count, void*, void*) {
  if (count != nullptr) *count = 0;
  return nullptr;
}
void NoFree(void*, int) {}

// Compile and run of one formula on an engine over the prices (engine creation not timed).
void BM_EngineRun(benchmark::State& state, const char* source) {
  const std::vector<double> x = Prices(kBars);
  std::vector<KLINE_ITEM> bars(kBars);
  for (int i = 0; i < kBars; ++i) {
    KLINE_ITEM b;
    std::memset(&b, 0, sizeof b);
    b.time.year = static_cast<uint16_t>(1990 + i / (12 * 28 * 24 * 60));
    b.time.month = static_cast<uint8_t>(1 + i / (28 * 24 * 60) % 12);
    b.time.day = static_cast<uint8_t>(1 + i / (24 * 60) % 28);
    b.time.hour = static_cast<uint8_t>(i / 60 % 24);
    b.time.minute = static_cast<uint8_t>(i % 60);
    b.open = b.high = b.low = b.close = static_cast<float>(x[i]);
    bars[i] = b;
  }
  char err[1024];
  for (auto _ : state) {
    state.PauseTiming();
    CFormulaCore* core = FORMULA_CORE_Create_Use_KLine_Data(
        NoData, NoFree, "bench", 0, 9, 1, "600000", bars.front().time, bars.back().time,
        bars.data(), kBars);
    state.ResumeTiming();
    int barCount = 0;
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source, &barCount, err);
    if (cursor == nullptr) state.SkipWithError(err);
    benchmark::DoNotOptimize(cursor);
    state.PauseTiming();
    FORMULA_CORE_Destroy(core);
    state.ResumeTiming();
  }
  PerBar(state);
}

}  // namespace

BENCHMARK_CAPTURE(BM_EngineRun, STD_formula, "X:STD(C,20);")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memcpy)->Name("baseline_memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_STD_plain_loop)->Name("baseline_STD_plain_loop")->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_STD_kernel)->Name("STD_kernel")->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Condition<lumo::kernels::Exist>)->Name("EXIST_kernel")->Arg(20)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Condition<lumo::kernels::Every>)->Name("EVERY_kernel")->Arg(20)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Condition<lumo::kernels::All>)->Name("ALL_kernel")->Arg(20)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LAST_kernel)->Name("LAST_kernel")->Arg(20)->Arg(5000)->Unit(benchmark::kMillisecond);
