// What a compile costs per source byte: peak heap bytes above the heap before the compile,
// divided by the source's length, and time per byte against a plain pass over the same bytes
// (a byte-class count, the least any scanner does), measured in the same benchmark.
//
// A binary of its own (lumo_compile_bench): it counts the heap by wrapping malloc and its
// kin, which would only slow the other benchmarks down.
//
//   build/bench/lumo_compile_bench
//
// Counters: peak_per_byte (peak heap bytes / source bytes), ns_per_byte (compile), and
// x_plain_pass (compile time / plain pass time over the same source).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchSupport.h"
#include "Lexer.h"
#include "Parser.h"
#include "VQHelper.h"

// ---- a counting heap: every block is counted with its usable size and header ----

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long long> g_heapBytes{0};
std::atomic<long long> g_heapPeak{0};

size_t BlockBytes(void* p) { return p != nullptr ? malloc_usable_size(p) + sizeof(size_t) : 0; }

void CountIn(void* p) {
    if (p == nullptr) return;
    const long long now = g_heapBytes.fetch_add(static_cast<long long>(BlockBytes(p)), std::memory_order_relaxed) +
                          static_cast<long long>(BlockBytes(p));
    long long peak = g_heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void CountOut(void* p) {
    if (p != nullptr) g_heapBytes.fetch_sub(static_cast<long long>(BlockBytes(p)), std::memory_order_relaxed);
}

}  // namespace

extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    CountIn(p);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    CountIn(p);
    return p;
}
void* realloc(void* old, size_t n) {
    const size_t before = BlockBytes(old);
    void* p = __libc_realloc(old, n);
    if (p != nullptr || n == 0) {
        g_heapBytes.fetch_sub(static_cast<long long>(before), std::memory_order_relaxed);
        CountIn(p);
    }
    return p;
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    CountIn(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = memalign(alignment, n);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) {
    CountOut(p);
    __libc_free(p);
}
}

namespace {

// ---- sources ----

constexpr size_t kKiB = 1024;

// X:C+C+...+C; of about `bytes` bytes.
std::string ChainSource(size_t bytes) {
    std::string s = "X:C";
    while (s.size() + 3 < bytes) s += "+C";
    return s + ";";
}

// Statements as indicator formulas are written: calls, names, numbers, several lines.
std::string MixedSource(size_t bytes) {
    std::string s;
    char line[160];
    for (int i = 0; s.size() + 200 < bytes; ++i) {
        std::snprintf(line, sizeof line, "M%d:=MA(CLOSE,%d)+EMA(HIGH,12)*2-REF(LOW,1)/(VOL+1);\n", i, 5 + i % 50);
        s += line;
    }
    return s + "X:M0+CROSS(C,MA(C,5)),COLORRED,LINETHICK2;\n";
}

double NowNs() { return lumo_bench::MonotonicSeconds() * 1e9; }

// The baseline: one pass over the bytes that classes every byte, as a scanner must at least.
long long PlainPass(const std::string& s) {
    long long letters = 0, others = 0;
    for (unsigned char c : s) {
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
            ++letters;
        else
            ++others;
    }
    return letters * 3 + others;
}

double PlainPassNs(const std::string& s) {
    double best = 1e300;
    for (int r = 0; r < 20; ++r) {
        const double t0 = NowNs();
        benchmark::DoNotOptimize(PlainPass(s));
        const double t = NowNs() - t0;
        if (t < best) best = t;
    }
    return best;
}

// One engine's compile objects, linked as an engine links them.
struct Compiler {
    VQHELPER::CVQHelper helper;
    CMyLexer lexer;
    CMyParser parser;
    Compiler() {
        helper.SetBarCount(0);
        parser.m_pHelper = &helper;
        lexer.m_pHelper = &helper;
        lexer.SetParser(&parser);
        parser.SetLexer(&lexer);
    }
};

void Compile(benchmark::State& state, const std::string& source) {
    const double plainNs = PlainPassNs(source);
    double compileNs = 0;
    long long peakAbove = 0;
    for (auto _ : state) {
        auto* c = new Compiler();
        c->lexer.SetInputString(source.c_str());
        const long long before = g_heapBytes.load();
        g_heapPeak.store(before);
        const double t0 = NowNs();
        const bool ok = c->parser.Parse();
        compileNs += NowNs() - t0;
        peakAbove = std::max(peakAbove, g_heapPeak.load() - before);
        if (!ok) state.SkipWithError("the source did not compile");
        state.PauseTiming();
        delete c;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    const double bytes = static_cast<double>(source.size());
    state.counters["peak_per_byte"] = static_cast<double>(peakAbove) / bytes;
    state.counters["ns_per_byte"] = compileNs / n / bytes;
    state.counters["x_plain_pass"] = compileNs / n / plainNs;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

void BM_Compile_Chain(benchmark::State& state) {
    Compile(state, ChainSource(static_cast<size_t>(state.range(0)) * kKiB));
}

void BM_Compile_Mixed(benchmark::State& state) {
    Compile(state, MixedSource(static_cast<size_t>(state.range(0)) * kKiB));
}

void BM_Compile_PlainPass(benchmark::State& state) {
    const std::string source = ChainSource(static_cast<size_t>(state.range(0)) * kKiB);
    for (auto _ : state) benchmark::DoNotOptimize(PlainPass(source));
    state.counters["ns_per_byte"] =
        benchmark::Counter(static_cast<double>(source.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

BENCHMARK(BM_Compile_PlainPass)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Compile_Chain)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Compile_Mixed)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
