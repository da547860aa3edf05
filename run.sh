#!/usr/bin/env bash
# Sets everything up, builds, and starts Molvex.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
if [ -x "$root/build/ui/molvex" ]; then
  exec "$root/build/ui/molvex" "$@"
fi
# Without the desktop program: a worked example on the command line.
exec "$root/build/cli/molvex-search" --preset CHONS --ppm 3 180.0634 "$@"
