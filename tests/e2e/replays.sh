#!/usr/bin/env bash
# The real game keeps every run as a replay and plays one back to the bit:
# --replays lists them without a display; --replay FILE --check plays one with
# no display at all; --replay FILE shows it in a window where P pauses the
# viewer, the right arrow plays faster, Escape stops, and the player's pointer
# is left alone and never reaches the game; a damaged file is refused in one
# line naming it; a run killed with SIGKILL leaves the replay it handed over
# when it paused.
# Usage: replays.sh VARNOCLE X11-CLOSE-REQUEST
set -uo pipefail
game=$1
source "$(dirname "$0")/../support/e2e.sh"
replays=$XDG_STATE_HOME/varnocle/replays

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" --replays 2>&1)
[ "$out" = "No replays yet. They will be kept in '$replays'." ] || fail "--replays on a fresh machine said: $out"

start_xvfb 1280x1024x24
export DISPLAY=$xvfb_display
trap 'kill $xvfb 2>/dev/null' EXIT

# Waits up to a minute for the game (pid $1) to end; sets status to its exit status.
wait_for_end() {
    for _ in $(seq 600); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$1" 2>/dev/null && { kill -9 "$1"; fail "the game did not end"; }
    wait "$1"
    status=$?
}

# Waits up to a minute for a window title matching $1.
wait_for_title() {
    for _ in $(seq 600); do
        xdotool getwindowname "$window" 2>/dev/null | grep -Eq "$1" && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to a minute for the game in $window to play: start-up ends by
# putting the pointer on the paddle, 100 pixels into the window.
wait_for_play() {
    local wx
    xdotool mousemove --window "$window" 600 600
    wx=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^X=//p')
    for _ in $(seq 600); do
        [ "$(xdotool getmouselocation --shell | sed -n 's/^X=//p')" = $((wx + 100)) ] && return 0
        sleep 0.1
    done
    fail "the game did not start playing"
}

# The frames column of --replays for a file name.
frames_of() {
    env -u DISPLAY "$game" --replays | awk -v name="'$1'" '$6 == name { print $3 }'
}

# A short game: the pointer moves, A twice, a pause, then Escape.
log=$(mktemp)
"$game" >/dev/null 2>"$log" &
game_pid=$!
if wait_for_window "$game_pid"; then
    xdotool windowfocus --sync "$window"
    wait_for_play
    for y in 100 300 500 200 600 384; do
        xdotool mousemove --window "$window" 100 "$y"
        sleep 0.2
    done
    xdotool key a
    sleep 0.3
    xdotool key a p
    sleep 0.3
    xdotool key p Escape
    wait_for_end "$game_pid"
    [ "$status" = 0 ] || fail "the recorded game ended with status $status: $(cat "$log")"
    [ -s "$log" ] && fail "the recorded game said: $(cat "$log")"
else
    fail "no game window appeared; stderr: $(cat "$log")"
fi
shopt -s nullglob
kept=("$replays"/*.replay)
[ ${#kept[@]} = 1 ] || fail "the run left ${#kept[@]} replays: ${kept[*]}"
file=${kept[0]:-none}
name=$(basename "$file")
listing=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" --replays 2>&1)
frames=$(frames_of "$name")
# The A key's levels are no record: the run is listed at level 0, and so is
# no record run.
grep -Eq "^  [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} +[0-9]+ +0 +[0-9]+  '$name'$" <<<"$listing" ||
    fail "--replays said: $listing"

# Checked with no display at all.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" --replay "$file" --check 2>"$log")
status=$?
[ "$status" = 0 ] && [ "$out" = "replay matched: $frames frames" ] ||
    fail "--check: status $status: $out; stderr: $(cat "$log")"
[ -s "$log" ] && fail "--check said on stderr: $(cat "$log")"

# Where there is neither an OpenGL context without a display (none of EGL's
# vendors found here) nor a display, one line says both.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent \
    "$game" --replay "$file" --check 2>&1)
status=$?
[ "$status" = 1 ] && [ "$out" = "varnocle: cannot open a display: DISPLAY is not set (nor is there an OpenGL context without a display: EGL offers no surfaceless platform)" ] ||
    fail "--check with no context at all: status $status: $out"

# Watched: the viewer pauses and plays faster, and the pointer it leaves
# alone moves over the window without reaching the game.
"$game" --replay "$file" >"$log.out" 2>"$log" &
viewer=$!
if wait_for_window "$viewer" '^Varnocle replay'; then
    xdotool windowfocus --sync "$window"
    xdotool key p
    wait_for_title '\(paused\)$' || fail "P did not pause the viewer"
    xdotool mousemove --window "$window" 700 600 click 1
    sleep 0.5
    location=$(xdotool getmouselocation --shell)
    eval "$location"
    read -r wx wy < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/^[XY]=/ { printf "%s ", $2 }')
    [ "$X" = $((wx + 700)) ] && [ "$Y" = $((wy + 600)) ] || fail "the viewer moved the pointer: $location"
    xdotool key p
    wait_for_title '^Varnocle replay$' || fail "P did not resume the viewer"
    xdotool keydown f
    sleep 1
    xdotool keyup f
    wait_for_end "$viewer"
    [ "$status" = 0 ] && [ "$(cat "$log.out")" = "replay matched: $frames frames" ] ||
        fail "watched: status $status: $(cat "$log.out"); stderr: $(cat "$log")"
else
    fail "no replay window appeared; stderr: $(cat "$log")"
fi

# Escape stops the viewer, and so does Backspace (the page's Escape pauses);
# what was played matched.
for stop_key in Escape BackSpace; do
    "$game" --replay "$file" >"$log.out" 2>"$log" &
    viewer=$!
    if wait_for_window "$viewer" '^Varnocle replay'; then
        xdotool windowfocus --sync "$window" key "$stop_key"
        wait_for_end "$viewer"
        [ "$status" = 0 ] && grep -Eq "^replay stopped after [0-9]+ of $frames frames, all of them as recorded$" "$log.out" ||
            fail "stopped by $stop_key: status $status: $(cat "$log.out"); stderr: $(cat "$log")"
    else
        fail "no replay window appeared; stderr: $(cat "$log")"
    fi
done

# A file cut short is refused in one line that names it, watched or checked.
head -c 100 "$file" >"$test_home/cut.replay"
for mode in --check ""; do
    out=$("$game" --replay "$test_home/cut.replay" $mode 2>&1)
    status=$?
    [ "$status" = 1 ] && [ "$out" = "varnocle: cannot play '$test_home/cut.replay': it is cut short" ] ||
        fail "a cut file ${mode:-watched}: status $status: $out"
done

# Killed while paused: the run handed its replay over at the pause.
"$game" >/dev/null 2>"$log" &
game_pid=$!
if wait_for_window "$game_pid"; then
    xdotool windowfocus --sync "$window"
    wait_for_play
    sleep 1
    xdotool key p
    for _ in $(seq 300); do
        kept=("$replays"/*.replay)
        [ ${#kept[@]} = 2 ] && break
        sleep 0.1
    done
    sleep 0.5
    kill -9 "$game_pid"
    wait "$game_pid" 2>/dev/null
    killed=$(ls -t "$replays"/*.replay | head -n 1)
    [ "$killed" != "$file" ] || fail "the killed run left no replay"
    out=$(env -u DISPLAY "$game" --replay "$killed" --check 2>&1)
    [ "$out" = "replay matched: $(frames_of "$(basename "$killed")") frames" ] ||
        fail "the killed run's replay: $out"
    ls -A "$replays" | grep -q '\.new$' && fail "a temporary file was left"
else
    fail "no game window appeared; stderr: $(cat "$log")"
fi
# Given as the only argument (a drag onto the program, "Open with"), the
# replay plays in the viewer. One that cannot be played is one line, and the
# game starts as it would without it; the file stays as it was, where it was.
"$game" "$file" >"$log.out" 2>"$log" &
viewer=$!
if wait_for_window "$viewer" '^Varnocle replay'; then
    xdotool windowfocus --sync "$window" key Escape
    wait_for_end "$viewer"
    [ "$status" = 0 ] && grep -Eq "^replay stopped after [0-9]+ of $frames frames, all of them as recorded$" "$log.out" &&
        [ ! -s "$log" ] || fail "the only argument: status $status: $(cat "$log.out"); stderr: $(cat "$log")"
else
    fail "the only argument: no replay window appeared; stderr: $(cat "$log")"
fi
cp "$test_home/cut.replay" "$test_home/cut.copy"
"$game" "$test_home/cut.replay" >"$log.out" 2>"$log" &
game_pid=$!
if wait_for_window "$game_pid"; then
    xdotool windowfocus --sync "$window" key Escape
    wait_for_end "$game_pid"
    [ "$status" = 0 ] && [ "$(cat "$log")" = "varnocle: cannot play '$test_home/cut.replay': it is cut short" ] ||
        fail "a cut file as the only argument: status $status; stderr: $(cat "$log")"
    cmp -s "$test_home/cut.replay" "$test_home/cut.copy" || fail "the cut file given as the argument was changed"
    [ "$(ls "$test_home" | grep -c '^cut\.')" = 2 ] || fail "files beside the cut one: $(ls "$test_home")"
else
    fail "a cut file as the only argument: no game window appeared; stderr: $(cat "$log")"
fi

rm -f "$log" "$log.out"

if [ "$failures" -eq 0 ]; then echo "replays: all checks passed"; fi
exit $((failures > 0))
