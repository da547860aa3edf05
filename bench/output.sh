#!/usr/bin/env bash
# molvex-search as a whole process, writing its rows, against the time of
# merely piping its own output file through `wc -l`; with its resident
# memory, and beside the peers' in-process times of bench/compare.sh's last
# run where there is one. Prints one table.
#
#   bench/output.sh [--runs N] [--only WORKLOAD] [--program PATH]
#
# --runs     timed runs of each command, interleaved (default 5); medians
# --only     one workload: m8000 pfas800 eight1500 batch1000
# --program  the molvex-search to measure (default build/cli/molvex-search,
#            built if missing)
#
# Workloads: m8000 is C H N O P S at m/z 8000, 2 ppm (C 0-666 H 0-1335 N 0-190
# O 0-250 P 0-4 S 0-4, --show-all, --max-dbe 10000; 4,267,036 rows); the
# others are bench/compare.sh's, element rows and masses as compare_search
# writes them, every composition in the window (--show-all --max-dbe 1e9).
# Its files (element tables, mass lists, outputs of several hundred MB) are in
# bench/peers/out/output/. Not run by CI or the tests.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
work="$root/bench/peers/out/output"
peer_results="$root/bench/peers/out/results.txt"
runs=5 only="" program=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift ;;
    --only) only=$2; shift ;;
    --program) program=$2; shift ;;
    *) echo "usage: $0 [--runs N] [--only WORKLOAD] [--program PATH]" >&2; exit 2 ;;
  esac
  shift
done

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target compare_search >&2
mkdir -p "$work"
given=$program
if [ -z "$program" ]; then
  cmake --build "$build" --target molvex-search >&2
  program="$build/cli/molvex-search"
fi
# A copy, so that a rebuild in the shared tree cannot swap it mid-run.
cp "$program" "$work/molvex-search"
program=$given
ours="$work/molvex-search"
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
git -C "$root" diff --quiet HEAD -- cli core files 2>/dev/null || commit="$commit with uncommitted changes"

# --- workloads ---------------------------------------------------------------
# compare_search's workloads as element tables and mass lists.
"$build/bench/compare_search" --workloads "$work/workloads.txt"
awk -v dir="$work" '
  $1 == "workload" { w = $2; ppm[w] = $3; printf "" > (dir "/" w ".elements.csv"); printf "" > (dir "/" w ".masses.txt") }
  $1 == "element" { print $2 "," $4 "," $3 "," $5 "," $6 >> (dir "/" w ".elements.csv") }
  $1 == "mass" { print $2 >> (dir "/" w ".masses.txt") }
  END { for (w in ppm) print w, ppm[w] > (dir "/ppm.txt") }' "$work/workloads.txt"
set_arguments() { # workload: molvex-search's arguments for it, in the array args
  case "$1" in
    m8000) args=(--range "C0-666 H0-1335 N0-190 O0-250 P0-4 S0-4" --ppm 2 --show-all --max-dbe 10000 8000) ;;
    *) args=(--elements "$work/$1.elements.csv" --ppm "$(awk -v w="$1" '$1 == w { print $2 }' "$work/ppm.txt")"
             --show-all --max-dbe 1e9 --masses "$work/$1.masses.txt") ;;
  esac
}
workloads="m8000 pfas800 eight1500 batch1000"
if [ -n "$only" ]; then
  echo "$workloads" | tr ' ' '\n' | grep -qx -- "$only" || { echo "no workload $only; there are: $workloads" >&2; exit 2; }
  workloads=$only
fi

# --- runs --------------------------------------------------------------------
now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
search() { "$ours" --threads "$1" "${args[@]}"; } # threads: one run, to standard output
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f\n", (b - a) / 1e6 }'; }

table="$work/table.txt"
: >"$table"
cores=$(nproc)
for w in $workloads; do
  set_arguments "$w"
  csv="$work/$w.csv"
  echo "$w:" >&2
  for threads in "$cores" 1; do
    : >"$work/t-file"; : >"$work/t-pipe"; : >"$work/t-ref"
    search "$threads" >"$csv" # warm-up, and the file piped through wc -l
    for ((r = 0; r < runs; r++)); do
      a=$(now); search "$threads" >"$csv"; b=$(now); ms "$a" "$b" >>"$work/t-file"
      a=$(now); search "$threads" | wc -l >/dev/null; b=$(now); ms "$a" "$b" >>"$work/t-pipe"
      a=$(now); cat "$csv" | wc -l >/dev/null; b=$(now); ms "$a" "$b" >>"$work/t-ref"
    done
    file_ms=$(median <"$work/t-file") pipe_ms=$(median <"$work/t-pipe") ref_ms=$(median <"$work/t-ref")
    # Resident memory, once each: writing a file, writing a pipe.
    /usr/bin/time -f %M -o "$work/rss-file" "$ours" --threads "$threads" "${args[@]}" >"$csv"
    /usr/bin/time -f %M -o "$work/rss-pipe" "$ours" --threads "$threads" "${args[@]}" | wc -l >/dev/null
    file_kb=$(tail -n 1 "$work/rss-file") pipe_kb=$(tail -n 1 "$work/rss-pipe")
    rows=$(($(wc -l <"$csv") - 1))
    mb=$(awk -v b="$(stat -c %s "$csv")" 'BEGIN { printf "%.1f", b / 1e6 }')
    echo "$w $threads $rows $mb $file_ms $pipe_ms $ref_ms $file_kb $pipe_kb" >>"$table"
  done
done

# --- table -------------------------------------------------------------------
echo
echo "Molvex output: $(date -u +%Y-%m-%d), commit $commit${program:+ (program $program)}, $cores cores, median of $runs runs (ms), resident memory (MB)"
peer_note=""
[ -f "$peer_results" ] && peer_note="$peer_results"
awk -v peers="$peer_note" -v cores="$cores" '
  BEGIN {
    if (peers != "")
      while ((getline line < peers) > 0) {
        split(line, f, " ")
        if (f[1] == "result" && (f[3] == "cdk" || f[3] == "mf-finder")) {
          peer[f[2], f[3]] = f[5]
          if (best[f[2]] == "" || f[5] < best[f[2]])
            best[f[2]] = f[5]
        }
      }
    fmt = "| %-9s | %-7s | %9s | %7s | %9s | %9s | %9s | %9s | %9s | %8s | %8s | %9s | %9s | %9s |\n"
    printf fmt, "workload", "threads", "rows", "MB", "to file", "to pipe", "cat | wc", "file/cat", "pipe/cat", "RSS file", "RSS pipe", "cdk", "mf-finder", "file/peer"
    printf fmt, "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---"
  }
  function shown(v) { return v != "" ? v : "-" }
  function verdict(ok) { return ok ? "met" : "NOT MET" }
  {
    w = $1; t = ($2 == cores ? "all" : "1 thread")
    vs = best[w] != "" ? $5 / best[w] : ""
    printf fmt, w, ($2 == cores ? "all" : $2), $3, $4, $5, $6, $7, sprintf("%.2f", $5 / $7), sprintf("%.2f", $6 / $7), sprintf("%.0f", $8 / 1024), sprintf("%.0f", $9 / 1024), shown(peer[w, "cdk"]), shown(peer[w, "mf-finder"]), (vs != "" ? sprintf("%.3f", vs) : "-")
    # The targets: within 3 times cat | wc on all cores (m8000, eight1500),
    # under 100 MB resident at m8000, at most a tenth of the faster peer.
    if ($2 == cores && (w == "m8000" || w == "eight1500"))
      targets = targets sprintf("  %-9s %-8s to file %.2f and to pipe %.2f times cat | wc (at most 3): %s\n", w, t, $5 / $7, $6 / $7, verdict($5 / $7 <= 3 && $6 / $7 <= 3))
    if (w == "m8000")
      targets = targets sprintf("  %-9s %-8s resident %.0f MB to a file, %.0f MB to a pipe (under 100): %s\n", w, t, $8 / 1024, $9 / 1024, verdict($8 < 100 * 1024 && $9 < 100 * 1024))
    if (w != "m8000" && vs != "")
      targets = targets sprintf("  %-9s %-8s %.3f of the faster peer (at most 0.100): %s\n", w, t, vs, verdict(vs <= 0.1))
  }
  END { if (targets != "") printf "\ntargets:\n%s", targets }' "$table"
echo
echo "to file / to pipe: molvex-search writing its output to a file, and into \`wc -l\` through a pipe."
echo "cat | wc: that output file piped through \`wc -l\`; file/cat and pipe/cat are the ratios."
if [ -n "$peer_note" ]; then
  echo "cdk, mf-finder: the peers in-process (ms), from $peer_note; file/peer: our whole process writing a file against the faster of them."
else
  echo "best peer: run bench/compare.sh first for the peers' in-process times."
fi
