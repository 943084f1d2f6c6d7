#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# LUMO_BUILD_DIR picks the build folder (default build); LUMO_SANITIZE=ON builds with ASan+UBSan,
# LUMO_TSAN=ON with ThreadSanitizer; LUMO_TEST_REGEX runs only the tests whose names match it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${LUMO_BUILD_DIR:-$root/build}
jobs=$(nproc)
cmake -S "$root" -B "$build" -DLUMO_SANITIZE="${LUMO_SANITIZE:-OFF}" -DLUMO_TSAN="${LUMO_TSAN:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs" -- --no-print-directory >/dev/null
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 300 ${LUMO_TEST_REGEX:+-R "$LUMO_TEST_REGEX"} | tail -n 25
exit "${PIPESTATUS[0]}"
