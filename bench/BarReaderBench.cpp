// lumo's bar-file reader against plain baselines in the same binary, over one generated file of
// minute bars (date,time,open,high,low,close,volume,amount, about 57 bytes a line):
//  - BM_Reader_Bars: ReadBarsCsv, the file to checked bar records;
//  - BM_ReaderBase_Bytes: the same bytes read through the same 64 KiB blocks, lines counted
//    (the floor any reader pays);
//  - BM_ReaderBase_Strtod: those bytes split at ',' with every number parsed by strtod into a
//    preallocated array of records, nothing checked;
//  - BM_ReaderMemory_Bars: the high-water mark of resident memory while ReadBarsCsv reads the
//    file and its bars are kept, against the bars' 43-byte records (peak_ratio).
// Each reports ns_per_line; run with --benchmark_filter=BM_Reader.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CsvData.h"
#include "LumoCore.h"

namespace {

using namespace lumo_bench;

// A file of n one-minute bars, 240 a day on weekdays, prices a deterministic walk.
const std::string& BarFile(size_t n) {
  static std::map<size_t, std::string> files;
  auto it = files.find(n);
  if (it != files.end()) return it->second;
  const std::string path = "/tmp/lumo_bench_bars_" + std::to_string(getpid()) + "_" + std::to_string(n) + ".csv";
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("date,time,open,high,low,close,volume,amount\n", f);
  unsigned seed = 7;
  double price = 10.0;
  int y = 1990, m = 1, d = 1, weekday = 1;  // 1990-01-01 was a Monday
  size_t written = 0;
  while (written < n) {
    if (weekday < 6) {
      for (int k = 0; k < 240 && written < n; ++k, ++written) {
        const int minutes = k < 120 ? 9 * 60 + 31 + k : 13 * 60 + 1 + (k - 120);
        seed = seed * 1103515245u + 12345u;
        const double open = price;
        price += ((seed >> 16) % 11 - 5) * 0.01;
        if (price < 1) price = 1;
        const double high = (open > price ? open : price) + 0.01, low = (open < price ? open : price) - 0.01;
        const unsigned volume = 1000 + (seed >> 8) % 999000;
        std::fprintf(f, "%04d%02d%02d,%02d%02d,%.2f,%.2f,%.2f,%.2f,%u,%.2f\n", y, m, d, minutes / 60, minutes % 60,
                     open, high, low, price, volume, volume * price);
      }
    }
    weekday = weekday % 7 + 1;
    if (++d > 28) {  // 28-day months: only the order matters
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  std::fclose(f);
  return files[n] = path;
}

void PerLine(benchmark::State& state, size_t lines) {
  // Inverted rate: seconds per (1e-9 x lines), i.e. nanoseconds per line.
  state.counters["ns_per_line"] = benchmark::Counter(static_cast<double>(lines) * 1e-9,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_Reader_Bars(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::string& path = BarFile(n);
  for (auto _ : state) {
    std::vector<KLINE_ITEM> bars;
    std::string error;
    if (!lumo_host::ReadBarsCsv(path, bars, error) || bars.size() != n) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(bars.data());
  }
  PerLine(state, n);
}

void BM_ReaderBase_Bytes(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::string& path = BarFile(n);
  std::vector<char> buf(64 * 1024);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    size_t lines = 0;
    for (ssize_t got; (got = read(fd, buf.data(), buf.size())) > 0;) {
      for (const char* p = buf.data(); (p = static_cast<const char*>(std::memchr(p, '\n', buf.data() + got - p)));
           ++p) {
        ++lines;
      }
    }
    close(fd);
    benchmark::DoNotOptimize(lines);
  }
  PerLine(state, n);
}

void BM_ReaderBase_Strtod(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::string& path = BarFile(n);
  std::vector<char> buf(64 * 1024 + 1);
  std::vector<KLINE_ITEM> bars(n + 1);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    size_t have = 0, line = 0;
    for (ssize_t got; (got = read(fd, buf.data() + have, buf.size() - 1 - have)) > 0;) {
      have += static_cast<size_t>(got);
      buf[have] = '\0';
      char* p = buf.data();
      for (char* nl; (nl = static_cast<char*>(std::memchr(p, '\n', buf.data() + have - p))); p = nl + 1) {
        *nl = '\0';
        if (line++ > 0 && line - 2 < n) {  // after the header
          KLINE_ITEM& b = bars[line - 2];
          char* f = p;
          double v[8];
          for (double& x : v) {
            x = std::strtod(f, &f);
            if (*f == ',') ++f;
          }
          b.open = static_cast<float>(v[2]);
          b.high = static_cast<float>(v[3]);
          b.low = static_cast<float>(v[4]);
          b.close = static_cast<float>(v[5]);
          b.volume = v[6];
          b.amount = v[7];
        }
      }
      have = static_cast<size_t>(buf.data() + have - p);
      std::memmove(buf.data(), p, have);
    }
    close(fd);
    benchmark::DoNotOptimize(bars.data());
  }
  PerLine(state, n);
}

void BM_ReaderMemory_Bars(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::string& path = BarFile(n);
  double peakBytes = 0.0;
  for (auto _ : state) {
    ResetPeakResident();
    const long before = StatusKiB("VmRSS:");
    std::vector<KLINE_ITEM> bars;
    std::string error;
    if (!lumo_host::ReadBarsCsv(path, bars, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(bars.data());
    const long peak = StatusKiB("VmHWM:");  // read while the bars are kept
    peakBytes = std::max(peakBytes, static_cast<double>(peak - before) * 1024.0);
  }
  const double kept = static_cast<double>(n) * sizeof(KLINE_ITEM);
  state.counters["peak_MB"] = peakBytes / 1e6;
  state.counters["kept_MB"] = kept / 1e6;
  state.counters["peak_ratio"] = peakBytes / kept;
  state.counters["bytes_per_bar"] = peakBytes / static_cast<double>(n);
}

}  // namespace

BENCHMARK(BM_ReaderBase_Bytes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderBase_Strtod)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reader_Bars)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderMemory_Bars)->Arg(1000000)->Arg(3400000)->Iterations(3)->Unit(benchmark::kMillisecond);
