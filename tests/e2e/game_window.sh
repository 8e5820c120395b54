#!/usr/bin/env bash
# The real game binary under its own Xvfb: the titled 1024 x 768 window appears,
# and Escape, a close request and SIGTERM during start-up each end it with
# status 0. What stops the game
# (no display, an old driver and so on) is failures.sh's part.
# Usage: game_window.sh VARNOCLE X11-CLOSE-REQUEST
set -uo pipefail
game=$1
close_request=$2
source "$(dirname "$0")/../support/e2e.sh"

start_xvfb 1280x1024x24
export DISPLAY=$xvfb_display
trap 'kill $xvfb 2>/dev/null' EXIT

# Starts the game and waits for its window; sets game_pid and window.
start_game() {
    "$game" >/dev/null 2>"$1" &
    game_pid=$!
    wait_for_window "$game_pid"
}

# Waits for the game to end; sets status to its exit status, or "hung".
wait_game() {
    for _ in $(seq 1200); do
        if ! kill -0 "$game_pid" 2>/dev/null; then wait "$game_pid"; status=$?; return; fi
        sleep 0.1
    done
    kill -9 "$game_pid" 2>/dev/null; status=hung
}

log=$(mktemp)
if start_game "$log"; then
    geometry=$(xdotool getwindowgeometry "$window")
    grep -q "Geometry: 1024x768" <<<"$geometry" || fail "window geometry: $geometry"
    grep -q "Position: 128,128" <<<"$geometry" || fail "window is not centred on 1280x1024: $geometry"
    xdotool windowfocus --sync "$window" key Escape
    wait_game
    [ "$status" = 0 ] || fail "Escape: exit status $status; stderr: $(cat "$log")"
else
    fail "no window titled Varnocle appeared; stderr: $(cat "$log")"
fi

if start_game "$log"; then
    "$close_request" "$window"
    wait_game
    [ "$status" = 0 ] || fail "close request: exit status $status; stderr: $(cat "$log")"
else
    fail "no window titled Varnocle appeared the second time; stderr: $(cat "$log")"
fi

# SIGTERM while the textures are computed (the window is up long before play)
# ends the game as it does at a frame: status 0, nothing said, and the
# player's files as they were.
settings=$XDG_CONFIG_HOME/varnocle/settings
records=$XDG_STATE_HOME/varnocle/records
mkdir -p "$(dirname "$settings")" "$(dirname "$records")"
printf '# kept as it is\nfullscreen = off\nmuted = off\n' >"$settings"
printf 'highest_level = 4\nlongest_rally = 9\ngames_played = 2\npoints_won = 7\n' >"$records"
cp "$settings" "$settings.before"
cp "$records" "$records.before"
if start_game "$log"; then
    kill -TERM "$game_pid"
    wait_game
    [ "$status" = 0 ] || fail "SIGTERM during start-up: exit status $status; stderr: $(cat "$log")"
    [ -s "$log" ] && fail "SIGTERM during start-up: the game said: $(cat "$log")"
    cmp -s "$settings" "$settings.before" || fail "SIGTERM during start-up changed the settings: $(cat "$settings")"
    cmp -s "$records" "$records.before" || fail "SIGTERM during start-up changed the records: $(cat "$records")"
else
    fail "no window titled Varnocle appeared the third time; stderr: $(cat "$log")"
fi
rm -f "$log"

if [ "$failures" -eq 0 ]; then echo "game window: all checks passed"; fi
exit $((failures > 0))
