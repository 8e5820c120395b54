#!/usr/bin/env bash
# The game on a native Wayland compositor without X, headless: sway (the
# default, and CI's), GNOME's mutter (VARNOCLE_WAYLAND_COMPOSITOR=mutter) or
# weston (=weston), which has no seat and must be refused in one line.
# The real binary starts and draws its frame, Escape and SIGTERM end it with 0,
# a missing socket and an X server that refuses it are each named in one line,
# and so is the compositor going away under it;
# then the test program's Wayland tests run one process each on the same
# compositor: the whole frame against the reference picture, P, the pause when
# another client takes the focus, the pointer held at the paddle. Mutter offers
# clients no virtual keyboard or pointer, so there only what needs neither
# runs. A compositor that cannot start here skips the test, except in CI.
# Usage: native_wayland.sh VARNOCLE VARNOCLE_TESTS WAYLAND_INPUT
set -uo pipefail
game=$1
tests=$2
input_helper=$3
here=$(dirname "$0")
source "$here/../support/e2e.sh"
source "$here/../support/wayland.sh"

name=${VARNOCLE_WAYLAND_COMPOSITOR:-sway}
work=$(mktemp -d)
helper_pid=""
cleanup() {
    exec 7>&- 2>/dev/null
    [ -n "$helper_pid" ] && kill "$helper_pid" 2>/dev/null
    stop_wayland
    rm -rf "$work"
}
trap cleanup EXIT
if ! "start_$name" 1280x1024; then
    if [ -n "${CI:-}" ]; then echo "FAIL: $wayland_why"; exit 1; fi
    echo "SKIP: $wayland_why"
    exit 77
fi
export WAYLAND_DISPLAY=$wayland_display SDL_VIDEODRIVER=wayland
unset DISPLAY
echo "$name on $WAYLAND_DISPLAY"

if [ "$name" = weston ]; then
    timeout 30 "$game" >/dev/null 2>"$work/err"
    status=$?
    err=$(cat "$work/err")
    cause="varnocle: cannot open Wayland display '$WAYLAND_DISPLAY' (SDL_VIDEODRIVER=wayland): the compositor offers no seat (wl_seat) for a keyboard and a pointer"
    [ "$status" = 1 ] || fail "weston: exit status $status, not 1; stderr: '$err'"
    [ "$err" = "$cause" ] || fail "weston: the line is not '$cause': '$err'"
    if [ "$failures" -eq 0 ]; then echo "native Wayland on weston: refused as it should be"; fi
    exit $((failures > 0))
fi
virtual_input=""
if [ "$name" = sway ]; then
    # One mouse and one keyboard for the whole run, driven through a pipe.
    mkfifo "$work/input"
    "$input_helper" <"$work/input" >"$work/input.out" 2>&1 &
    helper_pid=$!
    exec 7>"$work/input"  # held open, so the helper outlives each writer
    export VARNOCLE_WAYLAND_INPUT=$work/input
    virtual_input=yes
fi

# Waits up to a minute for the game's window (pid $1): sway lists it; mutter
# tells nobody, so there the game must still be running after five seconds,
# well past its start-up.
wait_for_wayland_window() {
    for i in $(seq 600); do
        kill -0 "$1" 2>/dev/null || return 1
        if [ "$name" = sway ]; then
            swaymsg -t get_tree 2>/dev/null | tr -d ' \n' | grep -q "\"pid\":$1," && return 0
        elif [ "$i" -ge 50 ]; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits up to a minute for the game (pid $1) to end; sets status, or "hung".
# A quit signal is taken at the first frame of play, after start-up, and on a
# busy machine a sanitizer build's start-up alone takes over ten seconds;
# mutter paints its headless monitor with llvmpipe too, so there a frame may
# wait seconds for the compositor to take it.
wait_game() {
    for _ in $(seq 600); do
        if ! kill -0 "$1" 2>/dev/null; then wait "$1"; status=$?; return; fi
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null
    status=hung
}

start_game() {
    env "$@" "$game" >/dev/null 2>"$work/err" &
    game_pid=$!
    wait_for_wayland_window "$game_pid"
}

# The rectangle of the window of the client with pid $1 on the output: sets
# wx, wy, ww, wh. Sway lists a window's own rect before its pid.
window_rect() {
    local tree
    tree=$(swaymsg -t get_tree | tr -d ' \n')
    tree=${tree%%\"pid\":$1,*}
    tree=${tree##*,\"rect\":\{}
    tree=${tree%%\}*}
    IFS=, read -r wx wy ww wh <<<"$(sed 's/"[a-z]*"://g' <<<"$tree")"
}

# Counts pixels of a binary PPM on stdin for which the awk test on r, g, b holds.
count_pixels() {
    local header=3 line
    for _ in 1 2 3; do read -r line; done
    od -An -v -tu1 | tr -s ' ' '\n' | grep -v '^$' |
        awk -v test="$1" 'NR % 3 == 1 { r = $1 } NR % 3 == 2 { g = $1 } NR % 3 == 0 {
            b = $1; if (test == "white" && r >= 230 && g >= 230 && b >= 230) n++;
            if (test == "colour") seen[int(r / 16) "," int(g / 16) "," int(b / 16)] = 1 }
            END { if (test == "colour") { n = 0; for (k in seen) n++ } print n + 0 }'
}

# The game starts and draws: the HUD's white score at the top, the glass's
# many colours below it. Escape ends it with 0.
if start_game; then
    if [ "$name" = sway ]; then
        # The score sits at the top centre of the frame (the window may show the
        # frame scaled, with bars above and below); the glass fills the rest.
        # Both appear once the start-up's progress frames are over.
        for _ in $(seq 100); do
            window_rect "$game_pid"
            white=$(grim -t ppm -g "$((wx + ww / 2 - 60)),$wy 120x$((wh / 8))" - | count_pixels white)
            colours=$(grim -t ppm -g "$((wx + ww / 8)),$((wy + wh / 4)) $((ww / 4))x$((wh / 2))" - |
                count_pixels colour)
            [ "$white" -ge 20 ] && [ "$colours" -ge 20 ] && break
            sleep 0.2
        done
        rect="$wx,$wy ${ww}x$wh"
        [ "$white" -ge 20 ] || fail "screenshot: no score at the top of the window ($white white pixels in $rect)"
        [ "$colours" -ge 20 ] || fail "screenshot: the glass shows only $colours colours in $rect"
    fi
    if [ -n "$virtual_input" ]; then
        echo "key 1" >&7  # Escape
        wait_game "$game_pid"
        [ "$status" = 0 ] || fail "Escape: exit status $status; stderr: $(cat "$work/err")"
    else
        kill -TERM "$game_pid"
        wait_game "$game_pid"
    fi
    [ -s "$work/err" ] && fail "the game said something: $(cat "$work/err")"
else
    fail "the game did not start on $name: $(cat "$work/err")"
fi

# SIGTERM ends it at the next frame with 0, in silence.
if start_game; then
    kill -TERM "$game_pid"
    wait_game "$game_pid"
    [ "$status" = 0 ] || fail "SIGTERM: exit status $status; stderr: $(cat "$work/err")"
    [ -s "$work/err" ] && fail "SIGTERM: the game said something: $(cat "$work/err")"
else
    fail "SIGTERM: the game did not start: $(cat "$work/err")"
fi

# An X display with no server behind it and Wayland beside it: the game plays
# on Wayland, as SDL itself would.
absent=99
while [ -e "/tmp/.X11-unix/X$absent" ]; do absent=$((absent + 1)); done
if start_game -u SDL_VIDEODRIVER DISPLAY=:$absent; then
    kill -TERM "$game_pid"
    wait_game "$game_pid"
    [ "$status" = 0 ] || fail "X absent, Wayland there: exit status $status; stderr: $(cat "$work/err")"
else
    fail "X absent, Wayland there: the game did not start: $(cat "$work/err")"
fi

# name | the line after "varnocle: " (* stands for anything) | environment for
# the run (env arguments)
missing=$XDG_RUNTIME_DIR/wl-wayland-missing
failure_cases=(
    "a missing socket|cannot open Wayland display 'wl-wayland-missing' (SDL_VIDEODRIVER=wayland): no Wayland compositor is running there (no socket $missing)|WAYLAND_DISPLAY=wl-wayland-missing"
    "X absent and OpenGL 1.5 on Wayland|OpenGL 2.0 shader functions are missing (the driver offers OpenGL 1.5* (on Wayland display '$wayland_display', after cannot open display ':$absent': no X server is running there)|-u SDL_VIDEODRIVER DISPLAY=:$absent MESA_GL_VERSION_OVERRIDE=1.5"
    "X absent and a missing socket|cannot open display ':$absent': no X server is running there; nor Wayland display 'wl-wayland-missing': no Wayland compositor is running there (no socket $missing)|-u SDL_VIDEODRIVER DISPLAY=:$absent WAYLAND_DISPLAY=wl-wayland-missing"
)
for row in "${failure_cases[@]}"; do
    IFS='|' read -r case cause environment <<<"$row"
    # shellcheck disable=SC2086  # the environment column is a list of env arguments
    env $environment timeout 30 "$game" >/dev/null 2>"$work/err"
    status=$?
    err=$(cat "$work/err")
    [ "$status" = 1 ] || fail "$case: exit status $status, not 1; stderr: '$err'"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$case: stderr is not one line: '$err'"
    # shellcheck disable=SC2053  # the cause is a pattern
    [[ "$err" == "varnocle: "$cause ]] || fail "$case: the line is not 'varnocle: $cause': '$err'"
done

# The test program's tests, each in a process of its own, on this compositor.
in_process=(Composition.WholeFrameMatchesTheReferencePicture)
if [ -n "$virtual_input" ]; then
    export VARNOCLE_OTHER_CLIENT=$game
    mapfile -t session < <("$tests" --gtest_list_tests --gtest_filter='WaylandSession.*' | sed -n 's/^  //p')
    in_process+=("${session[@]/#/WaylandSession.}")
fi
for test in "${in_process[@]}"; do
    VARNOCLE_TEST_DISPLAY=shared timeout 120 "$tests" --gtest_filter="$test" >"$work/test.out" 2>&1
    status=$?
    if [ "$status" != 0 ] || grep -q '^\[  SKIPPED' "$work/test.out"; then
        fail "$test on $name (status $status):"
        cat "$work/test.out"
    fi
done

# The compositor going away under the running game (last: it takes the
# compositor): one line, status 1, as when the X server goes.
if start_game; then
    kill -TERM "$compositor"
    wait_game "$game_pid"
    err=$(cat "$work/err")
    [ "$status" = 1 ] || fail "compositor gone: exit status $status, not 1; stderr: '$err'"
    [[ "$err" == "varnocle: lost the connection to the Wayland compositor '$wayland_display'"* ]] ||
        fail "compositor gone: the line does not say so: '$err'"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "compositor gone: stderr is not one line: '$err'"
else
    fail "compositor gone: the game did not start: $(cat "$work/err")"
fi

if [ "$failures" -eq 0 ]; then echo "native Wayland on $name: all checks passed"; fi
exit $((failures > 0))
