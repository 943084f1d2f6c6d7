// Window extremes and bar counters over 1,000,000 bars: the kernels alone, whole formula runs
// through the engine, and a plain loop over a double array as the baseline of both. Windows of
// 5 to 50,000 bars and histories of 10,000 to 1,000,000 bars show whether the cost per bar
// grows with either.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "LumoCore.h"
#include "builtins/ReferenceKernels.h"

namespace {

using namespace lumo_bench;

namespace k = lumo::kernels;

// Up and down bars at random: a condition true on about half the bars.
std::vector<double> Condition(size_t n) {
  std::mt19937 rng(20150105);
  std::bernoulli_distribution up(0.5);
  std::vector<double> c(n);
  for (double& v : c) v = up(rng) ? 1.0 : 0.0;
  return c;
}

// The baseline: one compare and one store per bar over a double array.
void BM_PlainLoop(benchmark::State& state) {
  TimeRiseLoop(state, FallingSeries(static_cast<size_t>(state.range(0))));
}

template <void (*Kernel)(const double*, const double*, int, double*), bool kCondition>
void BM_Window(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = kCondition ? Condition(n) : FallingSeries(n);
  const std::vector<double> window(n, static_cast<double>(state.range(1)));
  std::vector<double> out(n);
  TimeSeriesKernel(state, out, [&] { Kernel(x.data(), window.data(), static_cast<int>(n), out.data()); });
  ReportPerBar(state, n);
}

template <void (*Kernel)(const double*, int, double*)>
void BM_Counter(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> c = Condition(n);
  std::vector<double> out(n);
  TimeSeriesKernel(state, out, [&] { Kernel(c.data(), static_cast<int>(n), out.data()); });
  ReportPerBar(state, n);
}

// Whole runs: compile, quote series, the operators and the built-in, on a falling series.
std::vector<KLINE_ITEM> FallingBars(size_t n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> wiggle(-0.02, 0.02);
  std::vector<KLINE_ITEM> bars(n);
  for (size_t i = 0; i < n; ++i) {
    KLINE_ITEM b;
    std::memset(&b, 0, sizeof b);
    b.time = BarTime(i, Spacing::kMinutes);
    const double price = 1000.0 - 0.0005 * static_cast<double>(i);
    b.open = static_cast<float>(price + wiggle(rng));
    b.close = static_cast<float>(price + wiggle(rng));
    b.high = static_cast<float>(price + 0.05);
    b.low = static_cast<float>(price - 0.05);
    b.volume = 1e6;
    b.amount = 1e6 * price;
    bars[i] = b;
  }
  return bars;
}

void RunFormula(benchmark::State& state, const char* source) {
  const std::vector<KLINE_ITEM> bars = FallingBars(static_cast<size_t>(state.range(0)));
  TimeRunOnFreshEngine(state, bars, 1, source);
  ReportPerBar(state, bars.size());
}

}  // namespace

BENCHMARK(BM_PlainLoop)->Name("baseline_plain_loop")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Window<k::Highest, false>)->Name("HHV_falling")
    ->Args({1000000, 500})->Args({1000000, 5})->Args({1000000, 50000})->Args({10000, 500})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Window<k::LowestBars, false>)->Name("LLVBARS_falling")
    ->Args({1000000, 500})->Args({1000000, 5})->Args({1000000, 50000})->Args({10000, 500})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Window<k::CountTrue, true>)->Name("COUNT_since_bar0")
    ->Args({1000000, 0})->Args({10000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Counter<k::BarsLast>)->Name("BARSLAST")->Arg(1000000)->Arg(10000)
    ->Unit(benchmark::kMillisecond);
// SUMBAR over a volume-like positive series: a target reached within about 20 bars, and one
// never reached (every bar would scan back to bar 0 without the bound).
void BM_SumBars(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> volume(5e5, 1.5e6);
  std::vector<double> x(n);
  for (double& v : x) v = volume(rng);
  const std::vector<double> target(n, state.range(1) ? 2e7 : 1e300);
  std::vector<double> out(n);
  TimeSeriesKernel(state, out, [&] { k::SumBars(x.data(), target.data(), static_cast<int>(n), out.data()); });
  ReportPerBar(state, n);
}

BENCHMARK(BM_SumBars)->Name("SUMBAR_reached_in_20")->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumBars)->Name("SUMBAR_never_reached")->Args({1000000, 0})->Args({10000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Counter<k::TopRange>)->Name("TOPRANGE")->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(RunFormula, HHV, "X:HHV(H,500);")->Name("formula_HHV(H,500)")
    ->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunFormula, LLVBARS, "X:LLVBARS(L,500);")->Name("formula_LLVBARS(L,500)")
    ->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunFormula, COUNT, "X:COUNT(C>O,0);")->Name("formula_COUNT(C>O,0)")
    ->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunFormula, BARSLAST, "X:BARSLAST(C>REF(C,1));")
    ->Name("formula_BARSLAST(C>REF(C,1))")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunFormula, CLOSE, "X:C;")->Name("formula_baseline_C")
    ->Arg(1000000)->Unit(benchmark::kMillisecond);
