#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build"; extra=()
for a in "$@"; do
  case "$a" in
    --sanitize) dir="$root/build-sanitize"; extra+=(-DMOLVEX_SANITIZE=ON) ;;
    --werror) extra+=(-DMOLVEX_WERROR=ON) ;;
  esac
done
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
echo "$dir"
