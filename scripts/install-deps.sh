#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing. Quiet when all are there.
set -euo pipefail
pkgs=(g++ cmake make flex bison libfl-dev libsqlite3-dev libssl-dev googletest libgtest-dev
      libbenchmark-dev pkg-config)
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
