#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds the README's host example twice against
# the installed copy, once through find_package(LumoCore) and once through pkg-config, and runs
# both. Usage: check-install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
# The first C++ block of the README is the host example.
awk '/^```cpp$/ {on=1; next} /^```$/ {if (on) exit} on' "$src/README.md" >"$work/host.cpp"
[ -s "$work/host.cpp" ] || { echo "no host example in README.md"; exit 1; }
for f in include/LumoCore/LumoCore.h lib/cmake/LumoCore/LumoCoreConfig.cmake bin/lumo; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
ls "$prefix"/lib*/libLumoCore.so.1 >/dev/null
cmake -S "$src/tests/install" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
      -DHOST_SOURCE="$work/host.cpp" >/dev/null
cmake --build "$work/consumer" >/dev/null
out=$(LD_LIBRARY_PATH="$(dirname "$(ls "$prefix"/lib*/libLumoCore.so.1 | head -n1)")" "$work/consumer/host")
echo "$out" | grep -q '^DIF last=' || { echo "host example printed: $out"; exit 1; }
pc=$(dirname "$(ls "$prefix"/lib*/pkgconfig/lumocore.pc | head -n1)")
flags=$(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs lumocore)
g++ "$work/host.cpp" $flags -o "$work/host-pc"
out=$(LD_LIBRARY_PATH="$(dirname "$pc")" "$work/host-pc")
echo "$out" | grep -q '^MACD last=' || { echo "pkg-config host printed: $out"; exit 1; }
"$prefix/bin/lumo" version >/dev/null
echo "installed copy builds and runs the host example"
