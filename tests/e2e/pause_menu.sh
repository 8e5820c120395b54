#!/usr/bin/env bash
# The real game's pause menu, on a screen of 800 x 600 where the window shows
# the frame scaled down: P opens it; the keys walk it to a kept replay, which
# plays in the same window and, stopped with Escape, gives the paused run back;
# the mouse clicks Resume; the rumble is switched off and full screen on, both
# kept in the settings;
# Quit ends the game with status 0 and nothing on stderr; and the run's
# replay, the menu and the replay watched in it included, checks as matched.
# Usage: pause_menu.sh VARNOCLE X11-CLOSE-REQUEST
set -uo pipefail
game=$1
source "$(dirname "$0")/../support/e2e.sh"
replays=$XDG_STATE_HOME/varnocle/replays
settings=$XDG_CONFIG_HOME/varnocle/settings

start_xvfb 800x600x24
export DISPLAY=$xvfb_display
log=$(mktemp)
trap 'kill $xvfb 2>/dev/null; rm -f "$log"' EXIT

wait_for_end() {
    for _ in $(seq 600); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$1" 2>/dev/null && { kill -9 "$1"; fail "the game did not end"; }
    wait "$1"
    status=$?
}

wait_for_title() {
    for _ in $(seq 600); do
        xdotool getwindowname "$window" 2>/dev/null | grep -Eq "$1" && return 0
        sleep 0.1
    done
    return 1
}

# Whether the game holds the pointer on the paddle (100 frame pixels in, 78
# window pixels at this scale): it does while the game runs, never while paused.
pointer_held() {
    xdotool mousemove --window "$window" 600 300
    sleep 0.5
    [ "$(xdotool getmouselocation --shell | sed -n 's/^X=//p')" = 78 ]
}

wait_for_play() {
    xdotool mousemove --window "$window" 600 300
    for _ in $(seq 600); do
        [ "$(xdotool getmouselocation --shell | sed -n 's/^X=//p')" = 78 ] && return 0
        sleep 0.1
    done
    fail "the game did not start playing"
}

# A frame point of the menu, clicked in the scaled window.
click_frame() {
    xdotool mousemove --window "$window" $(($1 * 800 / 1024)) $(($2 * 600 / 768)) click 1
}

# A first run, kept as a replay to watch from the menu of the next.
"$game" >/dev/null 2>"$log" &
game_pid=$!
if wait_for_window "$game_pid"; then
    xdotool windowfocus --sync "$window"
    wait_for_play
    sleep 1
    xdotool key a Escape
    wait_for_end "$game_pid"
else
    fail "no game window appeared; stderr: $(cat "$log")"
fi
shopt -s nullglob
kept=("$replays"/*.replay)
[ ${#kept[@]} = 1 ] || fail "the first run left ${#kept[@]} replays"

"$game" >/dev/null 2>"$log" &
game_pid=$!
if wait_for_window "$game_pid"; then
    xdotool windowfocus --sync "$window"
    wait_for_play
    sleep 4
    xdotool key p
    sleep 0.5
    pointer_held && fail "P did not pause"
    # Keys: down twice to Replays, into it, and the newest run is chosen:
    # this one as far as it had gone when it paused, or the first.
    xdotool key --delay 150 Down Down Return
    sleep 0.5
    xdotool key Return
    wait_for_title '^Varnocle replay' || fail "choosing a replay did not play it"
    # Paused in the viewer (P is the viewer's there), so that Escape comes
    # before the replay's end whatever the machine's speed.
    xdotool key p
    wait_for_title '\(paused\)$' || fail "P did not pause the replay"
    xdotool key Escape
    wait_for_title '^Varnocle$' || fail "Escape did not end the replay"
    sleep 0.5
    kill -0 "$game_pid" 2>/dev/null || fail "Escape in the replay ended the game"
    pointer_held && fail "the run did not come back paused"
    # Back to the main screen, the rumble off (the fifth row), then a click
    # on Resume: the main screen's rows lie 40 frame pixels apart from y = 264.
    xdotool key BackSpace
    sleep 0.3
    click_frame 512 424
    sleep 0.5
    # Full screen on (the sixth row): on a screen this size the window keeps
    # its size, so the rows stay where they were.
    click_frame 512 464
    sleep 0.5
    click_frame 512 264
    sleep 0.5
    pointer_held || fail "a click on Resume did not resume"
    sleep 1
    # Quit: from Resume up round to the last row.
    xdotool key p
    sleep 0.5
    xdotool key --delay 150 Up Return
    wait_for_end "$game_pid"
    [ "$status" = 0 ] || fail "Quit: exit status $status"
    [ -s "$log" ] && fail "the game said: $(cat "$log")"
else
    fail "no game window appeared; stderr: $(cat "$log")"
fi

grep -qx 'rumble = off' "$settings" 2>/dev/null || fail "the rumble switched off is not kept: $(cat "$settings" 2>&1)"
grep -qx 'fullscreen = on' "$settings" 2>/dev/null || fail "full screen chosen is not kept: $(cat "$settings" 2>&1)"
run=$(ls -t "$replays"/*.replay | head -n 1)
out=$(env -u DISPLAY "$game" --replay "$run" --check 2>&1)
grep -Eq '^replay matched: [0-9]+ frames$' <<<"$out" || fail "the run's replay after the menu: $out"

if [ "$failures" -eq 0 ]; then echo "pause menu: all checks passed"; fi
exit $((failures > 0))
