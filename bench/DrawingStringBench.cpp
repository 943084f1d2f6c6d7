// The drawing kernels, the number text of VAR2STR and VARCAT and the record logger's block,
// each beside a plain baseline over the same data (a copy loop, printf into a buffer).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "builtins/DrawingKernels.h"
#include "builtins/LoggerFile.h"
#include "builtins/StringText.h"

namespace {

using namespace lumo_bench;

// Each caller gets its series through the same fixed second argument, so a kernel and its baseline
// of equal length ask for the same data.
std::vector<double> Prices(size_t n) { return WalkSeries(n, 20150105); }

// One point in every `gap` bars.
std::vector<double> Marks(size_t n, size_t gap) {
  // Bar 0 is marked whenever n is above zero: n = 12 with gap = 5 marks bars 0, 5 and 10. The gap
  // must be at least 1, as a gap of 0 would never advance the loop.
  std::vector<double> m(n, 0.0);
  for (size_t i = 0; i < n; i += gap) m[i] = 1.0;
  return m;
}

void BM_Polyline(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  // range(1) is the gap between marks. Over 1,000,000 bars a gap of 5 gives 200,000 points and 100
  // gives 10,000, which shows how the cost depends on the distance between points.
  const std::vector<double> x = Prices(n), cond = Marks(n, static_cast<size_t>(state.range(1)));
  std::vector<double> out(n);
  TimeSeriesKernel(state, out, [&] { lumo::draw::Polyline(cond.data(), x.data(), static_cast<int>(n), out.data()); });
  ReportPerBar(state, n);
}

void BM_Towers(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = Prices(n);
  std::vector<TOWER_RECORD> out(n);
  for (auto _ : state) {
    lumo::draw::Towers(x.data(), static_cast<int>(n), out.data());
    // Letting the pointer escape and then clobbering memory makes the compiler treat the records
    // as read, so it can't drop the stores of an iteration.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  ReportPerBar(state, n);
}

// Baseline of the series kernels: a plain conditional copy of the same series.
void BM_CopyBaseline(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = Prices(n), cond = Marks(n, 5);
  std::vector<double> out(n);
  TimeSeriesKernel(state, out, [&] {
    for (size_t i = 0; i < n; ++i) {
      // Bars without a mark leave out untouched. With a gap of 5 one bar in five stores, the same
      // density as the first POLYLINE_kernel case.
      if (cond[i] != 0) out[i] = x[i];
    }
  });
  ReportPerBar(state, n);
}

void BM_NumberText(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = Prices(n);
  std::vector<std::string> out(n);
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) out[i] = lumo::text::NumberText(x[i], 3);
    benchmark::DoNotOptimize(out.data());
  }
  ReportPerBar(state, n);
}

// Baseline of the number text: snprintf into a fixed buffer, copied into a string.
void BM_SnprintfBaseline(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = Prices(n);
  std::vector<std::string> out(n);
  char buf[64];
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) {
      const int len = std::snprintf(buf, sizeof buf, "%.3f", x[i]);
      // snprintf returns the length without the terminator, so 12.5 gives "12.500" and 6. That
      // length is valid for buf only while the text fits in 63 characters. Assigning into the same
      // strings on each pass lets them reuse their storage.
      out[i].assign(buf, static_cast<size_t>(len));
    }
    benchmark::DoNotOptimize(out.data());
  }
  ReportPerBar(state, n);
}

void BM_LoggerBlock(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> a = Prices(n), b = Prices(n);
  // The columns are built from bare data pointers, so a and b must outlive the loop and not be
  // resized.
  const std::vector<lumo::logger::Column> columns = {{a.data()}, {b.data()}};
  for (auto _ : state) {
    // The text is created and destroyed inside the iteration, so its allocation and release are
    // part of the measured time.
    std::string text = lumo::logger::BuildBlock("600000", "name", columns, static_cast<int>(n));
    benchmark::DoNotOptimize(text.data());
  }
  ReportPerBar(state, n);
}

}  // namespace

BENCHMARK(BM_Polyline)->Name("POLYLINE_kernel")->Args({1000000, 5})->Args({1000000, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Towers)->Name("DRAWTWR_kernel")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBaseline)->Name("conditional_copy_baseline")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberText)->Name("number_text")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnprintfBaseline)->Name("snprintf_baseline")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoggerBlock)->Name("LOGGER_block")->Arg(100000)->Unit(benchmark::kMillisecond);
