// STD and the window conditions over 1,000,000 bars, each beside a plain baseline in the same
// binary: a memcpy of the series and a bare two-pass standard deviation loop (no null checks);
// and "X:STD(C,20);" compiled and run through the engine interface.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "builtins/LogicMathKernels.h"
#include "builtins/StatisticsKernels.h"

namespace {

using namespace lumo_bench;

constexpr int kBars = 1000000;

std::vector<double> Prices(size_t n) { return WalkSeries(n, 20160104); }

void PerBar(benchmark::State& state) { ReportPerBar(state, kBars); }

void BM_STD_kernel(benchmark::State& state) {
  const std::vector<double> x = Prices(kBars);
  const std::vector<double> n(kBars, static_cast<double>(state.range(0)));
  std::vector<double> out(kBars);
  TimeSeriesKernel(state, out, [&] { lumo::kernels::SampleDeviation(x.data(), n.data(), kBars, out.data()); });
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
  TimeCopy(state, Prices(kBars));
  PerBar(state);
}

template <void (*Kernel)(const double*, const double*, int, double*)>
void BM_Condition(benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<double> x(kBars);
  for (double& v : x) v = (rng() % 3 == 0) ? 0.0 : 1.0;
  const std::vector<double> n(kBars, static_cast<double>(state.range(0)));
  std::vector<double> out(kBars);
  TimeSeriesKernel(state, out, [&] { Kernel(x.data(), n.data(), kBars, out.data()); });
  PerBar(state);
}

void BM_LAST_kernel(benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<double> x(kBars);
  for (double& v : x) v = (rng() % 50 == 0) ? 0.0 : 1.0;
  const std::vector<double> a(kBars, static_cast<double>(state.range(0))), b(kBars, 1.0);
  std::vector<double> out(kBars);
  TimeSeriesKernel(state, out, [&] { lumo::kernels::Last(x.data(), a.data(), b.data(), kBars, out.data()); });
  PerBar(state);
}

// Compile and run of one formula on an engine over the prices (engine creation not timed).
void BM_EngineRun(benchmark::State& state, const char* source) {
  TimeRunOnFreshEngine(state, FlatBars(Prices(kBars)), 1, source);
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
