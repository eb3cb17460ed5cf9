#!/bin/bash
# The game's CPU share in play, in its 416 × 416 window and then fullscreen,
# on one Xvfb screen (3840 × 2160 unless given): stage 0 with the main shot
# held, utime + stime from /proc over SECONDS seconds each.
# Usage: bench/cpu-share-fullscreen.sh BUILD_DIR [SECONDS] [WIDTHxHEIGHT]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-15}
screen=${3:-3840x2160}
work=$(mktemp -d)
xvfb=
game=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
mkdir -p "$work/config/korvalen"
printf '[display]\nscale = 1\nfullscreen = false\n' >"$work/config/korvalen/settings.ini"
ln -s "$build/dat" "$work/dat"
(cd "$work" && XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy exec "$build/korvalen") &
game=$!
for _ in $(seq 100); do xdotool search --name '^Korvalen$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 2
window=$(xdotool search --name '^Korvalen$' | head -1)
xdotool windowfocus --sync "$window" keydown space sleep 0.3 keyup space sleep 1 keydown z

ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
share() {
  local before after
  before=$(ticks)
  sleep "$seconds"
  after=$(ticks)
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * t / (hz * s) }'
}
size() { xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }'; }
echo "window $(size): $(share) % of one core"
xdotool key F11
sleep 2
echo "fullscreen $(size): $(share) % of one core"
xdotool keyup z
