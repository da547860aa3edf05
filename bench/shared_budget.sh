#!/usr/bin/env bash
# One row budget for all the threads of a batch: molvex-search on a list of
# large searches under an address-space limit, on one thread and on many,
# with the exit status, the time, the peak resident memory and a checksum
# of the output of each. The outputs must be the same; before the budget
# was shared, each thread held a whole budget and the many-thread run ran
# out of memory (exit 2, the header only) where one thread succeeded.
#
#   bench/shared_budget.sh [--masses N] [--limit-mb MB] [--threads T]
#                          [--program PATH]
#
# --masses    how many masses (default 30): 100000 + 0.37 i u, i = 0 ... N-1,
#             about 3 million rows each over C H N O at 0.1 ppm
# --limit-mb  the address-space limit (ulimit -v), MiB (default 2048)
# --threads   the thread count of the second run (default 15)
# --program   the molvex-search to run (default build/cli/molvex-search)
#
# The one-thread run searches one mass after another and streams each
# search's rows; it takes about 20 s a mass. Not run by CI or the tests.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
masses=30 limit_mb=2048 threads=15 program="$root/build/cli/molvex-search"
while [ $# -gt 0 ]; do
  case "$1" in
    --masses) masses=$2; shift ;;
    --limit-mb) limit_mb=$2; shift ;;
    --threads) threads=$2; shift ;;
    --program) program=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 1 ;;
  esac
  shift
done
[ -x "$program" ] || cmake --build "$root/build" --target molvex-search >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v n="$masses" 'BEGIN { for (i = 0; i < n; ++i) printf "%.2f\n", 100000 + 0.37 * i }' \
  > "$work/masses.txt"

printf '%-8s %-5s %-10s %-12s %-10s %s\n' threads exit seconds "peak RSS" rows "output md5"
for t in 1 "$threads"; do
  status=0
  ( ulimit -v $((limit_mb * 1024))
    /usr/bin/time -f '%e %M' -o "$work/time.$t" \
      "$program" --range "C H N O" --ppm 0.1 --threads "$t" --masses "$work/masses.txt" \
      2> "$work/err.$t" | tee >(wc -l > "$work/rows.$t") | md5sum | cut -d' ' -f1 > "$work/md5.$t"
    exit "${PIPESTATUS[0]}" ) || status=$?
  read -r seconds kb < <(tail -n 1 "$work/time.$t")
  printf '%-8s %-5s %-10s %-12s %-10s %s\n' "$t" "$status" "$seconds" "$((kb / 1024)) MiB" \
    "$(cat "$work/rows.$t")" "$(cat "$work/md5.$t")"
  [ -s "$work/err.$t" ] && sed 's/^/    stderr: /' "$work/err.$t" | head -n 3
done
if cmp -s "$work/md5.1" "$work/md5.$threads"; then
  echo "same output on 1 and $threads threads"
else
  echo "the outputs differ"; exit 1
fi
