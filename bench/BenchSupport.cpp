/*
 * Builds reproducible bar and price data, runs formulas through the engine, and supplies the
 * hand-written loops, counters and process readings its figures are set against. The bar makers
 * share BarTime for their stamps, and equal seeds give equal walks. MakeEngine's result goes to
 * RunAndRead, or is created, used for one run and destroyed inside TimeRunOnFreshEngine. Memory
 * readings depend on order: ResetPeakResident first, then the work, then StatusKiB while the
 * result is still held.
 */
#include "BenchSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>

namespace lumo_bench {

// Splits the index like the digits of a mixed-base number, so times rise with i. Daily, i = 28
// gives 1990-02-01 and i = 336 (12 * 28) gives 1991-01-01; by minutes, i = 1441 gives 1990-01-02
// 00:01.
KLINE_TIME BarTime(size_t i, Spacing spacing) {
  KLINE_TIME t;
  std::memset(&t, 0, sizeof t);
  if (spacing == Spacing::kDaily) {
    t.year = static_cast<uint16_t>(1990 + i / (12 * 28));
    t.month = static_cast<uint8_t>(1 + i / 28 % 12);
    t.day = static_cast<uint8_t>(1 + i % 28);
    t.hour = 15;
  } else {
    t.year = static_cast<uint16_t>(1990 + i / (12 * 28 * 24 * 60));
    t.month = static_cast<uint8_t>(1 + i / (28 * 24 * 60) % 12);
    t.day = static_cast<uint8_t>(1 + i / (24 * 60) % 28);
    t.hour = static_cast<uint8_t>(i / 60 % 24);
    t.minute = static_cast<uint8_t>(i % 60);
  }
  return t;
}

std::vector<KLINE_ITEM> WalkBars(size_t n, uint32_t seed, Spacing spacing) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> step(0.0, 0.015);
  std::vector<KLINE_ITEM> bars(n);
  double price = 15.0;
  for (size_t i = 0; i < n; ++i) {
    KLINE_ITEM b;
    std::memset(&b, 0, sizeof b);
    b.time = BarTime(i, spacing);
    // A bar opens at the close before it. The walk itself stays in double, so rounding the stored
    // prices to float never feeds back into later bars.
    const double open = price;
    price *= std::exp(step(rng));
    b.open = static_cast<float>(open);
    b.close = static_cast<float>(price);
    b.high = static_cast<float>(std::max(open, price) * 1.01);
    b.low = static_cast<float>(std::min(open, price) * 0.99);
    b.volume = 1e6;
    b.amount = 1e6 * price;
    bars[i] = b;
  }
  return bars;
}

std::vector<KLINE_ITEM> FlatBars(const std::vector<double>& prices) {
  std::vector<KLINE_ITEM> bars(prices.size());
  for (size_t i = 0; i < prices.size(); ++i) {
    KLINE_ITEM b;
    // Volume and amount keep this zero, as only the time and the four prices are set below.
    std::memset(&b, 0, sizeof b);
    b.time = BarTime(i, Spacing::kMinutes);
    b.open = b.high = b.low = b.close = static_cast<float>(prices[i]);
    bars[i] = b;
  }
  return bars;
}

std::vector<double> WalkSeries(size_t n, uint32_t seed, double step) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> walk(0.0, step);
  std::vector<double> x(n);
  double p = 15.0;
  for (double& v : x) {
    p *= std::exp(walk(rng));
    v = static_cast<float>(p);
  }
  return x;
}

std::vector<double> FallingSeries(size_t n) {
  std::vector<double> x(n);
  // Near 1000 neighbouring floats lie about 0.00006 apart, so a step of 0.0005 survives the
  // rounding and no two neighbours become equal.
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<float>(1000.0 - 0.0005 * static_cast<double>(i));
  return x;
}

std::vector<double> Closes(const std::vector<KLINE_ITEM>& bars) {
  std::vector<double> x(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    float c;
    // Copying bytes from the field's offset works even where close is not aligned for a float
    // inside the record.
    std::memcpy(&c, reinterpret_cast<const char*>(&bars[i]) + offsetof(KLINE_ITEM, close), sizeof c);
    x[i] = c;
  }
  return x;
}

namespace {

// Answers a data request with a null pointer and a count of zero; nothing is allocated, so NoFree
// has nothing to release.
void* NoData(int, int, int, const char*, KLINE_TIME, KLINE_TIME, int* count, void*, void*) {
  if (count != nullptr) *count = 0;
  return nullptr;
}
void NoFree(void*, int) {}

}  // namespace

// The range runs from the first bar's time to the last one's; without bars both times stay zero
// and the engine gets a null pointer with count 0. The caller ends the engine's life with
// FORMULA_CORE_Destroy.
CFormulaCore* MakeEngine(const std::vector<KLINE_ITEM>& bars, int market) {
  KLINE_TIME start, end;
  std::memset(&start, 0, sizeof start);
  end = start;
  if (!bars.empty()) start = bars.front().time, end = bars.back().time;
  return FORMULA_CORE_Create_Use_KLine_Data(NoData, NoFree, "bench", 0, 9, market, "600000", start, end,
                                            bars.empty() ? nullptr : bars.data(), static_cast<int>(bars.size()));
}

double RunAndRead(CFormulaCore* core, const char* source, benchmark::State* state, bool* ran) {
  char err[1024];
  int barCount = 0;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source, &barCount, err);
  if (ran != nullptr) *ran = cursor != nullptr;
  if (cursor == nullptr) {
    if (state != nullptr) state->SkipWithError(err);
    return 0.0;
  }
  OUTPUT_ITEM item;
  double sum = 0.0;
  while (FORMULA_CORE_GetNextOutput(core, cursor, &item)) {
    // Outputs without data, and runs over no bars, add nothing; otherwise the last value sits at
    // barCount - 1.
    if (item.data != nullptr && barCount > 0) sum += static_cast<const double*>(item.data)[barCount - 1];
  }
  return sum;
}

void TimeRunOnFreshEngine(benchmark::State& state, const std::vector<KLINE_ITEM>& bars, int market,
                          const char* source) {
  char err[1024];
  for (auto _ : state) {
    state.PauseTiming();
    // A new engine for each iteration keeps state left by an earlier run out of the timed part.
    CFormulaCore* core = MakeEngine(bars, market);
    state.ResumeTiming();
    int barCount = 0;
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source, &barCount, err);
    if (cursor == nullptr) state.SkipWithError(err);
    benchmark::DoNotOptimize(cursor);
    state.PauseTiming();
    FORMULA_CORE_Destroy(core);
    state.ResumeTiming();
  }
}

void CopyBars(const std::vector<KLINE_ITEM>& bars) {
  const size_t bytes = bars.size() * sizeof(KLINE_ITEM);
  void* copy = std::malloc(bytes);
  std::memcpy(copy, bars.data(), bytes);
  benchmark::DoNotOptimize(copy);
  // Makes the copied bytes count as observed, so the compiler cannot drop the memcpy as a dead
  // store.
  benchmark::ClobberMemory();
  std::free(copy);
}

void PlainMa20(const double* x, size_t n, double* out) {
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    sum += x[i];
    // At i = 20 this removes x[0], leaving x[1] to x[20]; the first average appears at i = 19.
    if (i >= 20) sum -= x[i - 20];
    out[i] = i + 1 >= 20 ? sum / 20.0 : DBL_MAX;
  }
}

void PlainMacd(const double* x, size_t n, double* dif, double* dea, double* macd) {
  double e12 = 0.0, e26 = 0.0, d9 = 0.0;
  for (size_t i = 0; i < n; ++i) {
    if (i == 0) {
      e12 = e26 = x[0];
    } else {
      // An EMA of N bars is ((N - 1) * previous + 2 * x) / (N + 1), seeded with the first price.
      // For prices 10 and 23, e12 = (110 + 46) / 13 = 12 and e26 = 296 / 27, about 10.96.
      e12 = (11.0 * e12 + (x[i] + x[i])) / 13.0;
      e26 = (25.0 * e26 + (x[i] + x[i])) / 27.0;
    }
    dif[i] = e12 - e26;
    d9 = i == 0 ? dif[0] : (8.0 * d9 + (dif[i] + dif[i])) / 10.0;
    dea[i] = d9;
    macd[i] = (dif[i] - d9) * 2.0;
  }
}

void PlainRiseLoop(const double* x, size_t n, double* out) {
  // The first bar is compared with itself and so gives 0, as does an unchanged price.
  double prev = n > 0 ? x[0] : 0.0;
  for (size_t i = 0; i < n; ++i) {
    out[i] = x[i] > prev ? 1.0 : 0.0;
    prev = x[i];
  }
}

void TimeRiseLoop(benchmark::State& state, const std::vector<double>& x) {
  std::vector<double> out(x.size());
  for (auto _ : state) {
    PlainRiseLoop(x.data(), x.size(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  ReportPerBar(state, x.size());
}

void TimeCopy(benchmark::State& state, const std::vector<double>& src) {
  std::vector<double> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(double));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}

void ReportPerBar(benchmark::State& state, size_t n) {
  // Call this after the timing loop, when iterations() holds the full count. The inverted rate is
  // seconds per bar: 5 million bars in 0.01 s give 2e-9.
  const double bars = static_cast<double>(state.iterations()) * static_cast<double>(n);
  state.SetItemsProcessed(static_cast<int64_t>(bars));
  state.counters["ns_per_bar"] = benchmark::Counter(bars, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t len = std::strlen(field);
  while (std::getline(in, line)) {
    // The field needs its colon, to match the whole name. One separator after it is skipped, and
    // atol passes over further blanks and stops before the unit.
    if (line.compare(0, len, field) == 0) return std::atol(line.c_str() + len + 1);
  }
  return -1;
}

void ResetPeakResident() {
  std::ofstream reset("/proc/self/clear_refs");
  // Writing 5 makes Linux reset the peak. The stream is flushed when it closes at the end of the
  // function, so the reset is done before the caller's next reading.
  reset << "5";
}

double ResidentBytes() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  // The second number in statm counts pages, taken here as 4 KiB each: 2,500 pages give 10,240,000
  // bytes.
  return static_cast<double>(resident) * 4096.0;
}

}  // namespace lumo_bench
