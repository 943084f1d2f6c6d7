#!/usr/bin/env bash
# Builds the benchmarks in Release and prints each engine figure against its plain baseline,
# measured in the same run: the minimum of LUMO_BENCH_REPS repetitions (default 5) of every
# benchmark on the warm heap, the median on the cold one. LUMO_BENCH_DIR picks the build folder (default build-bench), LUMO_JOBS the compile
# jobs (default: every core). Benchmarks that share the machine with other work give noisy
# times; the ratios within one run hold better.
#
# The benchmark binary fixes the allocator's behaviour in its own main (LUMO_BENCH_HEAP, see
# bench/BenchMain.cpp): "warm" figures reuse freed memory as a long-running host does, "cold"
# figures map every large series on fresh pages. The re-run and whole-life figures are printed
# for both; the screen runs warm, the peak memory cold (memory handed back shows in it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${LUMO_BENCH_DIR:-$root/build-bench}
reps=${LUMO_BENCH_REPS:-5}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMO_BUILD_TESTS=OFF -DLUMO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${LUMO_JOBS:-$(nproc)}" --target lumo_bench -- --no-print-directory >/dev/null
warm=$(mktemp)
cold=$(mktemp)
memjson=$(mktemp)
storejson=$(mktemp)
storecold=$(mktemp)
trap 'rm -f "$warm" "$cold" "$memjson" "$storejson" "$storecold"' EXIT
bench() {  # heap, filter, output, extra arguments
  local heap=$1 filter=$2 out=$3
  shift 3
  LUMO_BENCH_HEAP=$heap "$build/bench/lumo_bench" --benchmark_filter="$filter" \
    --benchmark_repetitions="$reps" --benchmark_format=json --benchmark_out="$out" \
    --benchmark_out_format=json "$@" >/dev/null
}
bench warm '^BM_(Base|Engine|Screen)_' "$warm" --benchmark_min_time=0.2
bench cold '^BM_(Base|Engine)_' "$cold" --benchmark_min_time=0.2
# Peak memory in a process of its own: memory freed by earlier benchmarks would hide it.
bench cold '^BM_Memory_' "$memjson"
bench warm '^BM_Store(RowsPlainSqliteRead|FormulaListBuild)$' "$storejson"
bench cold '^BM_Store(RowsPlainSqliteRead|FormulaListBuild)$' "$storecold"
python3 - "$warm" "$cold" "$memjson" "$storejson" "$storecold" <<'PYEOF'
import json, sys

def load(path, median=False):
    runs = [b for b in json.load(open(path))["benchmarks"] if b.get("run_type") == "iteration"]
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

_, warm, warmc = load(sys.argv[1])
_, cold, _ = load(sys.argv[2], median=True)
memruns, _, _ = load(sys.argv[3])
_, store, _ = load(sys.argv[4])
_, storecold, _ = load(sys.argv[5], median=True)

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
l = ratio(store, "BM_StoreFormulaListBuild", "BM_StoreRowsPlainSqliteRead")
lc = ratio(storecold, "BM_StoreFormulaListBuild", "BM_StoreRowsPlainSqliteRead")
if l is not None:
    coldtext = f"cold {lc:5.2f}x" if lc is not None else ""
    print(f"  {'300,000-formula list / plain SQLite read':<46} warm {l:5.2f}x  {coldtext:<12} target <= 2.5  "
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
PYEOF
