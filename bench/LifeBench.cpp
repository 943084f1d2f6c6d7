// An engine's whole life against plain baselines in the same binary:
//  - creation over N bars against a copy of the N bar records into fresh memory;
//  - a re-run of MA(C,20) and of MACD on an existing engine against plain loops computing the
//    same lines over a double array, and MACD's kernels in statement order against the same;
//  - the whole life (create, run, read every output, destroy) against the plain loop plus the
//    copy of the bars;
//  - the peak resident memory of one MACD engine over 1,000,000 bars, as counters;
//  - a screen: MACD over 1,000 securities x 5,000 bars, each thread creating, running, reading
//    and destroying its own engines, on 1 to 14 threads.
// scripts/bench.sh runs these and prints the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "LumoCore.h"
#include "builtins/MovingAverageKernels.h"

namespace {

using namespace lumo_bench;

const char kMa20[] = "MA20:MA(C,20);";
const char kMacd[] = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;";

const std::vector<KLINE_ITEM>& Bars(size_t n) {
  static std::vector<KLINE_ITEM> small = WalkBars(5000, 20150105, Spacing::kDaily);
  static std::vector<KLINE_ITEM> medium = WalkBars(10000, 20150105, Spacing::kDaily);
  static std::vector<KLINE_ITEM> large = WalkBars(1000000, 20150105, Spacing::kDaily);
  if (n == small.size()) return small;
  if (n == medium.size()) return medium;
  if (n == large.size()) return large;
  std::abort();
}

// Market 2: no main index is asked for.
CFormulaCore* MakeEngine(const std::vector<KLINE_ITEM>& bars) { return lumo_bench::MakeEngine(bars, 2); }

// ---- baselines ----

// What keeping a copy of the bars costs at least: fresh memory, one memcpy, freed again.
void BM_Base_CopyBars(benchmark::State& state) {
  const std::vector<KLINE_ITEM>& bars = Bars(static_cast<size_t>(state.range(0)));
  for (auto _ : state) CopyBars(bars);
  ReportPerBar(state, bars.size());
}

// A 20-bar moving average over a double array with a running sum, into fresh memory.
void BM_Base_Ma20(benchmark::State& state) {
  const std::vector<double> x = Closes(Bars(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    std::vector<double> out(x.size());
    PlainMa20(x.data(), x.size(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  ReportPerBar(state, x.size());
}

// The three recursions interleaved in one loop (PlainMacd).
void BM_Base_Macd(benchmark::State& state) {
  const std::vector<double> x = Closes(Bars(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    std::vector<double> dif(x.size()), dea(x.size()), macd(x.size());
    PlainMacd(x.data(), x.size(), dif.data(), dea.data(), macd.data());
    benchmark::DoNotOptimize(macd.data());
    benchmark::ClobberMemory();
  }
  ReportPerBar(state, x.size());
}

// MACD's kernels over double arrays in the engine's statement order, series allocated once: the
// EMA pair of DIF, DIF's subtraction, DEA's EMA, then (DIF - DEA) * 2. Against BM_Base_Macd this
// is the floor of a re-run that runs the statements one after another.
void BM_Base_MacdStatementOrder(benchmark::State& state) {
  const std::vector<double> x = Closes(Bars(static_cast<size_t>(state.range(0))));
  const size_t n = x.size();
  const int count = static_cast<int>(n);
  std::vector<double> e12(n), e26(n), dif(n), dea(n), diff(n), macd(n);
  const double twelve = 12.0, twentySix = 26.0, nine = 9.0;
  const auto subtract = [n](const double* a, const double* b, double* o) {
    for (size_t i = 0; i < n; ++i) {
      if (a[i] != DBL_MAX && b[i] != DBL_MAX) o[i] = a[i] - b[i];
    }
  };
  for (auto _ : state) {
    for (std::vector<double>* v : {&e12, &e26, &dea}) std::fill(v->begin(), v->end(), DBL_MAX);
    lumo::kernels::ExponentialAveragePair({x.data(), &twelve, true, e12.data()},
                                          {x.data(), &twentySix, true, e26.data()}, count);
    subtract(e12.data(), e26.data(), dif.data());
    lumo::kernels::ExponentialAverage({dif.data(), &nine, true, dea.data()}, count);
    subtract(dif.data(), dea.data(), diff.data());
    for (size_t i = 0; i < n; ++i) {
      if (diff[i] != DBL_MAX) macd[i] = diff[i] * 2.0;
    }
    benchmark::DoNotOptimize(macd.data());
    benchmark::ClobberMemory();
  }
  ReportPerBar(state, n);
}

// The whole life's baseline: the copy of the bars, then the plain loop.
void BM_Base_LifeMa20(benchmark::State& state) {
  const std::vector<KLINE_ITEM>& bars = Bars(static_cast<size_t>(state.range(0)));
  const std::vector<double> x = Closes(bars);
  const size_t bytes = bars.size() * sizeof(KLINE_ITEM);
  for (auto _ : state) {
    void* copy = std::malloc(bytes);
    std::memcpy(copy, bars.data(), bytes);
    benchmark::DoNotOptimize(copy);
    std::vector<double> out(x.size());
    PlainMa20(x.data(), x.size(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    std::free(copy);
  }
  ReportPerBar(state, bars.size());
}

// ---- the engine ----

// Creation and destruction, as the baseline allocates, copies and frees (pausing the timer
// around the destruction alone would cost more than a 5,000-bar copy).
void BM_Engine_Create(benchmark::State& state) {
  const std::vector<KLINE_ITEM>& bars = Bars(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    CFormulaCore* core = MakeEngine(bars);
    benchmark::DoNotOptimize(core);
    FORMULA_CORE_Destroy(core);
  }
  ReportPerBar(state, bars.size());
}

void Rerun(benchmark::State& state, const char* source) {
  const std::vector<KLINE_ITEM>& bars = Bars(static_cast<size_t>(state.range(0)));
  CFormulaCore* core = MakeEngine(bars);
  benchmark::DoNotOptimize(RunAndRead(core, source, &state));  // the first run builds what lasts
  for (auto _ : state) benchmark::DoNotOptimize(RunAndRead(core, source, &state));
  FORMULA_CORE_Destroy(core);
  ReportPerBar(state, bars.size());
}
void BM_Engine_RerunMa20(benchmark::State& state) { Rerun(state, kMa20); }
void BM_Engine_RerunMacd(benchmark::State& state) { Rerun(state, kMacd); }

void Life(benchmark::State& state, const char* source) {
  const std::vector<KLINE_ITEM>& bars = Bars(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    CFormulaCore* core = MakeEngine(bars);
    benchmark::DoNotOptimize(RunAndRead(core, source, &state));
    FORMULA_CORE_Destroy(core);
  }
  ReportPerBar(state, bars.size());
}
void BM_Engine_LifeMa20(benchmark::State& state) { Life(state, kMa20); }
void BM_Engine_LifeMacd(benchmark::State& state) { Life(state, kMacd); }

// ---- peak memory ----

// The high-water mark of resident memory over one MACD engine's life, above the resident
// memory before it, against the bytes the formula keeps: three output lines of doubles plus
// the bars. Reported as counters (peak_ratio is the figure).
void BM_Memory_Macd(benchmark::State& state) {
  const std::vector<KLINE_ITEM>& bars = Bars(static_cast<size_t>(state.range(0)));
  double peakBytes = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetPeakResident();
    const long before = StatusKiB("VmRSS:");
    state.ResumeTiming();
    CFormulaCore* core = MakeEngine(bars);
    benchmark::DoNotOptimize(RunAndRead(core, kMacd, &state));
    FORMULA_CORE_Destroy(core);
    // Read after the engine is gone: the kernel brings the mark up to date when memory is
    // unmapped, and the peak lies before that.
    const long peak = StatusKiB("VmHWM:");
    peakBytes = std::max(peakBytes, static_cast<double>(peak - before) * 1024.0);
  }
  const double kept = static_cast<double>(bars.size()) * (3.0 * sizeof(double) + sizeof(KLINE_ITEM));
  state.counters["peak_MB"] = peakBytes / 1e6;
  state.counters["kept_MB"] = kept / 1e6;
  state.counters["peak_ratio"] = peakBytes / kept;
}

// ---- the screen ----

constexpr int kScreenSecurities = 1000;
constexpr int kScreenSets = 64;  // distinct bar histories, shared out over the securities

const std::vector<std::vector<KLINE_ITEM>>& ScreenBars() {
  static const std::vector<std::vector<KLINE_ITEM>> sets = [] {
    std::vector<std::vector<KLINE_ITEM>> s;
    for (int k = 0; k < kScreenSets; ++k) s.push_back(WalkBars(5000, 1000u + static_cast<uint32_t>(k), Spacing::kDaily));
    return s;
  }();
  return sets;
}

double ProcessCpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// One screen per iteration: range(0) threads take securities from a shared counter; each one
// creates, runs, reads and destroys its own engine per security.
void BM_Screen_Macd(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const auto& sets = ScreenBars();
  double cpuSeconds = 0.0;
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        double sum = 0.0;
        for (int s; (s = next.fetch_add(1, std::memory_order_relaxed)) < kScreenSecurities;) {
          CFormulaCore* core = MakeEngine(sets[static_cast<size_t>(s % kScreenSets)]);
          if (core == nullptr) {
            failed = true;
            continue;
          }
          sum += RunAndRead(core, kMacd, nullptr);
          FORMULA_CORE_Destroy(core);
        }
        benchmark::DoNotOptimize(sum);
      });
    }
    for (std::thread& t : pool) t.join();
    cpuSeconds += ProcessCpuSeconds() - cpuBefore;
    if (failed) state.SkipWithError("engine creation failed");
  }
  // CPU time of every thread per security: flat over thread counts when nothing is shared.
  state.counters["cpu_us_per_security"] =
      cpuSeconds * 1e6 / (static_cast<double>(state.iterations()) * kScreenSecurities);
  state.counters["us_per_security"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kScreenSecurities,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Base_CopyBars)->Arg(5000)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_Create)->Arg(5000)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Base_Ma20)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_RerunMa20)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Base_Macd)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_RerunMacd)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Base_MacdStatementOrder)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Base_LifeMa20)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_LifeMa20)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_LifeMacd)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memory_Macd)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Screen_Macd)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(14)->UseRealTime()->Unit(benchmark::kMillisecond);
