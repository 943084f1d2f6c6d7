// What the benchmarks share: the bar and series makers (fixed seeds, so every run measures the
// same data), the plain baselines every engine figure is divided by, an engine over a host
// without extra data, the per-bar counters and the process's clock and memory readings.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "LumoCore.h"

namespace lumo_bench {

// ---- bars and series ----

// How consecutive bars are stamped: one a day from 1990 at 15:00, or one a minute from 1990
// (28-day months in both: only the order of the times matters here).
enum class Spacing { kDaily, kMinutes };

KLINE_TIME BarTime(size_t i, Spacing spacing);

// A random walk of n bars from 15.0 (log steps of 0.015), highs and lows 1% outside the open
// and close, a volume of one million.
std::vector<KLINE_ITEM> WalkBars(size_t n, uint32_t seed, Spacing spacing);

// Bars one a minute whose open, high, low and close are all the given prices.
std::vector<KLINE_ITEM> FlatBars(const std::vector<double>& prices);

// A random walk of n prices from 15.0 with log steps of `step`, each rounded to single
// precision as bar prices are.
std::vector<double> WalkSeries(size_t n, uint32_t seed, double step = 0.01);

// A steadily falling price, single precision: every new low is the window's low and every
// window's high its oldest bar, the worst case of a rescan.
std::vector<double> FallingSeries(size_t n);

// The closes as the engine reads them: single precision widened to double.
std::vector<double> Closes(const std::vector<KLINE_ITEM>& bars);

// ---- the engine ----

// An engine over the bars on a host without capital, index, finance or quote data (daily
// period; market 1 asks for the main index, market 2 does not).
CFormulaCore* MakeEngine(const std::vector<KLINE_ITEM>& bars, int market);

// Runs source and reads every output line; the sum of the last values keeps the reads alive.
// A failed run gives 0, skips the benchmark with its message when state is given and sets
// *ran (when given) to false.
double RunAndRead(CFormulaCore* core, const char* source, benchmark::State* state, bool* ran = nullptr);

// Creates an engine untimed, compiles and runs source timed, destroys the engine untimed.
void TimeRunOnFreshEngine(benchmark::State& state, const std::vector<KLINE_ITEM>& bars, int market,
                          const char* source);

// ---- plain baselines ----

// Fresh memory, one memcpy of the bar records, freed again: what keeping a copy costs at least.
void CopyBars(const std::vector<KLINE_ITEM>& bars);

// A 20-bar moving average over a double array with a running sum (DBL_MAX before bar 20).
void PlainMa20(const double* x, size_t n, double* out);

// EMA(12), EMA(26), DIF, DEA = EMA(DIF, 9) and (DIF - DEA) * 2 in one loop that interleaves the
// three recursions.
void PlainMacd(const double* x, size_t n, double* dif, double* dea, double* macd);

// One compare and one store per bar: out is 1 where the series rose.
void PlainRiseLoop(const double* x, size_t n, double* out);

// ---- timing loops and counters ----

// Times `call` over `out`, which is filled with the null value before every call (untimed
// work would cost more than pausing saves).
template <class Call>
void TimeSeriesKernel(benchmark::State& state, std::vector<double>& out, Call&& call) {
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), DBL_MAX);
    call();
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// Times PlainRiseLoop over x, with ns_per_bar.
void TimeRiseLoop(benchmark::State& state, const std::vector<double>& x);

// Times a memcpy of src into a buffer of the same length.
void TimeCopy(benchmark::State& state, const std::vector<double>& src);

// ns_per_bar (and items per second) over n bars an iteration.
void ReportPerBar(benchmark::State& state, size_t n);

// ---- the process ----

double MonotonicSeconds();

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), -1 when it is missing.
long StatusKiB(const char* field);

// Starts the resident high-water mark again at the current resident size.
void ResetPeakResident();

// Resident bytes now (/proc/self/statm).
double ResidentBytes();

}  // namespace lumo_bench
