#!/usr/bin/env bash
# Installs what is missing, builds the library and the stand-in host, and runs the host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${LUMO_BUILD_DIR:-$root/build-release}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target lumo -- --no-print-directory >/dev/null
"$build/host/lumo" version
