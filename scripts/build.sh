#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize,
# build-tsan/ with --tsan; a -clang suffix with --clang). --tsan:
# ThreadSanitizer, without the desktop program (Qt's own threads are not
# instrumented); --clang: Debian's clang instead of the default compiler
# (CC and CXX are honoured otherwise, as CMake honours them).
# Quiet while all goes well: standard output gets one line saying what was
# built and, last, the build folder. When configuring or building fails,
# the failing steps (the compiler's or CMake's own lines) go to standard
# error and the exit status is that of the failed step. The whole output
# is kept in <build folder>/build.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build"; extra=(); flags=(); suffix=""
for a in "$@"; do
  case "$a" in
    --sanitize) dir="$root/build-sanitize"; extra+=(-DMOLVEX_SANITIZE=ON); flags+=("sanitizers") ;;
    --tsan) dir="$root/build-tsan"; extra+=(-DMOLVEX_TSAN=ON -DMOLVEX_GUI=OFF); flags+=("ThreadSanitizer") ;;
    --werror) extra+=(-DMOLVEX_WERROR=ON); flags+=("warnings as errors") ;;
    --clang) export CC=clang CXX=clang++; suffix="-clang"; flags+=("clang") ;;
  esac
done
dir="$dir$suffix"
mkdir -p "$dir"
log="$dir/build.log"
start=$(date +%s)

status=0
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "Configuring $dir failed (exit status $status):" >&2
  grep -v '^-- ' "$log" >&2 || true
  exit "$status"
fi

cmake --build "$dir" -j "$(nproc)" >>"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  # Ninja's progress lines ("[12/129] Building ...") say nothing here: from
  # the first failed step on, everything else is the tools' own output.
  echo "Building $dir failed (exit status $status):" >&2
  sed -n '/^FAILED: /,$p' "$log" | grep -v '^\[[0-9]*/[0-9]*\] ' >&2 ||
    tail -n 40 "$log" >&2
  echo "(the whole output: $log)" >&2
  exit "$status"
fi

steps=$(grep -o '^\[[0-9]*/[0-9]*\]' "$log" | tail -n 1 | tr -d '[]' | cut -d/ -f2 || true)
what="configured"
[ ${#flags[@]} -eq 0 ] || what+=" ($(IFS=,; echo "${flags[*]}" | sed 's/,/, /g'))"
if [ -n "$steps" ]; then
  echo "$what, built $steps steps in $(( $(date +%s) - start )) s"
else
  echo "$what, build up to date"
fi
echo "$dir"
