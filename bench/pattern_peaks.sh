#!/usr/bin/env bash
# The measured-peak checks of --pattern on a long peak list: 300,000 peaks
# (every 0.001 u from 180 u, in a shuffled order, the first the largest),
# read, checked for repeats and prepared for scoring, then one small search
# scored against them. The repeat check sorts the peaks once; it compared
# each peak with every earlier one, three times over (a minute here).
#
#   bench/pattern_peaks.sh [--peaks N] [--program PATH]
#
# Not run by CI or the tests.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
peaks=300000 program="$root/build/cli/molvex-search"
while [ $# -gt 0 ]; do
  case "$1" in
    --peaks) peaks=$2; shift ;;
    --program) program=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 1 ;;
  esac
  shift
done
[ -x "$program" ] || cmake --build "$root/build" --target molvex-search >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v n="$peaks" 'BEGIN {
  print "180.0634 100"
  for (i = 1; i < n; ++i) printf "%.3f %.3f\n", 180.0634 + 0.001 * ((i * 7919) % n) + 0.0003, 1 + (i % 97) / 10
}' > "$work/peaks.txt"
start=$(date +%s.%N)
status=0
"$program" --range "C0-12 H0-24 O0-8" --ppm 5 --pattern "$work/peaks.txt" --sort score --limit 3 \
  180.0634 > "$work/out.txt" 2> "$work/err.txt" || status=$?
end=$(date +%s.%N)
echo "$peaks peaks: exit $status, $(echo "$end - $start" | bc) s"
head -n 4 "$work/out.txt"
sed 's/^/stderr: /' "$work/err.txt" | head -n 3
