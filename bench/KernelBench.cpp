// The moving-average kernels alone over long series (no compile, no dispatch).
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "builtins/MovingAverageKernels.h"

namespace {

std::vector<double> Prices(size_t n) {
  std::mt19937 rng(20150105);
  std::normal_distribution<double> step(0.0, 0.01);
  std::vector<double> x(n);
  double p = 15.0;
  for (double& v : x) {
    p *= std::exp(step(rng));
    v = static_cast<float>(p);  // bar prices are single precision
  }
  return x;
}

template <void (*Kernel)(const double*, const double*, int, double*)>
void BM_Kernel(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = Prices(n);
  const std::vector<double> window(n, static_cast<double>(state.range(1)));
  std::vector<double> out(n);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), DBL_MAX);
    Kernel(x.data(), window.data(), static_cast<int>(n), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  state.counters["ns_per_bar"] = benchmark::Counter(
      static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Kernel<lumo::kernels::MovingAverage>)->Name("MA_kernel")->Args({1000000, 5})->Args({1000000, 60})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kernel<lumo::kernels::ExponentialAverage>)->Name("EMA_kernel")->Args({1000000, 12})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kernel<lumo::kernels::WindowSum>)->Name("SUM_kernel")->Args({1000000, 20})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kernel<lumo::kernels::WeightedAverage>)->Name("WMA_kernel")->Args({1000000, 20})->Unit(benchmark::kMillisecond);
