// Spreading a referenced series over the caller's bars (the weekly line over days, the last
// 5-minute bar of each day) and the date conversions, against a plain copy of the same length.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "ParserBase.h"
#include "builtins/DateTimeKernels.h"
#include "engine/FormulaReferenceRun.h"
#include "engine/PeriodArithmetic.h"

namespace {

// Times two series mappings and one date conversion on synthetic input, with a plain copy of equal
// length as the yardstick. Each mapping benchmark builds daily bars, picks some of their times as
// map keys with the bar index as value, and lets the kernel fill one output slot per bar. All
// setup stays outside the timed loop, so only the kernel call is measured.
KLINE_TIME At(int64_t t) {
  KLINE_TIME k;
  TimeToKTime(&k, t);
  return k;
}

// n consecutive calendar days from 2000-01-03 at 15:00 local time.
std::vector<KLINE_ITEM> Days(int n) {
  std::vector<KLINE_ITEM> bars(static_cast<size_t>(n));
  KLINE_TIME start{2000, 1, 3, 15, 0, 0};
  const int64_t t0 = KTimeToTime(&start);
  for (int i = 0; i < n; ++i) {
    std::memset(&bars[static_cast<size_t>(i)], 0, sizeof(KLINE_ITEM));
    // Widening i before the multiplication keeps the offset in 64 bits; a 32-bit product would
    // overflow from i = 24856.
    bars[static_cast<size_t>(i)].time = At(t0 + int64_t{i} * 86400);
  }
  return bars;
}

void BM_MapWeeksOverDays(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CMyParserBase caller;
  caller.m_nPeriod = 9;
  caller.m_vecKLine = Days(n);
  TimeValueMap map;
  // 2000-01-03 is a Monday, so index 4 is the first Friday and each later key falls a week on.
  // With 5000 bars the last key is bar 4995, leaving four bars after it.
  for (int i = 4; i < n; i += 7) map.emplace(caller.m_vecKLine[static_cast<size_t>(i)].time, i);
  std::vector<double> out(static_cast<size_t>(n));
  for (auto _ : state) {
    MapLongerPeriodSeries(&caller, n, 10, &map, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_MapDaysOverDays(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CMyParserBase caller;
  caller.m_nPeriod = 9;
  caller.m_vecKLine = Days(n);
  TimeValueMap map;
  // Only even bars become keys, so half of the caller's bars have no entry with their own time.
  for (int i = 0; i < n; i += 2) map.emplace(caller.m_vecKLine[static_cast<size_t>(i)].time, i);
  std::vector<double> out(static_cast<size_t>(n));
  for (auto _ : state) {
    MapEqualPeriodSeries(&caller, n, &map, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_DatesToDay1970(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> x(static_cast<size_t>(n)), out(static_cast<size_t>(n));
  // The month part runs 1 to 12 and the day part 1 to 28, so each day exists in its month; i = 13
  // gives 1000214.
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = 1000101 + (i % 12) * 100 + i % 28;
  for (auto _ : state) {
    lumo::kernels::DatesToDay1970(x.data(), n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Baseline: copying the same number of doubles.
void BM_CopyBaseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  lumo_bench::TimeCopy(state, std::vector<double>(static_cast<size_t>(n), 1.0));
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_MapWeeksOverDays)->Arg(5000);
BENCHMARK(BM_MapDaysOverDays)->Arg(5000);
BENCHMARK(BM_DatesToDay1970)->Arg(5000);
BENCHMARK(BM_CopyBaseline)->Arg(5000);

}  // namespace
