// Window extremes over 1,000,000 falling bars when N changes from bar to bar: a window that
// switches between 500 and 5 bars at random (IF(cond, 500, 5)), one that grows since an event
// (BARSLAST(cond) + 1), and one N for every bar as the reference; a plain loop over a double
// array is the baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "builtins/ReferenceKernels.h"

namespace {

using namespace lumo_bench;

namespace k = lumo::kernels;

enum Windows { kSame500 = 0, kSwitch500or5 = 1, kSinceEvent = 2 };

std::vector<double> WindowSeries(size_t n, int kind) {
  std::mt19937 rng(7);
  std::bernoulli_distribution half(0.5), event(0.01);
  std::vector<double> w(n, 500.0);
  double since = 1;
  for (size_t i = 0; i < n; ++i) {
    if (kind == kSwitch500or5) w[i] = half(rng) ? 500.0 : 5.0;
    if (kind == kSinceEvent) w[i] = since = event(rng) ? 1.0 : since + 1.0;
  }
  return w;
}

void BM_PerBarBaseline(benchmark::State& state) {
  TimeRiseLoop(state, FallingSeries(static_cast<size_t>(state.range(0))));
}

template <void (*Kernel)(const double*, const double*, int, double*)>
void BM_PerBarWindow(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = FallingSeries(n);
  const std::vector<double> w = WindowSeries(n, static_cast<int>(state.range(1)));
  std::vector<double> out(n);
  TimeSeriesKernel(state, out, [&] { Kernel(x.data(), w.data(), static_cast<int>(n), out.data()); });
  ReportPerBar(state, n);
}

}  // namespace

BENCHMARK(BM_PerBarBaseline)->Name("perbar_baseline_plain_loop")->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerBarWindow<k::Highest>)->Name("perbar_HHV")
    ->ArgNames({"bars", "windows"})->Args({1000000, kSame500})->Args({1000000, kSwitch500or5})
    ->Args({1000000, kSinceEvent})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerBarWindow<k::LowestBars>)->Name("perbar_LLVBARS")
    ->ArgNames({"bars", "windows"})->Args({1000000, kSame500})->Args({1000000, kSwitch500or5})
    ->Args({1000000, kSinceEvent})->Unit(benchmark::kMillisecond);
