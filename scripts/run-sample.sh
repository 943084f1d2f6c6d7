#!/usr/bin/env bash
# Installs what is missing, builds the library and the stand-in host, and runs MACD over the
# bundled sample (five years of daily bars of 600000 and its index), printing the last rows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${LUMO_BUILD_DIR:-$root/build-release}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target lumo -- --no-print-directory >/dev/null
samples="$root/samples"
"$build/host/lumo" run --bars "$samples/bars.csv" --index "$samples/index.csv" \
  --capital "$samples/capital.csv" --code 600000 --market 1 --period day \
  --formula-file "$samples/formulas/MACD.txt" --last "${LUMO_SAMPLE_ROWS:-10}"
