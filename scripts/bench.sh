#!/usr/bin/env bash
# Builds the benchmarks in Release and prints each engine figure against its plain baseline,
# measured in the same run: the minimum of LUMO_BENCH_REPS repetitions (default 5) of every
# benchmark. LUMO_BENCH_DIR picks the build folder (default build-bench), LUMO_JOBS the compile
# jobs (default: every core). Benchmarks that share the machine with other work give noisy
# times; the ratios within one run hold better.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${LUMO_BENCH_DIR:-$root/build-bench}
reps=${LUMO_BENCH_REPS:-5}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMO_BUILD_TESTS=OFF -DLUMO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${LUMO_JOBS:-$(nproc)}" --target lumo_bench -- --no-print-directory >/dev/null
json=$(mktemp)
memjson=$(mktemp)
trap 'rm -f "$json" "$memjson"' EXIT
"$build/bench/lumo_bench" --benchmark_filter='^BM_(Base|Engine|Screen)_' \
  --benchmark_repetitions="$reps" --benchmark_min_time=0.2 \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null
# Peak memory in a process of its own: memory freed by earlier benchmarks would hide it.
"$build/bench/lumo_bench" --benchmark_filter='^BM_Memory_' --benchmark_repetitions="$reps" \
  --benchmark_format=json --benchmark_out="$memjson" --benchmark_out_format=json >/dev/null
python3 - "$json" "$memjson" <<'EOF'
import json, sys

runs = [b for f in sys.argv[1:] for b in json.load(open(f))["benchmarks"] if b.get("run_type") == "iteration"]
best, counters = {}, {}
mem = [b for b in runs if b["run_name"].startswith("BM_Memory_Macd/")]
for b in runs:
    name = b["run_name"]
    t = b["real_time"]
    if name not in best or t < best[name]:
        best[name] = t
        counters[name] = b

def t(name):
    return best.get(name)

def row(label, engine, base, target, higher=False):
    e, b = t(engine), t(base)
    if e is None or b is None:
        print(f"{label:<44} (not measured)")
        return
    r = b / e if higher else e / b
    ok = r >= target if higher else r <= target
    sign = ">=" if higher else "<="
    print(f"{label:<44} {r:6.2f}x   target {sign} {target:<4} {'met' if ok else 'NOT met'}")

print("Engine figure against its plain baseline (minimum of the repetitions, same run)")
for n in (5000, 10000, 1000000):
    row(f"create over {n} bars / copy of the bars", f"BM_Engine_Create/{n}", f"BM_Base_CopyBars/{n}", 2)
for n in (5000, 1000000):
    row(f"re-run MA(C,20), {n} bars / plain loop", f"BM_Engine_RerunMa20/{n}", f"BM_Base_Ma20/{n}", 1.5)
for n in (5000, 1000000):
    row(f"re-run MACD, {n} bars / plain loop", f"BM_Engine_RerunMacd/{n}", f"BM_Base_Macd/{n}", 2)
for n in (5000, 1000000):
    row(f"whole life MA(C,20), {n} bars / loop+copy", f"BM_Engine_LifeMa20/{n}", f"BM_Base_LifeMa20/{n}", 3)
if mem:
    m = max(mem, key=lambda b: b["peak_ratio"])  # memory: the worst repetition
    ok = "met" if m["peak_ratio"] <= 1.5 else "NOT met"
    print(f"{'peak memory MACD 1,000,000 bars / kept':<44} {m['peak_ratio']:6.2f}x   target <= 1.5  {ok}"
          f"   ({m['peak_MB']:.0f} MB peak, {m['kept_MB']:.0f} MB lines and bars)")
one = t("BM_Screen_Macd/1/real_time")
if one is not None:
    print("Screen (MACD, 1,000 securities x 5,000 bars): speed-up against 1 thread, CPU time per security")
    cpu1 = counters["BM_Screen_Macd/1/real_time"]["cpu_us_per_security"]
    for threads, target in ((2, None), (4, None), (8, 6), (14, 10)):
        name = f"BM_Screen_Macd/{threads}/real_time"
        if name not in best:
            continue
        s = one / best[name]
        cpu = counters[name]["cpu_us_per_security"]
        goal = f"target >= {target:<4} {'met' if s >= target else 'NOT met'}" if target else ""
        print(f"  {threads:2d} threads: {s:5.2f}x   {goal:<20}  cpu {cpu:6.1f} us/security ({cpu / cpu1:4.2f}x of 1 thread)")
EOF
