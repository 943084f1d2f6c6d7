// The memory of one engine over many re-runs on its 5,000 bars: the engine's own blocks, the
// heap in use and the resident size after the first run of each formula, after 1,000 and after
// 100,000 runs, and the time its destruction takes. The baseline of every figure is the same
// engine after the first run of each of its formulas (and its destruction after one run),
// measured in the same process.
//  - BM_RerunMemory_One: MA(C,20) again and again;
//  - BM_RerunMemory_Three: three formulas in turn (MA(C,20), MACD, a stochastic line).
// Counters: engine_kB (every block the engine's registry holds), heap_MB and rss_MB after the
// runs; engine_growth_kB, heap_growth_kB and rss_growth_kB against the engine after its first
// run (the process heap and resident size also hold what earlier benchmarks left to the
// allocator, so the engine's own figure is the exact one); destroy_ms, and destroy_ratio against
// an engine destroyed after one run.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <vector>

#include "BenchSupport.h"
#include "LumoCore.h"
#include "engine/FormulaCoreHandle.h"

namespace {

using namespace lumo_bench;

const char* const kOne[] = {"MA20:MA(C,20);"};
const char* const kThree[] = {
    "MA20:MA(C,20);",
    "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;",
    "RSV:=(C-LLV(L,9))/(HHV(H,9)-LLV(L,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);",
};

bool RunAndRead(CFormulaCore* core, const char* source) {
  bool ran = false;
  benchmark::DoNotOptimize(lumo_bench::RunAndRead(core, source, nullptr, &ran));
  return ran;
}

double HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

double EngineBytes(CFormulaCore* core) { return static_cast<double>(core->Helper()->Registry().TotalBytes()); }

double DestroySeconds(CFormulaCore* core) {
  const double start = MonotonicSeconds();
  FORMULA_CORE_Destroy(core);
  return MonotonicSeconds() - start;
}

template <size_t N>
void RerunMemory(benchmark::State& state, const char* const (&sources)[N]) {
  static const std::vector<KLINE_ITEM> bars = WalkBars(5000, 20150105, Spacing::kDaily);
  const long runs = state.range(0);
  for (auto _ : state) {
    // The baseline: an engine destroyed after one run.
    CFormulaCore* once = MakeEngine(bars, 2);
    RunAndRead(once, sources[0]);
    const double destroyOnce = DestroySeconds(once);

    malloc_trim(0);
    CFormulaCore* core = MakeEngine(bars, 2);
    // The first run of each formula: afterwards the engine holds every line a host can read.
    bool ran = true;
    for (size_t i = 0; i < N; ++i) ran = RunAndRead(core, sources[i]) && ran;
    if (!ran) {
      state.SkipWithError("a formula does not run");
      break;
    }
    const double engineFirst = EngineBytes(core);
    const double heapFirst = HeapBytes();
    const double rssFirst = ResidentBytes();
    for (long i = static_cast<long>(N); i < runs; ++i) RunAndRead(core, sources[static_cast<size_t>(i) % N]);
    const double engine = EngineBytes(core);
    const double heap = HeapBytes();
    const double rss = ResidentBytes();
    const double destroy = DestroySeconds(core);
    state.counters["engine_kB"] = engine / 1e3;
    state.counters["engine_growth_kB"] = (engine - engineFirst) / 1e3;
    state.counters["heap_MB"] = heap / 1e6;
    state.counters["rss_MB"] = rss / 1e6;
    state.counters["heap_growth_kB"] = (heap - heapFirst) / 1e3;
    state.counters["rss_growth_kB"] = (rss - rssFirst) / 1e3;
    state.counters["destroy_ms"] = destroy * 1e3;
    state.counters["destroy_ratio"] = destroy / std::max(destroyOnce, 1e-9);
  }
}

void BM_RerunMemory_One(benchmark::State& state) { RerunMemory(state, kOne); }
void BM_RerunMemory_Three(benchmark::State& state) { RerunMemory(state, kThree); }

}  // namespace

BENCHMARK(BM_RerunMemory_One)->Arg(1)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RerunMemory_Three)->Arg(3)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
