// HOD over a long history (N = 0: every bar ranks among all earlier bars) and LOD with a long
// window, against a plain pass over the same series as the baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "builtins/WindowSearchKernels.h"

namespace {

std::vector<double> Closes(size_t n) {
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

// Prices on a 0.01 tick (a random walk of whole ticks): few distinct values, many ties.
std::vector<double> Ticks(size_t n) {
  std::mt19937 rng(20150105);
  std::uniform_int_distribution<int> step(-3, 3);
  std::vector<double> x(n);
  int ticks = 1500;
  for (double& v : x) {
    ticks = std::max(100, ticks + step(rng));
    v = static_cast<float>(ticks / 100.0);
  }
  return x;
}

void Report(benchmark::State& state, size_t n) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  state.counters["ns_per_bar"] = benchmark::Counter(
      static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <void (*Kernel)(const double*, const double*, int, double*), bool kTicks = false>
void BM_Rank(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = kTicks ? Ticks(n) : Closes(n);
  const std::vector<double> window(n, static_cast<double>(state.range(1)));
  std::vector<double> out(n);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), DBL_MAX);
    Kernel(x.data(), window.data(), static_cast<int>(n), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Report(state, n);
}

// The baseline: one plain loop over the series writing every bar (a running maximum).
void BM_PlainLoop(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = Closes(n);
  std::vector<double> out(n);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), DBL_MAX);
    double high = -DBL_MAX;
    for (size_t i = 0; i < n; ++i) {
      if (x[i] > high) high = x[i];
      out[i] = high;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Report(state, n);
}

}  // namespace

BENCHMARK(BM_PlainLoop)->Name("baseline_plain_loop")->Args({1000000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank<lumo::kernels::RankFromTop>)->Name("HOD_kernel")->Args({1000000, 0})->Args({1000000, 500})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank<lumo::kernels::RankFromBottom>)->Name("LOD_kernel")->Args({1000000, 500})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank<lumo::kernels::RankFromTop, true>)->Name("HOD_kernel_ticks")->Args({1000000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank<lumo::kernels::RankFromBottom, true>)->Name("LOD_kernel_ticks")->Args({1000000, 500})->Unit(benchmark::kMillisecond);
