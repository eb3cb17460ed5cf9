#!/usr/bin/env bash
# Builds Korvalen and starts it on the build's data. The battle record goes to
# the player's folder (~/.local/share/korvalen), which outlives the build.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)

# Runs a build step silently; its output is shown only when it fails.
quietly() {
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  ((status == 0)) || cat "$log" >&2
  rm -f "$log"
  return "$status"
}

"$top/scripts/ensure-packages.sh"
[[ -x "$top/build/korvalen" ]] || echo "Building Korvalen (the first build takes a few minutes)..."
quietly cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
quietly cmake --build "$top/build" --target korvalen gamedata
KORVALEN_DATA_DIR="$top/build/dat" exec "$top/build/korvalen" "$@"
