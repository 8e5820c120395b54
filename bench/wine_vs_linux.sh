#!/usr/bin/env bash
# The Windows build under Wine against the Linux build, on one Xvfb of the
# benchmark's own, the two taking turns in every round (the first of one round
# last in the next), so that a busy machine weighs on each alike:
#   - start-up: exec to the first frame of play, seen from outside the same way
#     for both: the pointer, parked away from the window, pulled to the paddle
#     (start-up's last step, a frame before the first frame of play);
#   - the cost of a frame shown: five seconds of play after start-up, the
#     game's CPU time (its own threads and Mesa's, in the game's process under
#     Wine too) over the frames its replay holds;
#   - the cost of a frame checked (drawn, not shown, the rules and the GL
#     calls the most of it): the scripted game's stored replay (1,500 frames)
#     and a replay of a few frames checked (--replay FILE --check), both in a
#     hidden window on the Xvfb (Windows has no OpenGL without one; the Linux
#     game is kept from EGL's context without a display); the difference of
#     their wall and CPU seconds over the difference of their frames leaves out
#     the start (the Wine server, a process of its own, is left out of the CPU).
# llvmpipe draws on the game's thread in both (Mesa under Wine reads the Unix
# environment, not the one the game sets for itself).
#
# Usage: bench/wine_vs_linux.sh LINUX-GAME WINDOWS-GAME
#   VARNOCLE_BENCH_ROUNDS (default 5) rounds.
# Prints each run, then per build the median, least and most of each figure,
# and of the ratio Windows under Wine / Linux within each round.
set -uo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
rounds=${VARNOCLE_BENCH_ROUNDS:-5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/support/e2e.sh"
replay=$here/../tests/data/scripted.replay

source "$here/../tests/support/wine.sh"
work=$(mktemp -d)
cleanup() {
    [ -n "${game_pid:-}" ] && kill -9 "$game_pid" 2>/dev/null
    stop_wine
    kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1280x1024x24 || { echo "no Xvfb" >&2; exit 1; }
export DISPLAY=$xvfb_display LP_NUM_THREADS=0 SDL_AUDIODRIVER=dummy
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state
mkdir -p "$HOME"
make_wine_prefix "$work/prefix" >/dev/null || { echo "the Wine prefix cannot be made" >&2; exit 1; }
cp "$replay" "$work/scripted.replay"

now() { date +%s.%N; }

# The CPU seconds a process has taken so far.
cpu_of() {
    awk -v tick="$(getconf CLK_TCK)" '{ print ($14 + $15) / tick }' "/proc/$1/stat"
}

# Runs one build's game until its first frame of play, then $2 seconds more
# (default none) and Escape; prints the seconds from exec to the first frame,
# and the CPU seconds taken in the seconds after it.
startup() {
    local started pointer first cpu
    xdotool mousemove 1275 1020
    started=$(now)
    if [ "$1" = linux ]; then
        (cd "$work" && exec "$linux") >/dev/null 2>&1 &
    else
        (cd "$work" && exec "$wine" "$windows") >/dev/null 2>&1 &
    fi
    game_pid=$!
    window=""
    for _ in $(seq 3000); do
        [ -z "$window" ] && window=$(xdotool search --name '^Varnocle$' 2>/dev/null | head -n 1) &&
            [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null
        pointer=$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)
        [ -n "$window" ] && [ "$pointer" != "x:1275 y:1020" ] && break
        sleep 0.01
    done
    first=$(echo "$(now) - $started" | bc)
    cpu=$(cpu_of "$game_pid")
    sleep "${2:-0}"
    echo "$first $(echo "$(cpu_of "$game_pid") - $cpu" | bc)"
    xdotool key --window "$window" Escape
    wait "$game_pid"
    game_pid=""
    sleep 1
}

# Checks a replay in $work with one build; prints its frames, and wall and CPU
# seconds.
check() {
    local out wall user sys
    if [ "$1" = linux ]; then
        out=$(cd "$work" && /usr/bin/time -f '%e %U %S' -o "$work/time" env __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent \
            "$linux" --replay "$2" --check 2>&1)
    else
        out=$(cd "$work" && /usr/bin/time -f '%e %U %S' -o "$work/time" "$wine" "$windows" --replay "$2" --check 2>&1 |
            tr -d '\r')
    fi
    [[ "$out" =~ ^replay\ matched:\ ([0-9]+)\ frames$ ]] || echo "$1: --check said: $out" >&2
    read -r wall user sys <"$work/time"
    echo "${BASH_REMATCH[1]:-0} $wall $(echo "$user + $sys" | bc)"
}

# A first start of each, uncounted: the files' first writes, and the short
# replay the frames are counted from.
startup linux 0.5 >/dev/null
startup windows 0.5 >/dev/null
cp "$XDG_STATE_HOME"/varnocle/replays/*.replay "$work/short.replay"

for round in $(seq "$rounds"); do
    order="linux windows"
    [ $((round % 2)) = 0 ] && order="windows linux"
    for build in $order; do
        startup "$build" 5 >"$work/started"
        read -r s played <"$work/started"
        # The newest replay, the game just played, counted by the Linux game.
        if [ "$build" = linux ]; then
            last=$(ls -t "$XDG_STATE_HOME"/varnocle/replays/*.replay | head -n 1)
        else
            last=$(ls -t "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Varnocle/replays/*.replay | head -n 1)
        fi
        cp "$last" "$work/played.replay"
        check linux played.replay >"$work/checked"
        read -r played_frames _ <"$work/checked"
        check "$build" scripted.replay >"$work/checked"
        read -r frames wall cpu <"$work/checked"
        check "$build" short.replay >"$work/checked"
        read -r short_frames short_wall short_cpu <"$work/checked"
        ratio() { echo "1000 * $1 / $2" | bc -l; }
        echo "round $round $build startup_s $s shown_frame_cpu_ms $(ratio "$played" "$played_frames")" \
            "checked_frame_ms $(ratio "($wall - $short_wall)" "($frames - $short_frames)")" \
            "checked_frame_cpu_ms $(ratio "($cpu - $short_cpu)" "($frames - $short_frames)")"
    done
done | tee "$work/runs"

summary() {
    sort -g | awk '{ v[NR] = $1 } END { printf "median %.3f least %.3f most %.3f", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
for build in linux windows; do
    for field in startup_s shown_frame_cpu_ms checked_frame_ms checked_frame_cpu_ms; do
        echo "$build $field $(awk -v b="$build" -v f="$field" '$3 == b { for (i = 4; i < NF; i += 2) if ($i == f) print $(i + 1) }' "$work/runs" | summary)"
    done
done
for field in startup_s shown_frame_cpu_ms checked_frame_ms checked_frame_cpu_ms; do
    echo "wine/linux $field $(awk -v f="$field" '{ for (i = 4; i < NF; i += 2) if ($i == f) v[$2, $3] = $(i + 1) }
        END { for (k in v) { split(k, p, SUBSEP); if (p[2] == "windows") print v[k] / v[p[1], "linux"] } }' \
        "$work/runs" | summary)"
done
