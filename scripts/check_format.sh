#!/usr/bin/env bash
# Fails (listing the files) when a C++ source is not as .clang-format lays
# it out; test.sh --werror runs it. resources/molvex.h is generated from the
# panel resource and keeps the generator's layout.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' | grep -v '^resources/molvex\.h$')
unformatted=()
for file in "${sources[@]}"; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "not formatted as .clang-format says (clang-format -i FILE):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
