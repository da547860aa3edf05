#!/usr/bin/env bash
# A peak list split into chunks with GNU parallel, as the README shows, gives
# the single run's output byte for byte once one header is put back: locally,
# and through a login file (":" is this machine, so no ssh is needed).
#
#   split_run.sh PROGRAM MASSES_FILE [OPTION ...]
#
# Exit 77 (skipped) when GNU parallel is not installed.
set -euo pipefail
program=$1
masses=$2
shift 2
if ! command -v parallel >/dev/null; then
  echo "GNU parallel is not installed (scripts/setup.sh installs it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" "$@" --masses "$masses" >"$work/single.csv"
if [ "$(wc -l <"$work/single.csv")" -le 1 ]; then
  echo "the single run gave no rows to compare"
  exit 1
fi

# The header once: any mass with no rows.
header() { "$program" "$@" --limit 0 100; }
# Comment and blank lines left out first, so that no chunk is without a mass.
masses_only() { grep -v '^[[:space:]]*\(#\|$\)' "$masses"; }

{
  header "$@"
  masses_only | parallel --pipe -N 5 -j 4 --keep-order --halt now,fail=1 \
    "$program" --no-header "$@" --masses -
} >"$work/local.csv"
cmp "$work/single.csv" "$work/local.csv"

echo "2/:" >"$work/hosts"
{
  header "$@"
  masses_only | parallel --pipe -N 5 --keep-order --halt now,fail=1 --sshloginfile "$work/hosts" \
    "$program" --no-header "$@" --masses -
} >"$work/hosts.csv"
cmp "$work/single.csv" "$work/hosts.csv"

echo "split runs equal the single run ($(wc -l <"$work/single.csv") lines)"
