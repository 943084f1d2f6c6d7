// The benchmarks' own main: the heap is made deterministic before anything is allocated, so a
// figure does not depend on whether glibc happens to hand back fresh pages or warm ones.
//
//   LUMO_BENCH_HEAP=warm (the default): no block is mapped on its own (M_MMAP_MAX 0) and freed
//     memory is never trimmed back to the system (a huge M_TRIM_THRESHOLD): a block freed by
//     one run is warm memory for the next, as a long-running host sees it.
//   LUMO_BENCH_HEAP=cold: every block of 128 KiB or more is mapped on its own and unmapped
//     when freed (a fixed M_MMAP_THRESHOLD, which also stops glibc from raising the threshold
//     as it sees blocks freed): every large series starts on fresh pages.
//
// The library itself never changes the allocator's settings.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* ConfigureHeap() {
  const char* mode = std::getenv("LUMO_BENCH_HEAP");
  if (mode != nullptr && std::strcmp(mode, "cold") == 0) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    return "cold";
  }
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return "warm";
}

}  // namespace

int main(int argc, char** argv) {
  const char* heap = ConfigureHeap();
  benchmark::AddCustomContext("heap", heap);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
