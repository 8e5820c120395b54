#!/usr/bin/env bash
# Exec to the first frame of play of one or more game binaries, on each desktop
# this machine can run headless: Xvfb at 1280 x 1024 (the window shown as it
# is), Xvfb at 800 x 600 (the frame shown scaled), and natively on sway and on
# mutter when they are installed. The binaries take turns in every round, the
# first of one round last in the next, so that a busy machine weighs on each
# alike. Each round also times a quit during start-up: SIGTERM right after the
# first progress frame, to the game's end.
#
# Usage: bench/startup.sh PROBE GAME [GAME...]
#   PROBE is build/libvarnocle-startup-probe.so (bench/startup_probe.c).
#   VARNOCLE_BENCH_ROUNDS (default 5) and VARNOCLE_BENCH_DESKTOPS (default
#   "x11 x11-scaled sway mutter") choose how much to run.
# Prints, per desktop and binary, the median, least and most seconds from exec
# to the first frame of play, of the same less the time the game's main thread
# waited for a processor (what a machine of its own would come near), of the
# CPU time taken by then, and of the quit.
set -uo pipefail
probe=$(realpath "$1")
shift
games=()
for game in "$@"; do games+=("$(realpath "$game")"); done
[ "${#games[@]}" -ge 1 ] || { echo "usage: $0 PROBE GAME [GAME...]" >&2; exit 2; }
rounds=${VARNOCLE_BENCH_ROUNDS:-5}
desktops=${VARNOCLE_BENCH_DESKTOPS:-x11 x11-scaled sway mutter}
here=$(dirname "$0")
source "$here/../tests/support/e2e.sh"
source "$here/../tests/support/wayland.sh"
# The player's conditions: llvmpipe with its own threads (the shell tests keep it
# on the game's thread).
unset LP_NUM_THREADS
work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null
    stop_wayland
    rm -rf "$work"
}
trap cleanup EXIT

# Runs the game once; sets play (seconds from exec to the first frame of play),
# cpu (the CPU seconds its threads took by then) and own (play less the time
# its main thread waited for a processor that other programs held), or quit (seconds from the
# SIGTERM after the first frame to the end) when $2 is "quit"; "failed" when
# the game did not get there or ended with a status other than 0. Then waits
# for the display server to finish with the game's frames (an old binary's
# thousands of them keep a compositor busy for seconds after it has ended).
run_game() {
    run_game_once "$@"
    settle
}

# Until the X server or compositor has been idle for a fifth of a second (a
# clock tick of CPU at most), for ten seconds at most.
settle() {
    local pid=${server:-$compositor} before after
    for _ in $(seq 50); do
        before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) || return
        sleep 0.2
        after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) || return
        [ $((after - before)) -le 1 ] && return
    done
}

run_game_once() {
    local game=$1 mode=$2 out=$work/probe exec_at shown_at play_at status
    rm -f "$out"
    (
        echo "exec $EPOCHREALTIME" >"$out"
        if [ "$mode" = quit ]; then export VARNOCLE_PROBE_QUIT=shown; fi
        LD_PRELOAD=$probe VARNOCLE_PROBE_OUT=$out exec "$game"
    ) >/dev/null 2>"$work/err" &
    local pid=$!
    play=failed quit=failed cpu=failed own=failed
    if [ "$mode" = quit ]; then
        wait "$pid"
        status=$?
        local ended=$EPOCHREALTIME
        shown_at=$(awk '$1 == "shown" { print $2 }' "$out")
        [ "$status" = 0 ] && [ -n "$shown_at" ] && quit=$(awk -v a="$shown_at" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')
        return
    fi
    for _ in $(seq 1200); do
        grep -q '^play ' "$out" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    exec_at=$(awk '$1 == "exec" { print $2 }' "$out")
    play_at=$(awk '$1 == "play" { print $2 }' "$out")
    if [ "$status" = 0 ] && [ -n "$play_at" ]; then
        play=$(awk -v a="$exec_at" -v b="$play_at" 'BEGIN { printf "%.3f", b - a }')
        cpu=$(awk '$1 == "play" { print $3 }' "$out")
        own=$(awk -v p="$play" '$1 == "play" { printf "%.3f", p - $4 }' "$out")
    fi
    [ "$play" = failed ] && echo "  $game: status $status, stderr: $(head -c 300 "$work/err")" >&2
}

# Median, least and most of the numbers on stdin, one a line.
summary() {
    sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "no runs"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "median %.2f s (%.2f to %.2f, %d runs)", m, v[1], v[NR], NR }'
}

start_desktop() {
    case $1 in
    x11 | x11-scaled)
        local size=1280x1024x24
        [ "$1" = x11-scaled ] && size=800x600x24
        start_xvfb "$size" || return 1
        server=$xvfb
        export DISPLAY=$xvfb_display
        unset WAYLAND_DISPLAY SDL_VIDEODRIVER
        ;;
    sway | mutter)
        "start_$1" 1280x1024 || { echo "$1: $wayland_why" >&2; return 1; }
        export WAYLAND_DISPLAY=$wayland_display SDL_VIDEODRIVER=wayland
        unset DISPLAY
        ;;
    esac
}

stop_desktop() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    server=""
    stop_wayland
}

for desktop in $desktops; do
    start_desktop "$desktop" || continue
    declare -A plays=() cpus=() owns=() quits=()
    for ((round = 0; round < rounds; round++)); do
        order=("${games[@]}")
        # Every other round the other way round.
        if ((round % 2)); then
            order=()
            for ((i = ${#games[@]} - 1; i >= 0; i--)); do order+=("${games[i]}"); done
        fi
        for game in "${order[@]}"; do
            run_game "$game" play
            [ "$play" != failed ] && plays[$game]+="$play " && cpus[$game]+="$cpu " && owns[$game]+="$own "
            run_game "$game" quit
            [ "$quit" != failed ] && quits[$game]+="$quit "
        done
    done
    for game in "${games[@]}"; do
        echo "$desktop  $game"
        echo "  exec to the first frame of play: $(tr ' ' '\n' <<<"${plays[$game]:-}" | grep . | summary)"
        echo "  the same less the main thread's wait for a processor: $(tr ' ' '\n' <<<"${owns[$game]:-}" | grep . | summary)"
        echo "  CPU time by then, all threads: $(tr ' ' '\n' <<<"${cpus[$game]:-}" | grep . | summary)"
        echo "  SIGTERM after the first frame to the end: $(tr ' ' '\n' <<<"${quits[$game]:-}" | grep . | summary)"
    done
    unset plays cpus owns quits
    stop_desktop
done
