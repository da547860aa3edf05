#!/usr/bin/env bash
# Installs what the build, the tests and the program need from Debian's
# packages, only where something is missing. Safe to run again.
set -euo pipefail
# python3: the CLI tests read molvex-search's JSON lines back with its parser.
# fonts-liberation: the panels use Arial; Liberation Sans has its metrics, so
# labels fit their controls as laid out (DejaVu Sans is wider).
# parallel: GNU parallel, for the split-run tests (and the README's recipe).
# help2man writes molvex-search's man page from its --help; dpkg-dev (with
# file) lets CPack derive the Debian package's dependencies; desktop-file-utils
# checks the desktop entry; man-db reads the installed man pages.
# libisospec++-dev: isotope patterns; qt6-charts-dev: the isotope-pattern plot.
# zlib1g-dev: .gz spectrum files; libpwizlite-dev (with libboost-dev, whose
# headers it needs and does not pull in): mzML and mzXML. clang-format: the
# format check of test.sh --werror.
packages=(g++ cmake ninja-build make qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth python3 parallel
          help2man dpkg-dev file desktop-file-utils man-db libisospec++-dev qt6-charts-dev
          zlib1g-dev libpwizlite-dev libboost-dev clang-format)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
