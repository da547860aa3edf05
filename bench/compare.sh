#!/usr/bin/env bash
# Side-by-side benchmark of our composition search against two public peers,
# CDK's MolecularFormulaGenerator (Java) and mf-finder (Node.js), on the same
# element ranges, exact masses and mass windows. Prints one table.
#
#   bench/compare.sh [--verify] [--runs N] [--slow-runs N] [--only WORKLOAD]
#
# --verify   also compares the composition sets of every workload line by
#            line (always done for a workload whose counts differ)
# --runs     timed runs per workload, at least (default 5)
# --slow-runs  timed runs for the defaults workload, whose peer runs take
#            tens of seconds each (default 3)
# --only     a workload (given again: several): chnops500 pfas800 eight1500
#            batch1000 defaults1500
#
# Installs what it needs (Debian's libcdk-java and a JDK, mf-finder from npm
# into bench/peers/node_modules), builds compare_search in build/ and keeps
# its files in bench/peers/out/. Not run by CI or the tests.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
peers="$root/bench/peers"
out="$peers/out"
build="$root/build"
runs=5 slow_runs=3 verify=0 only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --verify) verify=1 ;;
    --runs) runs=$2; shift ;;
    --slow-runs) slow_runs=$2; shift ;;
    --only) only="$only $2"; shift ;;
    *) echo "usage: $0 [--verify] [--runs N] [--slow-runs N] [--only WORKLOAD]" >&2; exit 2 ;;
  esac
  shift
done

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# --- peers -------------------------------------------------------------------
need_apt=()
dpkg-query -W -f='${Status}' libcdk-java 2>/dev/null | grep -q 'install ok installed' || need_apt+=(libcdk-java)
command -v javac >/dev/null || need_apt+=(default-jdk-headless)
command -v npm >/dev/null || need_apt+=(nodejs npm)
if [ ${#need_apt[@]} -gt 0 ]; then
  echo "installing ${need_apt[*]}" >&2
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need_apt[@]}" >&2
fi
if [ ! -f "$peers/node_modules/mf-finder/package.json" ]; then
  echo "installing mf-finder" >&2
  (cd "$peers" && npm install --no-package-lock --no-audit --no-fund --loglevel=error >&2)
fi

cdk_jars=""
for jar in cdk-interfaces cdk-core cdk-silent cdk-formula cdk-standard vecmath guava; do
  [ -f "/usr/share/java/$jar.jar" ] || { echo "missing /usr/share/java/$jar.jar" >&2; exit 1; }
  cdk_jars="$cdk_jars:/usr/share/java/$jar.jar"
done
mkdir -p "$out/classes" "$out/dump"
if [ ! -f "$out/classes/CdkFormulas.class" ] || [ "$peers/CdkFormulas.java" -nt "$out/classes/CdkFormulas.class" ]; then
  javac -d "$out/classes" -cp "${cdk_jars#:}" "$peers/CdkFormulas.java"
fi
cdk_cp="$out/classes$cdk_jars"

# --- our harness -------------------------------------------------------------
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target compare_search >&2
# A copy, so that a rebuild in the shared tree cannot swap it mid-run.
cp "$build/bench/compare_search" "$out/compare_search"
ours="$out/compare_search"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
git -C "$root" diff --quiet HEAD -- core 2>/dev/null || commit="$commit with uncommitted core changes"

"$ours" --workloads "$out/workloads.txt"
workloads=$(awk '$1 == "workload" { print $2 }' "$out/workloads.txt")
if [ -n "$only" ]; then
  for w in $only; do
    echo "$workloads" | grep -qx -- "$w" || { echo "no workload $w; there are:" $workloads >&2; exit 2; }
  done
  workloads=$(echo $only)
fi

# --- runs --------------------------------------------------------------------
results="$out/results.txt" info="$out/info.txt" notes="$out/notes.txt"
: >"$results"; : >"$info"; : >"$notes"
run_tool() { # tool workload command...: keeps its result and info lines
  local tool=$1 w=$2; shift 2
  local log="$out/log-$tool-$w.txt"
  echo "  $tool" >&2
  if "$@" >"$log" 2>&1 && grep -q '^result' "$log"; then
    grep '^result' "$log" >>"$results"
    grep '^info' "$log" >>"$info" || true
  else
    echo "$w: $tool failed, see $log" | tee -a "$notes" >&2
  fi
}
dump_tools() { # workload: writes the composition sets of all three tools
  local w=$1
  "$ours" --only "$w" --dump "$out/dump" >/dev/null
  java -Xmx8g -cp "$cdk_cp" CdkFormulas "$out/workloads.txt" --only "$w" --dump "$out/dump" >/dev/null
  node --max-old-space-size=8192 "$peers/mf_finder_bench.js" "$out/workloads.txt" --only "$w" --dump "$out/dump" >/dev/null
}

for w in $workloads; do
  n=$runs
  [ "$w" != defaults1500 ] || n=$slow_runs
  echo "$w:" >&2
  run_tool molvex "$w" "$ours" --only "$w" --runs "$n"
  run_tool cdk "$w" java -Xmx8g -cp "$cdk_cp" CdkFormulas "$out/workloads.txt" --only "$w" --runs "$n"
  run_tool mf-finder "$w" node --max-old-space-size=8192 "$peers/mf_finder_bench.js" "$out/workloads.txt" --only "$w" --runs "$n"
done

# --- agreement ---------------------------------------------------------------
for w in $workloads; do
  counts=$(awk -v w="$w" '$1 == "result" && $2 == w { print $4 }' "$results" | sort -u | wc -l)
  tools=$(awk -v w="$w" '$1 == "result" && $2 == w' "$results" | wc -l)
  if [ "$tools" -eq 4 ] && { [ "$counts" -ne 1 ] || [ "$verify" -eq 1 ]; }; then
    dump_tools "$w"
    for tool in cdk mf-finder; do
      a="$out/dump/molvex-$w.txt" b="$out/dump/$tool-$w.txt"
      only_ours=$(comm -23 "$a" "$b" | wc -l)
      only_peer=$(comm -13 "$a" "$b" | wc -l)
      if [ "$only_ours" -eq 0 ] && [ "$only_peer" -eq 0 ]; then
        echo "$w: molvex and $tool found the same compositions, line by line" >>"$notes"
      else
        echo "$w: $only_ours compositions only from molvex, $only_peer only from $tool (see $out/dump)" >>"$notes"
      fi
    done
  fi
done

# --- table -------------------------------------------------------------------
echo
echo "Molvex compare: $(date -u +%Y-%m-%d), commit $commit, $(nproc) cores, build $build_type, median in-process wall time (ms)"
awk -v order="$workloads" '
  $1 == "result" { count[$2, $3] = $4; ms[$2, $3] = $5 }
  function ratio(peer, us) { return (us > 0 && peer != "") ? sprintf("%.1f", peer / us) : "-" }
  END {
    fmt = "| %-12s | %-9s | %9s | %9s | %9s | %9s | %9s | %9s | %9s | %9s |\n"
    printf fmt, "workload", "found", "ours 1t", "ours all", "cdk", "mf-finder", "cdk/1t", "cdk/all", "mff/1t", "mff/all"
    printf fmt, "---", "---", "---", "---", "---", "---", "---", "---", "---", "---"
    n = split(order, names, " ")
    for (i = 1; i <= n; i++) {
      w = names[i]
      c1 = count[w, "molvex-1t"]; c2 = count[w, "molvex-all"]; c3 = count[w, "cdk"]; c4 = count[w, "mf-finder"]
      found = (c1 == c2 && c1 == c3 && c1 == c4) ? c1 : c1 "/" c2 "/" c3 "/" c4
      o1 = ms[w, "molvex-1t"]; oa = ms[w, "molvex-all"]; cd = ms[w, "cdk"]; mf = ms[w, "mf-finder"]
      printf fmt, w, found, o1, oa, cd, mf, ratio(cd, o1), ratio(cd, oa), ratio(mf, o1), ratio(mf, oa)
    }
  }' "$results"
echo
echo "found: compositions (one number when all tools agree, else ours 1t/ours all/cdk/mf-finder)."
echo "ratios: peer time / our time, single-threaded (1t) and on all cores (all)."
echo "defaults1500: CDK has no DBE rule; it enumerates the whole window and the harness keeps whole DBE 0-100."
# The exact masses that differ between a peer's own table and ours (ours
# were used), each element once.
sed -n 's/^info [^ ]* \(.*\): \(.*\)$/\1:\2/p' "$info" |
  awk -F: '{ n = split($2, items, "; "); for (i = 1; i <= n; i++) if (!seen[$1, items[i]]++) list[$1] = list[$1] (list[$1] == "" ? "" : "; ") items[i] }
           END { for (k in list) print k ": " list[k] }'
if [ -s "$notes" ]; then cat "$notes"; fi
