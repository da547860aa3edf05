#!/usr/bin/env bash
# Sets everything up, builds, and runs every test headless.
# --sanitize builds and runs them with AddressSanitizer and UBSan;
# --werror turns warnings into errors.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
dir=$("$root/scripts/build.sh" "$@" | tail -n 1)
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
cd "$dir" && ctest --output-on-failure -j "$(nproc)"
