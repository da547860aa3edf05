#!/usr/bin/env bash
# MS/MS ranking at batch scale: a batch of N spectra (default 100,000) made
# from the shared MassBank records, each a copy with its precursor m/z moved
# by up to +-2 ppm and its intensities scaled by up to +-20 % (a fixed
# seed), searched in C H N O P S F Cl Br I at 5 ppm with --sort score
# --limit 5 on all cores. Prints wall time, peak memory and the per-spectrum
# time on one thread for the shared set (median), the speed targets: in
# process (bench/msms_time: search and ranking, no start-up or I/O) in
# each record's own space as formula-rank searches it and in the ten
# elements, and whole process.
#
#   bench/msms_batch.sh [--spectra N] [--binary build/cli/molvex-search]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary="$root/build/cli/molvex-search"
spectra=100000
while [ $# -gt 0 ]; do
  case "$1" in
    --spectra) spectra=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
cases="$root/../shared/data/massbank/cases.jsonl"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$cases" "$spectra" "$work" <<'PY'
import json, random, sys
cases = [json.loads(l) for l in open(sys.argv[1])]
n, work = int(sys.argv[2]), sys.argv[3]
with open(work + "/shared.mgf", "w") as out:
    for c in cases:
        out.write("BEGIN IONS\nTITLE=%s\nPEPMASS=%.6f\nION=%s\n" % (c["accession"], c["measured_mz"], c["adduct"]))
        out.writelines("%s %s\n" % (mz, i) for mz, i in c["peaks"])
        out.write("END IONS\n")
for halogen, name in ((False, "/own_chnops.mgf"), (True, "/own_halogen.mgf")):
    with open(work + name, "w") as out:
        for c in cases:
            if c["halogen"] == halogen:
                out.write("BEGIN IONS\nTITLE=%s\nPEPMASS=%.6f\nION=%s\n" % (c["accession"], c["measured_mz"], c["adduct"]))
                out.writelines("%s %s\n" % (mz, i) for mz, i in c["peaks"])
                out.write("END IONS\n")
rng = random.Random(20261231)
with open(work + "/batch.mgf", "w") as out:
    for k in range(n):
        c = cases[k % len(cases)]
        mz = c["measured_mz"] * (1 + rng.uniform(-2e-6, 2e-6))
        out.write("BEGIN IONS\nTITLE=%s-%d\nPEPMASS=%.6f\nION=%s\n" % (c["accession"], k, mz, c["adduct"]))
        out.writelines("%s %.1f\n" % (p, i * rng.uniform(0.8, 1.2)) for p, i in c["peaks"])
        out.write("END IONS\n")
PY

search=(--range "C H N O P S F Cl Br I" --ppm 5 --sort score --limit 5 --formula)
timer="$(dirname "$binary")/../bench/msms_time"
if [ -x "$timer" ]; then
  echo "one thread, in process (search and ranking), the 300 shared spectra:"
  own=$( { "$timer" --each --range "C H N O P S" --ppm 5 --sort score --limit 5 --mgf "$work/own_chnops.mgf"
           "$timer" --each "${search[@]}" --mgf "$work/own_halogen.mgf"; } | sort -g)
  ten=$("$timer" --each "${search[@]}" --mgf "$work/shared.mgf" | sort -g)
  summary() { awk '{t[NR] = $1} END {printf "median %.2f ms, 90th percentile %.2f ms, slowest %.0f ms", t[int((NR + 1) / 2)], t[int(NR * 0.9)], t[NR]}'; }
  echo "  own spaces (C H N O P S, halogens where the compound has them): $(summary <<< "$own")"
  echo "  all in C H N O P S F Cl Br I: $(summary <<< "$ten")"
fi
echo "one thread, the 300 shared spectra one at a time (ms a spectrum):"
python3 - "$binary" "$work/shared.mgf" <<'PY'
import subprocess, sys, time, statistics
binary, mgf = sys.argv[1], sys.argv[2]
blocks = open(mgf).read().split("END IONS\n")[:-1]
times = []
for b in blocks:
    one = b + "END IONS\n"
    t0 = time.monotonic()
    subprocess.run([binary, "--range", "C H N O P S F Cl Br I", "--ppm", "5", "--sort", "score",
                    "--limit", "5", "--threads", "1", "--mgf", "-"], input=one.encode(),
                   stdout=subprocess.DEVNULL, check=True)
    times.append(1000 * (time.monotonic() - t0))
times.sort()
print("  median %.1f ms, 90th percentile %.1f ms, slowest %.0f ms (whole process, start included)"
      % (statistics.median(times), times[int(0.9 * len(times))], times[-1]))
PY
echo "the batch of $spectra spectra on all cores:"
/usr/bin/time -f "  wall %e s, peak memory %M kB" "$binary" "${search[@]}" --mgf "$work/batch.mgf" > "$work/out.csv"
echo "  $(($(wc -l < "$work/out.csv") - 1)) rows written"
