// The moving-average kernels alone over long series (no compile, no dispatch).
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSupport.h"
#include "builtins/MovingAverageKernels.h"

namespace {

using namespace lumo_bench;

// The kernel is a template argument, so each instantiation calls one fixed function, which must
// have exactly this signature.
template <void (*Kernel)(const double*, const double*, int, double*)>
void BM_Kernel(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = WalkSeries(n, 20150105);
  // The kernels take a window length per bar, so the single length in range(1) is repeated n
  // times.
  const std::vector<double> window(n, static_cast<double>(state.range(1)));
  std::vector<double> out(n);
  TimeSeriesKernel(state, out, [&] { Kernel(x.data(), window.data(), static_cast<int>(n), out.data()); });
  ReportPerBar(state, n);
}

}  // namespace

// Args holds the bar count, then the window. Both are needed, because BM_Kernel reads range(0) and
// range(1).
BENCHMARK(BM_Kernel<lumo::kernels::MovingAverage>)->Name("MA_kernel")->Args({1000000, 5})->Args({1000000, 60})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kernel<lumo::kernels::ExponentialAverage>)->Name("EMA_kernel")->Args({1000000, 12})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kernel<lumo::kernels::WindowSum>)->Name("SUM_kernel")->Args({1000000, 20})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kernel<lumo::kernels::WeightedAverage>)->Name("WMA_kernel")->Args({1000000, 20})->Unit(benchmark::kMillisecond);
