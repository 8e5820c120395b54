#!/usr/bin/env bash
# The real game keeps the player's settings and records between runs: it starts
# in full screen where the settings say so, writes F11's change back at once,
# keeps the levels reached, and --records shows them without a display.
# Usage: e2e_kept_files.sh VARNOCLE X11-CLOSE-REQUEST
set -uo pipefail
game=$1
source "$(dirname "$0")/support/e2e.sh"
settings=$XDG_CONFIG_HOME/varnocle/settings
records=$XDG_STATE_HOME/varnocle/records

# A machine that has never run the game, and no display.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" --records 2>&1)
status=$?
[ "$status" = 0 ] || fail "--records on a fresh machine: status $status: $out"
[ "$out" = "No records yet. They will be kept in '$records'." ] || fail "--records on a fresh machine said: $out"
[ -e "$XDG_STATE_HOME" ] && fail "--records made $XDG_STATE_HOME"

start_xvfb 1280x1024x24
export DISPLAY=$xvfb_display
trap 'kill $xvfb 2>/dev/null' EXIT

# Waits up to a minute for the game window's geometry to read $1: the stored
# full screen is put back once start-up is over, which on a busy machine takes
# a sanitizer build many seconds.
wait_geometry() {
    for _ in $(seq 600); do
        geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null)
        grep -q "Geometry: $1" <<<"$geometry" && return 0
        sleep 0.1
    done
    return 1
}

mkdir -p "$(dirname "$settings")"
printf '# mine\nfullscreen = on\nmuted = on\n' >"$settings"
log=$(mktemp)
"$game" >/dev/null 2>"$log" &
game_pid=$!
if wait_for_window "$game_pid"; then
    wait_geometry 1280x1024 || fail "the game did not start in full screen: $geometry"
    [ "$(xdotool getwindowname "$window")" = "Varnocle (muted)" ] || fail "the stored mute did not start the game muted"
    xdotool windowfocus --sync "$window"
    xdotool key F11
    wait_geometry 1024x768 || fail "F11 did not leave full screen: $geometry"
    # Three levels up with A. The records are written as soon as a level is
    # reached, before the game ends: each press waits for its level there (a
    # frame takes one A, and on a busy machine a frame may take longer than a
    # hand between presses).
    for level in 1 2 3; do
        xdotool key a
        for _ in $(seq 100); do grep -qs "^highest_level = $level$" "$records" && break; sleep 0.1; done
    done
    grep -qs "^fullscreen = off$" "$settings" || fail "F11 was not kept while the game ran: $(cat "$settings")"
    xdotool key Escape
    for _ in $(seq 300); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game_pid" 2>/dev/null && { kill -9 "$game_pid"; fail "the game did not quit"; }
    wait "$game_pid"
    status=$?
    [ "$status" = 0 ] || fail "exit status $status: $(cat "$log")"
    [ -s "$log" ] && fail "the game said something about its files: $(cat "$log")"
else
    fail "no window titled Varnocle appeared; stderr: $(cat "$log")"
fi
rm -f "$log"

grep -q "^fullscreen = off$" "$settings" || fail "settings after the run: $(cat "$settings")"
grep -q "^muted = on$" "$settings" || fail "the stored mute was not kept: $(cat "$settings")"
grep -q "^highest_level = 3$" "$records" || fail "records after the run: $(cat "$records" 2>&1)"
out=$(env -u DISPLAY "$game" --records 2>&1)
grep -q "^  highest level reached  3$" <<<"$out" || fail "--records after the run said: $out"
ls -A "$(dirname "$settings")" "$(dirname "$records")" | grep -q '\.new$' && fail "a temporary file was left"

if [ "$failures" -eq 0 ]; then echo "kept files: all checks passed"; fi
exit $((failures > 0))
