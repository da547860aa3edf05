#!/usr/bin/env bash
# Sets everything up, builds, and runs every test headless.
# --sanitize builds and runs them with AddressSanitizer and UBSan;
# --tsan with ThreadSanitizer (all but the desktop program's tests);
# --werror turns warnings into errors (and checks the sources' format);
# --clang builds with clang.
# A pass prints a short summary; a failed build shows the failing compiler
# lines, and a failed test its own output. The exit status is non-zero
# whenever anything failed. The whole test output is kept in
# <build folder>/test.log.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
start=$(date +%s)
"$root/scripts/setup.sh"
# With warnings as errors, the sources must be formatted as well.
for a in "$@"; do
  if [ "$a" = --werror ]; then "$root/scripts/check_format.sh"; fi
done
built=$("$root/scripts/build.sh" "$@")
dir=${built##*$'\n'}
echo "${built%$'\n'*}"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
log="$dir/test.log"
status=0
(cd "$dir" && ctest --output-on-failure -j "$(nproc)") >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  # Everything but the lines of tests that started and passed: the failed
  # tests with their output, and ctest's list of them at the end.
  grep -Ev '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +(Passed +[0-9.]+ sec|\*\*\*Not Run \(Disabled\) +[0-9.]+ sec)$' "$log" || true
  echo "(the whole output: $log)"
  exit "$status"
fi
passed=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | grep -Eo '[0-9]+$' || echo "?")
echo "$passed tests passed in $(( $(date +%s) - start )) s (the whole output: $log)"
