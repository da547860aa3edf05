#!/usr/bin/env bash
# Sets everything up, builds, and starts Molvex.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
exec "$root/build/ui/molvex" "$@"
