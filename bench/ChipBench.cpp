// Chip distribution, profit share, stop-and-reverse and zig-zag built-ins through their handlers
// over 5,000 daily bars with prices between 8 and 40, against plain loops over the same data.
// The windowed profit shares also report the working storage of one call (the reused
// distribution and window buffers plus the bar fields the handler gathers) and the blocks the
// engine's registry holds after the calls. LWINNER(250, .) and PWINNERB(250, LWINNER(250, 65536))
// run over 300 bars against the decay loop of the same windows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "ParserBase.h"
#include "VQHelper.h"
#include "builtins/Handlers.h"
#include "builtins/ProfitShareKernels.h"

namespace {

constexpr int kBars = 5000;

// A security whose price swings between about 8 and 40 over twenty years of daily bars.
struct Security {
  VQHELPER::CVQHelper helper;
  CMyParserBase parser;
  std::vector<KLINE_ITEM> raw;
  std::vector<double> turnover;

  explicit Security(int bars, double level = 24, double swing = 14) {
    helper.SetBarCount(bars);
    parser.m_pHelper = &helper;
    std::mt19937 rng(20150105);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < bars; ++i) {
      const double mid = level + swing * std::sin(i / 400.0) + (u(rng) - 0.5);
      KLINE_ITEM b;
      std::memset(&b, 0, sizeof b);
      b.time.year = static_cast<uint16_t>(2000 + i / 250);
      b.time.month = 1;
      b.time.day = 1;
      b.low = static_cast<float>(mid * (1 - 0.02 * u(rng)));
      b.high = static_cast<float>(mid * (1 + 0.02 * u(rng)));
      b.open = static_cast<float>(b.low + (b.high - b.low) * u(rng));
      b.close = static_cast<float>(b.low + (b.high - b.low) * u(rng));
      b.volume = 2e6 * (1 + 4 * u(rng));
      b.amount = b.volume * b.close;
      parser.m_vecKLine.push_back(b);
      CAPITAL_ITEM c;
      std::memset(&c, 0, sizeof c);
      c.floatShares = 1e8;
      parser.m_vecCapital.push_back(c);
      turnover.push_back(b.volume / 1e8);
    }
    raw = parser.m_vecKLine;
    parser.m_pKLine = raw.data();
    parser.m_pTurnover = turnover.data();
  }

  std::vector<double> Close() const {
    std::vector<double> c;
    for (const KLINE_ITEM& b : raw) c.push_back(b.close);
    return c;
  }
};

Security& Sample() {
  static Security s(kBars);
  return s;
}

void RunHandler(benchmark::State& state, BuiltinHandler h, std::vector<std::vector<double>> args) {
  Security& s = Sample();
  std::vector<double> out(kBars);
  std::vector<void*> payloads;
  for (auto& a : args) payloads.push_back(a.data());
  payloads.push_back(nullptr);
  lumo_bench::TimeSeriesKernel(state, out, [&] {
    h(&s.parser, 0, kBars, out.data(), nullptr, payloads.data(), static_cast<int>(payloads.size()));
  });
  state.counters["ns_per_bar"] = benchmark::Counter(static_cast<double>(state.iterations() * kBars),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["registry_blocks"] = static_cast<double>(s.helper.Registry().Size());
}

// The working storage one LWINNER or PWINNER call holds at its largest: the WinnerWork buffers
// after the call plus the seven bar-field arrays the handler gathers.
void ReportWorkingStorage(benchmark::State& state, bool past) {
  namespace k = lumo::kernels;
  Security& s = Sample();
  std::vector<double> open, high, low, close, volume, shares, amount;
  for (const KLINE_ITEM& b : s.raw) {
    open.push_back(b.open), high.push_back(b.high), low.push_back(b.low), close.push_back(b.close);
    volume.push_back(b.volume), shares.push_back(1e8), amount.push_back(b.amount);
  }
  const k::ProfitBars bars{open.data(), high.data(), low.data(), close.data(), volume.data(), shares.data()};
  const std::vector<double> n(kBars, 20);
  std::vector<double> out(kBars, DBL_MAX);
  k::WinnerWork work;
  if (past) {
    k::PastWinner(bars, n.data(), close.data(), kBars, out.data(), work);
  } else {
    k::LastWinner(bars, n.data(), close.data(), kBars, out.data(), work);
  }
  double bytes = 7.0 * kBars * sizeof(double);
  for (const std::vector<double>* v : {&work.cells, &work.open, &work.high, &work.low, &work.close, &work.price, &work.result}) {
    bytes += static_cast<double>(v->capacity() * sizeof(double));
  }
  bytes += static_cast<double>(work.want.capacity());
  if (past) bytes += kBars * (sizeof(double) + sizeof(int) + 1.0 + sizeof(int));  // values, ends, marks, groups
  state.counters["work_bytes"] = bytes;
  state.counters["grid_cells"] = static_cast<double>(work.cells.capacity());
}

std::vector<double> Same(double v) { return std::vector<double>(kBars, v); }

void BM_COST50(benchmark::State& st) { RunHandler(st, Builtin_COST, {Same(50)}); }
void BM_WINNER_C(benchmark::State& st) { RunHandler(st, Builtin_WINNER, {Sample().Close()}); }
void BM_LWINNER20_C(benchmark::State& st) {
  RunHandler(st, Builtin_LWINNER, {Same(20), Sample().Close()});
  ReportWorkingStorage(st, false);
}
void BM_PWINNER20_C(benchmark::State& st) {
  RunHandler(st, Builtin_PWINNER, {Same(20), Sample().Close()});
  ReportWorkingStorage(st, true);
}
void BM_SAR10_2_20(benchmark::State& st) { RunHandler(st, Builtin_SAR, {Same(10), Same(2), Same(20)}); }
void BM_ZIG3_5(benchmark::State& st) { RunHandler(st, Builtin_ZIG, {Same(3), Same(5)}); }
void BM_PEAK3_5_1(benchmark::State& st) { RunHandler(st, Builtin_PEAK, {Same(3), Same(5), Same(1)}); }
void BM_PEAKBARS3_5_2(benchmark::State& st) { RunHandler(st, Builtin_PEAKBARS, {Same(3), Same(5), Same(2)}); }

// The bar fields of a security's first n bars, as the profit-share kernels read them.
struct FirstBars {
  std::vector<double> open, high, low, close, volume, shares;
  lumo::kernels::ProfitBars bars;
  FirstBars(const Security& s, int n) {
    for (int i = 0; i < n; ++i) {
      const KLINE_ITEM& b = s.raw[static_cast<size_t>(i)];
      open.push_back(b.open), high.push_back(b.high), low.push_back(b.low), close.push_back(b.close);
      volume.push_back(b.volume), shares.push_back(1e8);
    }
    bars = {open.data(), high.data(), low.data(), close.data(), volume.data(), shares.data()};
  }
};

// PWINNER as one WINNER run per bar (the reused distribution, without grouping by scale), over
// the first 1,000 bars only: its cost grows with bars squared.
void BM_PWINNER20_OneRunPerBar_1000(benchmark::State& state) {
  namespace k = lumo::kernels;
  const int n = 1000;
  const FirstBars first(Sample(), n);
  const k::ProfitBars& bars = first.bars;
  const std::vector<double>& close = first.close;
  std::vector<double> res(n), out(n);
  for (auto _ : state) {
    k::WinnerWork work;
    for (int i = 20; i < n; ++i) {
      const int e = i - 20;
      res[e] = DBL_MAX;
      k::WinnerWindow(bars, close.data(), e + 1, res.data(), work, e);
      out[i] = res[e];
    }
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_PWINNER20_Grouped_1000(benchmark::State& state) {
  namespace k = lumo::kernels;
  const int n = 1000;
  const FirstBars first(Sample(), n);
  const k::ProfitBars& bars = first.bars;
  const std::vector<double>& close = first.close;
  const std::vector<double> nn(n, 20);
  std::vector<double> out(n);
  for (auto _ : state) {
    k::WinnerWork work;
    k::PastWinner(bars, nn.data(), close.data(), n, out.data(), work);
    benchmark::DoNotOptimize(out.data());
  }
}

// Baselines: a copy of one series, one pass over the closes, and one multiply of every cell of
// a 0.01 grid over 8 .. 40 per bar (the decay alone of a distribution).
void BM_Baseline_Memcpy(benchmark::State& state) { lumo_bench::TimeCopy(state, Sample().Close()); }

void BM_Baseline_GridDecayLoop(benchmark::State& state) {
  const std::vector<double> t = Sample().turnover;
  std::vector<double> d(3300, 1.0);
  for (auto _ : state) {
    for (int i = 0; i < kBars; ++i) {
      const double f = 1 - t[i];
      for (double& c : d) c = c * f;
    }
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
}

// 300 daily bars between about 9.5 and 13 (no price scale), for the windowed forms with a
// window of 250 bars: LWINNER(250, 65536) spans the 0.01 grid from the lows up to 65536,
// about 6.5 million cells, of which the bars reach some 400.
constexpr int kShortBars = 300;

Security& ShortSample() {
  static Security s(kShortBars, 10, 4);
  return s;
}

// Runs one handler per argument list in turn, each taking the output of the one before as its
// last argument when `chain` is set (PWINNERB(250, LWINNER(250, 65536))).
void RunChain(benchmark::State& state, const std::vector<BuiltinHandler>& hs,
              const std::vector<std::vector<std::vector<double>>>& args, bool chain) {
  Security& s = ShortSample();
  const int n = kShortBars;
  std::vector<std::vector<double>> outs(hs.size(), std::vector<double>(n));
  std::vector<std::vector<std::vector<double>>> in = args;
  std::vector<std::vector<void*>> payloads(hs.size());
  for (size_t h = 0; h < hs.size(); ++h) {
    for (auto& v : in[h]) payloads[h].push_back(v.data());
    if (chain && h > 0) payloads[h].push_back(outs[h - 1].data());
    payloads[h].push_back(nullptr);
  }
  for (auto _ : state) {
    for (size_t h = 0; h < hs.size(); ++h) {
      std::fill(outs[h].begin(), outs[h].end(), DBL_MAX);
      hs[h](&s.parser, 0, n, outs[h].data(), nullptr, payloads[h].data(),
            static_cast<int>(payloads[h].size()));
    }
    benchmark::DoNotOptimize(outs.back().data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_bar"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<double> ShortSame(double v) { return std::vector<double>(kShortBars, v); }

void BM_PWINNERB250_LWINNER250_65536_300(benchmark::State& st) {
  RunChain(st, {Builtin_LWINNER, Builtin_PWINNER}, {{ShortSame(250), ShortSame(65536)}, {ShortSame(250)}},
           true);
}

void BM_LWINNER250_C_300(benchmark::State& st) {
  RunChain(st, {Builtin_LWINNER}, {{ShortSame(250), ShortSample().Close()}}, false);
}

// Baseline of both: the decay alone of every window LWINNER(250, .) runs, one multiply per
// cell the window's bars reach per bar, over a plain array.
void BM_Baseline_WindowDecay250_300(benchmark::State& state) {
  Security& s = ShortSample();
  const int n = kShortBars, w = 250;
  std::vector<int> cells;
  for (int i = w - 1; i < n; ++i) {
    double lo = 1e300, hi = -1e300;
    for (int j = i - w + 1; j <= i; ++j) lo = std::fmin(lo, s.raw[j].low), hi = std::fmax(hi, s.raw[j].high);
    cells.push_back(static_cast<int>((hi + 0.005) * 100) - static_cast<int>((lo + 0.005) * 100) + 1);
  }
  std::vector<double> d(4096, 1.0);
  for (auto _ : state) {
    for (int i = w - 1; i < n; ++i) {
      const int c = cells[static_cast<size_t>(i - (w - 1))];
      for (int j = i - w + 1; j <= i; ++j) {
        const double f = 1 - s.turnover[j];
        for (int k = 0; k < c; ++k) d[k] = d[k] * f;
      }
    }
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_bar"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["max_cells"] = *std::max_element(cells.begin(), cells.end());
}

}  // namespace

BENCHMARK(BM_Baseline_Memcpy);
BENCHMARK(BM_Baseline_GridDecayLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_COST50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WINNER_C)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LWINNER20_C)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PWINNER20_C)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PWINNER20_OneRunPerBar_1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PWINNER20_Grouped_1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_WindowDecay250_300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PWINNERB250_LWINNER250_65536_300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LWINNER250_C_300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SAR10_2_20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZIG3_5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PEAK3_5_1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PEAKBARS3_5_2)->Unit(benchmark::kMicrosecond);
