#!/usr/bin/env bash
# The real game on a screen smaller than its frame: the window opens at the
# largest 4:3 size the screen holds, in full view, goes full screen and back on
# F11, and Escape still ends it with status 0 and nothing on stderr.
# Usage: small_screen.sh VARNOCLE X11-CLOSE-REQUEST
set -uo pipefail
game=$1
source "$(dirname "$0")/../support/e2e.sh"

start_xvfb 800x600x24
export DISPLAY=$xvfb_display
log=$(mktemp)
# A sanitizer build lists the leak suppressions it used at exit; that is the
# build's report, not the game's.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
trap 'kill $xvfb 2>/dev/null; rm -f "$log"' EXIT

"$game" >/dev/null 2>"$log" &
game_pid=$!

if wait_for_window "$game_pid"; then
    geometry=$(xdotool getwindowgeometry "$window")
    grep -q "Geometry: 800x600" <<<"$geometry" || fail "window geometry on 800x600: $geometry"
    grep -q "Position: 0,0" <<<"$geometry" || fail "window position on 800x600: $geometry"
    xdotool windowfocus --sync "$window" key F11
    sleep 0.5
    xdotool key F11
    sleep 0.5
    geometry=$(xdotool getwindowgeometry "$window")
    grep -q "Geometry: 800x600" <<<"$geometry" || fail "window geometry after F11 twice: $geometry"
    xdotool key Escape
    status=hung
    for _ in $(seq 1200); do
        if ! kill -0 "$game_pid" 2>/dev/null; then wait "$game_pid"; status=$?; break; fi
        sleep 0.1
    done
    [ "$status" = hung ] && kill -9 "$game_pid" 2>/dev/null
    [ "$status" = 0 ] || fail "Escape: exit status $status; stderr: $(cat "$log")"
    [ ! -s "$log" ] || fail "stderr is not empty: $(cat "$log")"
else
    kill -9 "$game_pid" 2>/dev/null
    fail "no window titled Varnocle appeared; stderr: $(cat "$log")"
fi

if [ "$failures" -eq 0 ]; then echo "small screen: all checks passed"; fi
exit $((failures > 0))
