#!/usr/bin/env bash
# The game's share of one core in play, side by side with two reference games
# in the same X server: Kobo Deluxe (an SDL game that draws at a fixed rate)
# and xgalaga++ (an Xlib game that waits for events). Both come from Debian and
# are installed by hand (apt-get install kobodeluxe xgalaga++); they are
# references only, and one that is not installed is left out.
#
# Each round starts one Xvfb with the three programs, starts a game in
# xgalaga++ (Kobo Deluxe stays in its attract mode) and in Korvalen, holds
# Korvalen's main shot (Z) with its frame rate shown in the caption (P), lets
# everything settle, then reads user plus system time of each process from
# /proc over the measuring time. Only the processes it started are ended,
# by their PIDs; every wait is bounded.
#
#   bench/cpu-share.sh [-p PROGRAM] [-s SECONDS] [-r ROUNDS]
#
# PROGRAM defaults to build/korvalen and runs in a scratch play folder with the
# dat/ beside it. The game gets the caller's SDL_AUDIODRIVER (unset: SDL's own
# choice, as when a player starts it); the round's report says what it found.
set -euo pipefail

program=build/korvalen
seconds=15
rounds=3
while getopts "p:s:r:" option; do
    case $option in
    p) program=$OPTARG ;;
    s) seconds=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) echo "usage: $0 [-p PROGRAM] [-s SECONDS] [-r ROUNDS]" >&2; exit 2 ;;
    esac
done
program=$(realpath "$program")
data=$(dirname "$program")/dat
[[ -x $program && -d $data ]] || { echo "$0: no program at $program with dat/ beside it" >&2; exit 2; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is needed (apt-get install xvfb xdotool)" >&2; exit 2; }
done

ticksPerSecond=$(getconf CLK_TCK)
work=$(mktemp -d)
started=()

# Whether a process is still running (not ended, nor only waiting to be reaped).
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat:0:1} != Z ]]
}

# Ends the processes this script started, newest first: TERM, then KILL after 5 s.
stopStarted() {
    local i pid tries
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        pid=${started[i]}
        kill -TERM "$pid" 2>/dev/null || continue
        for ((tries = 0; tries < 50; tries++)); do running "$pid" || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    started=()
}
trap 'stopStarted; rm -rf "$work"' EXIT

# User plus system time of a process (all its threads), in clock ticks.
cpuTicks() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    awk '{ print $12 + $13 }' <<<"$stat"
}

startXvfb() {
    Xvfb -displayfd 5 -screen 0 1700x1200x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
    started+=($!)
    local i
    for ((i = 0; i < 100; i++)); do
        [[ -s $work/display ]] && grep -q . "$work/display" && { DISPLAY=:$(head -1 "$work/display"); export DISPLAY; return; }
        sleep 0.1
    done
    echo "$0: Xvfb did not start" >&2
    exit 1
}

# The first visible window whose name matches, waited for at most 20 s.
findWindow() {
    timeout 20 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1
}

# Holds a key down for a moment in the window.
press() {
    timeout 5 xdotool windowfocus --sync "$1"
    timeout 5 xdotool keydown "$2"
    sleep 0.4
    timeout 5 xdotool keyup "$2"
}

startReferences() {
    local window
    if command -v /usr/games/kobodl >/dev/null; then
        /usr/games/kobodl >/dev/null 2>&1 &
        started+=($!)
        references[kobodl]=$!
        window=$(findWindow "Kobo Deluxe")
        # Beside the game's centred window, in its attract mode: it takes no
        # keys sent through XTest here, and it draws at its fixed rate either way.
        if [[ -n $window ]]; then timeout 5 xdotool windowmove --sync "$window" 1040 0; fi
    fi
    if command -v /usr/games/xgalaga++ >/dev/null; then
        /usr/games/xgalaga++ >/dev/null 2>&1 &
        started+=($!)
        references[xgalaga++]=$!
        window=$(findWindow "XGalaga")
        if [[ -n $window ]]; then
            timeout 5 xdotool windowmove --sync "$window" 0 700
            press "$window" s
        fi
    fi
}

# Starts stage 0, shows the frame rate and holds the main shot. The game keeps
# its files in the scratch folder, and its settings show the 416 × 416 window
# at scale 1, whatever the screen.
startGame() {
    mkdir -p "$work/config/korvalen"
    printf '[display]\nscale = 1\nfullscreen = false\n' >"$work/config/korvalen/settings.ini"
    (cd "$work/play" && KORVALEN_HOME="$work/play" XDG_CONFIG_HOME="$work/config" exec "$program") \
        2>"$work/game.err" &
    started+=($!)
    game=$!
    gameWindow=$(findWindow '^Korvalen$')
    [[ -n $gameWindow ]] || { echo "$0: the game showed no window" >&2; cat "$work/game.err" >&2; exit 1; }
    sleep 1
    press "$gameWindow" space
    sleep 1
    press "$gameWindow" p
    timeout 5 xdotool windowfocus --sync "$gameWindow"
    timeout 5 xdotool keydown z
}

# Reads the caption four times a second over the measuring time.
watchCaption() {
    local end=$((SECONDS + seconds))
    while ((SECONDS < end)); do
        timeout 2 xdotool getwindowname "$gameWindow" 2>/dev/null || true
        sleep 0.25
    done
}

share() {
    awk -v t="$1" -v hz="$ticksPerSecond" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

runRound() {
    mkdir -p "$work/play"
    ln -sfn "$data" "$work/play/dat"
    declare -gA references=()
    startXvfb
    startReferences
    startGame
    sleep 2
    local -A before=()
    local name
    before[korvalen]=$(cpuTicks "$game")
    for name in "${!references[@]}"; do before[$name]=$(cpuTicks "${references[$name]}"); done
    watchCaption >"$work/captions"
    local line="round $1:"
    line+=" korvalen $(share $(($(cpuTicks "$game") - before[korvalen]))) %"
    for name in "${!references[@]}"; do
        line+=", $name $(share $(($(cpuTicks "${references[$name]}") - before[$name]))) %"
    done
    timeout 5 xdotool keyup z || true
    line+="; korvalen's peak resident memory $(awk '/VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$game/status")"
    echo "$line"
    echo "  caption: $(grep fps "$work/captions" | sort | uniq -c | awk '{ printf "%s×%s ", $2, $1 }')"
    echo "  audio: SDL_AUDIODRIVER=${SDL_AUDIODRIVER-(unset)}; $(grep -h "audio" "$work/game.err" || echo "the game opened an audio device")"
    stopStarted
    rm -f "$work/display"
}

echo "$program, $seconds s a round, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; round++)); do runRound "$round"; done
