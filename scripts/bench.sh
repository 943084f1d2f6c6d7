#!/usr/bin/env bash
# Builds the benchmarks in Release and prints each engine figure against its plain baseline,
# measured in the same run: the minimum of LUMO_BENCH_REPS repetitions (default 5) of every
# benchmark on the warm heap, the median on the cold one (at most 3 for the memory and compile
# figures). LUMO_BENCH_DIR picks the build folder (default build-bench), LUMO_JOBS the compile
# jobs (default: every core). Benchmarks that share the machine with other work give noisy
# times; the ratios within one run hold better.
#
# The benchmark binary fixes the allocator's behaviour in its own main (LUMO_BENCH_HEAP, see
# bench/BenchMain.cpp): "warm" figures reuse freed memory as a long-running host does, "cold"
# figures map every large series on fresh pages. The re-run and whole-life figures are printed
# for both; the screen, the chip read-outs, the re-run memory and the bar reader's speed run
# warm, the peak memories cold (memory handed back shows in it). The compile figures come from
# lumo_compile_bench, which counts the heap itself. Every memory figure is a process of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${LUMO_BENCH_DIR:-$root/build-bench}
reps=${LUMO_BENCH_REPS:-5}
few=$((reps < 3 ? reps : 3))  # figures that are counters of long runs (memory, compile) need fewer
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMO_BUILD_TESTS=OFF -DLUMO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${LUMO_JOBS:-$(nproc)}" --target lumo_bench lumo_compile_bench \
  -- --no-print-directory >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bench() {  # heap, filter, output name, extra arguments
  local heap=$1 filter=$2 name=$3
  shift 3
  LUMO_BENCH_HEAP=$heap "${binary:-$build/bench/lumo_bench}" --benchmark_filter="$filter" \
    --benchmark_repetitions="$reps" --benchmark_format=json --benchmark_out="$out/$name.json" \
    --benchmark_out_format=json "$@" >/dev/null
}
bench warm '^BM_(Base|Engine|Screen)_' warm --benchmark_min_time=0.2
bench cold '^BM_(Base|Engine)_' cold --benchmark_min_time=0.2
# Peak memory in a process of its own: memory freed by earlier benchmarks would hide it.
bench cold '^BM_Memory_' memory
bench warm '^BM_Store(RowsPlainSqliteRead|FormulaListBuild)/' store
bench cold '^BM_Store(RowsPlainSqliteRead|FormulaListBuild)/' storecold
reps=$few bench warm '^BM_RerunMemory_' rerunmemory
bench warm '^BM_(Baseline_WindowDecay250_300|PWINNERB250_LWINNER250_65536_300|LWINNER250_C_300)$' chips \
  --benchmark_min_time=0.2
bench warm '^BM_Reader(_|Base_)' reader
reps=$few bench cold '^BM_ReaderMemory_' readermemory
reps=$few binary=$build/bench/lumo_compile_bench bench warm '^BM_Compile_' compile
python3 - "$out" <<'PYEOF'
import json, sys

def load(path, median=False):
    try:
        runs = [b for b in json.load(open(path))["benchmarks"] if b.get("run_type") == "iteration"]
    except (OSError, ValueError):  # a filter that matched nothing writes no file
        print(f"  (no figures in {path.rsplit('/', 1)[-1]})")
        runs = []
    best, counters, times = {}, {}, {}
    for b in runs:
        name = b["run_name"]
        times.setdefault(name, []).append(b["real_time"])
        if name not in best or b["real_time"] < best[name]:
            best[name] = b["real_time"]
            counters[name] = b
    if median:  # fresh pages cost what the system makes them cost: the typical run, not the luckiest
        best = {name: sorted(t)[len(t) // 2] for name, t in times.items()}
    return runs, best, counters

def path(name):
    return f"{sys.argv[1]}/{name}.json"

_, warm, warmc = load(path("warm"))
_, cold, _ = load(path("cold"), median=True)
memruns, _, _ = load(path("memory"))
_, store, _ = load(path("store"))
_, storecold, _ = load(path("storecold"), median=True)

def ratio(best, engine, base):
    e, b = best.get(engine), best.get(base)
    return None if e is None or b is None else e / b

def row(label, engine, base, target):
    w, c = ratio(warm, engine, base), ratio(cold, engine, base)
    if w is None:
        print(f"  {label:<46} (not measured)")
        return
    ok = "met" if w <= target else "NOT met"
    coldtext = f"cold {c:5.2f}x" if c is not None else ""
    print(f"  {label:<46} warm {w:5.2f}x  {coldtext:<12} target <= {target:<4} (warm) {ok}")

print("Engine figure against its plain baseline, same run (warm heap: minimum of the repetitions; cold heap: median)")
for n in (5000, 10000, 1000000):
    row(f"create over {n} bars / copy of the bars", f"BM_Engine_Create/{n}", f"BM_Base_CopyBars/{n}", 2)
for n in (5000, 1000000):
    row(f"re-run MA(C,20), {n} bars / plain loop", f"BM_Engine_RerunMa20/{n}", f"BM_Base_Ma20/{n}", 1.5)
for n in (5000, 1000000):
    row(f"re-run MACD, {n} bars / interleaved loop", f"BM_Engine_RerunMacd/{n}", f"BM_Base_Macd/{n}", 2.5)
for n in (5000, 1000000):
    # Its series are allocated once, so only the warm figure compares like with like.
    w = ratio(warm, f"BM_Base_MacdStatementOrder/{n}", f"BM_Base_Macd/{n}")
    if w is not None:
        print(f"  {f'MACD kernels in statement order, {n} bars':<46} warm {w:5.2f}x  {'':<12} (the floor of the line above)")
for n, target in ((5000, 2.5), (1000000, 2.2)):
    row(f"whole life MA(C,20), {n} bars / copy+loop", f"BM_Engine_LifeMa20/{n}", f"BM_Base_LifeMa20/{n}", target)
for shape, label in ((0, "300,000-formula list / plain SQLite read"), (1, "  the same, heavier store (3 params, 1 KB src)")):
    l = ratio(store, f"BM_StoreFormulaListBuild/{shape}", f"BM_StoreRowsPlainSqliteRead/{shape}")
    lc = ratio(storecold, f"BM_StoreFormulaListBuild/{shape}", f"BM_StoreRowsPlainSqliteRead/{shape}")
    if l is not None:
        coldtext = f"cold {lc:5.2f}x" if lc is not None else ""
        print(f"  {label:<46} warm {l:5.2f}x  {coldtext:<12} target <= 2.5  "
              f"(warm) {'met' if l <= 2.5 else 'NOT met'}")
mem = [b for b in memruns if b["run_name"].startswith("BM_Memory_Macd/")]
if mem:
    m = max(mem, key=lambda b: b["peak_ratio"])  # memory: the worst repetition
    ok = "met" if m["peak_ratio"] <= 1.5 else "NOT met"
    print(f"  {'peak memory MACD 1,000,000 bars / kept':<46} cold {m['peak_ratio']:5.2f}x  {'':<12} "
          f"target <= 1.5  {ok}   ({m['peak_MB']:.0f} MB peak, {m['kept_MB']:.0f} MB lines and bars)")
one = warm.get("BM_Screen_Macd/1/real_time")
if one is not None:
    print("Screen (MACD, 1,000 securities x 5,000 bars, warm heap): speed-up against 1 thread, CPU time per security")
    cpu1 = warmc["BM_Screen_Macd/1/real_time"]["cpu_us_per_security"]
    for threads, target in ((2, None), (4, None), (8, 6), (14, 10)):
        name = f"BM_Screen_Macd/{threads}/real_time"
        if name not in warm:
            continue
        s = one / warm[name]
        cpu = warmc[name]["cpu_us_per_security"]
        goal = f"target >= {target:<4} {'met' if s >= target else 'NOT met'}" if target else ""
        print(f"  {threads:2d} threads: {s:5.2f}x   {goal:<20}  cpu {cpu:6.1f} us/security ({cpu / cpu1:4.2f}x of 1 thread)")

def runs_of(runs, prefix):
    """The repetitions of each argument of a benchmark, by its first argument."""
    by = {}
    for b in runs:
        name = b["run_name"]
        if name.startswith(prefix + "/"):
            by.setdefault(int(name[len(prefix) + 1:].split("/")[0]), []).append(b)
    return by

def median(values):
    v = sorted(values)
    return v[len(v) // 2]

# Memory over re-runs: the worst repetition of each growth, the median destruction time.
rerun, _, _ = load(path("rerunmemory"))
print("Re-runs on one 5,000-bar engine (warm heap): memory after the runs against the engine after its first run of each formula")
for prefix, label in (("BM_RerunMemory_One", "MA(C,20)"), ("BM_RerunMemory_Three", "MA, MACD, KD in turn")):
    for runs, reps in sorted(runs_of(rerun, prefix).items()):
        rss = max(b["rss_MB"] for b in reps)
        rssg = max(b["rss_growth_kB"] for b in reps)
        engine = max(b["engine_growth_kB"] for b in reps)
        heap = max(b["heap_growth_kB"] for b in reps)
        ok = "met" if rssg <= 1024 and engine <= 1024 else "NOT met"
        print(f"  {label:<21} {runs:>7,} runs: resident {rss:6.1f} MB, growth resident {rssg:7.0f} kB, heap {heap:7.0f} kB, "
              f"engine {engine:6.1f} kB (target <= 1024 kB {ok}); destruction {median(b['destroy_ms'] for b in reps):6.3f} ms "
              f"= {median(b['destroy_ratio'] for b in reps):5.2f}x one run's")

_, chips, chipc = load(path("chips"))
base = chips.get("BM_Baseline_WindowDecay250_300")
if base is not None:
    print("Chip read-outs over 300 bars, window 250 (warm heap), per bar and against the decay loop of the same windows")
    for name, label in (("BM_PWINNERB250_LWINNER250_65536_300", "PWINNERB(250,LWINNER(250,65536))"),
                        ("BM_LWINNER250_C_300", "LWINNER(250,C)")):
        if name in chips:
            # ns_per_bar is an inverted rate: seconds a bar
            print(f"  {label:<34} {chipc[name]['ns_per_bar'] * 1e6:7.2f} us/bar  {chips[name] / base:5.2f}x "
                  f"({chips[name]:.2f} ms a run; baseline {chipc['BM_Baseline_WindowDecay250_300']['ns_per_bar'] * 1e6:.2f} us/bar)")

readerruns, reader, readerc = load(path("reader"))
readermem, _, _ = load(path("readermemory"))
print("Bar reader (warm heap): ns per line against the same bytes counted and parsed by strtod, same run")
for n in (100000, 1000000):
    r, b, t = (f"BM_Reader_Bars/{n}", f"BM_ReaderBase_Bytes/{n}", f"BM_ReaderBase_Strtod/{n}")
    if r in reader and b in reader and t in reader:
        print(f"  {n:>9,} lines: {readerc[r]['ns_per_line']:6.1f} ns/line = {reader[r] / reader[b]:5.2f}x the byte count, "
              f"{reader[r] / reader[t]:5.2f}x strtod ({readerc[t]['ns_per_line']:.1f} ns/line)")
for n, reps in sorted(runs_of(readermem, "BM_ReaderMemory_Bars").items()):
    m = max(reps, key=lambda b: b["peak_ratio"])
    print(f"  peak memory, {n:>9,} bars kept (cold heap): {m['peak_ratio']:5.2f}x the 43-byte bars, "
          f"{m['bytes_per_bar']:5.1f} bytes a bar ({m['peak_MB']:.0f} MB)  target <= 2  {'met' if m['peak_ratio'] <= 2 else 'NOT met'}")

compileruns, _, _ = load(path("compile"))
print("Compile (lumo_compile_bench): peak heap per source byte, ns per byte, time against a plain pass over the bytes")
for prefix, label in (("BM_Compile_Chain", "X:C+C+...+C;"), ("BM_Compile_Mixed", "indicator statements")):
    by = runs_of(compileruns, prefix)
    nsb = {}
    for kib, reps in sorted(by.items()):
        best = min(reps, key=lambda b: b["ns_per_byte"])
        peak = max(b["peak_per_byte"] for b in reps)
        nsb[kib] = best["ns_per_byte"]
        print(f"  {label:<21} {kib // 1024 if kib >= 1024 else kib:>4} {'MiB' if kib >= 1024 else 'KiB'}: "
              f"peak {peak:6.1f} bytes/byte (target <= 100 {'met' if peak <= 100 else 'NOT met'}), "
              f"{best['ns_per_byte']:6.1f} ns/byte, {best['x_plain_pass']:6.1f}x the plain pass")
    if 64 in nsb and 4096 in nsb:
        print(f"  {label:<21} linearity: ns/byte at 4 MiB = {nsb[4096] / nsb[64]:4.2f}x that at 64 KiB (linear: about 1)")
PYEOF
