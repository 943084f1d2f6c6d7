// HOD over a long history (N = 0: every bar ranks among all earlier bars) and LOD with a long
// window, against a plain pass over the same series as the baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "builtins/WindowSearchKernels.h"

namespace {

using namespace lumo_bench;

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

template <void (*Kernel)(const double*, const double*, int, double*), bool kTicks = false>
void BM_Rank(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = kTicks ? Ticks(n) : WalkSeries(n, 20150105);
  const std::vector<double> window(n, static_cast<double>(state.range(1)));
  std::vector<double> out(n);
  TimeSeriesKernel(state, out, [&] { Kernel(x.data(), window.data(), static_cast<int>(n), out.data()); });
  ReportPerBar(state, n);
}

// The baseline: one plain loop over the series writing every bar (a running maximum).
void BM_PlainLoop(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = WalkSeries(n, 20150105);
  std::vector<double> out(n);
  TimeSeriesKernel(state, out, [&] {
    double high = -DBL_MAX;
    for (size_t i = 0; i < n; ++i) {
      if (x[i] > high) high = x[i];
      out[i] = high;
    }
  });
  ReportPerBar(state, n);
}

}  // namespace

BENCHMARK(BM_PlainLoop)->Name("baseline_plain_loop")->Args({1000000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank<lumo::kernels::RankFromTop>)->Name("HOD_kernel")->Args({1000000, 0})->Args({1000000, 500})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank<lumo::kernels::RankFromBottom>)->Name("LOD_kernel")->Args({1000000, 500})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank<lumo::kernels::RankFromTop, true>)->Name("HOD_kernel_ticks")->Args({1000000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank<lumo::kernels::RankFromBottom, true>)->Name("LOD_kernel_ticks")->Args({1000000, 500})->Unit(benchmark::kMillisecond);
