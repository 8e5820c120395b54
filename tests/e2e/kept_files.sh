#!/usr/bin/env bash
# The real game keeps the player's settings and records between runs: it starts
# in full screen where the settings say so, writes F11's change back at once,
# keeps the levels reached, and --records shows them without a display. Another
# program holding the folders' locks delays neither start-up nor --records, and
# a folder of the game's that is a plain file is one line.
# Usage: kept_files.sh VARNOCLE X11-CLOSE-REQUEST
set -uo pipefail
game=$1
source "$(dirname "$0")/../support/e2e.sh"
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
log=$(mktemp)
trap 'kill $xvfb 2>/dev/null; rm -f "$log"' EXIT

# Starts the game (environment first, as env takes them) with stderr to $log,
# without the locks this script may hold, and waits for its window; sets
# game_pid, window and took, the milliseconds until the window appeared.
start_game() {
    local started
    started=$(date +%s%N)
    env "$@" "$game" >/dev/null 2>"$log" 8<&- 9<&- &
    game_pid=$!
    wait_for_window "$game_pid" || return 1
    took=$((($(date +%s%N) - started) / 1000000))
}

# Escape, and the game's end; sets status to its exit status, or "hung".
quit_game() {
    xdotool windowfocus --sync "$window"
    xdotool key Escape
    for _ in $(seq 300); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$game_pid" 2>/dev/null; then
        kill -9 "$game_pid"
        status=hung
        return
    fi
    wait "$game_pid"
    status=$?
}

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
if start_game; then
    unlocked_took=$took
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
    quit_game
    [ "$status" = 0 ] || fail "exit status $status: $(cat "$log")"
    [ -s "$log" ] && fail "the game said something about its files: $(cat "$log")"
else
    fail "no window titled Varnocle appeared; stderr: $(cat "$log")"
fi

grep -q "^fullscreen = off$" "$settings" || fail "settings after the run: $(cat "$settings")"
grep -q "^muted = on$" "$settings" || fail "the stored mute was not kept: $(cat "$settings")"
grep -q "^highest_level = 3$" "$records" || fail "records after the run: $(cat "$records" 2>&1)"
out=$(env -u DISPLAY "$game" --records 2>&1)
grep -q "^  highest level reached  3$" <<<"$out" || fail "--records after the run said: $out"
ls -A "$(dirname "$settings")" "$(dirname "$records")" | grep -q '\.new$' && fail "a temporary file was left"

# Another program holds the locks of both folders for the whole run. Files are
# replaced whole, so nothing that only reads takes a lock: the window comes as
# soon as without them (a start-up that waited would take 5 s a file longer;
# the margin is generous for a busy machine), and --records reads the records
# and says nothing of a lock.
exec 8<"$(dirname "$settings")" 9<"$(dirname "$records")"
if ! { flock 8 && flock 9; }; then fail "cannot lock the game's folders for the test"; fi
if start_game; then
    [ "$took" -lt $((unlocked_took + 5000)) ] ||
        fail "with the folders locked the window took $took ms, against $unlocked_took ms without"
    out=$(env -u DISPLAY timeout 60 "$game" --records 2>&1 8<&- 9<&-)
    grep -q "^  highest level reached  3$" <<<"$out" || fail "--records with the folders locked said: $out"
    grep -q "^varnocle:" <<<"$out" && fail "--records with the folders locked said: $out"
    quit_game
    [ "$status" = 0 ] || fail "with the folders locked: exit status $status: $(cat "$log")"
    [ -s "$log" ] && fail "with the folders locked the game said: $(cat "$log")"
else
    fail "with the folders locked no window appeared; stderr: $(cat "$log")"
fi
exec 8<&- 9<&-

# The settings' folder is a plain file: one line naming it, the game plays,
# and the file is left as it was.
plain_config=$(mktemp -d)
printf 'mine\n' >"$plain_config/varnocle"
if start_game XDG_CONFIG_HOME="$plain_config"; then
    quit_game
    [ "$status" = 0 ] || fail "settings' folder a plain file: exit status $status: $(cat "$log")"
    [ "$(cat "$log")" = "varnocle: '$plain_config/varnocle' is not a folder; the game keeps nothing there this run" ] ||
        fail "settings' folder a plain file: stderr is not the one line: $(cat "$log")"
    [ "$(cat "$plain_config/varnocle")" = mine ] || fail "the plain file in the folder's place was changed"
else
    fail "settings' folder a plain file: no window appeared; stderr: $(cat "$log")"
fi
# The same for the records' folder and --records.
out=$(env -u DISPLAY XDG_STATE_HOME="$plain_config" "$game" --records 2>"$log")
[ "$(cat "$log")" = "varnocle: '$plain_config/varnocle' is not a folder; the game keeps nothing there this run" ] ||
    fail "records' folder a plain file: stderr of --records is not the one line: $(cat "$log")"
[ "$out" = "No records: none can be kept in '$plain_config/varnocle/records' as it is." ] ||
    fail "records' folder a plain file: --records said: $out"
rm -rf "$plain_config"

if [ "$failures" -eq 0 ]; then echo "kept files: all checks passed"; fi
exit $((failures > 0))
