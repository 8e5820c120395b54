#!/usr/bin/env bash
# The real game binary under its own Xvfb, played with the keyboard: held arrow
# keys move the paddle (and the hidden pointer the game holds at it) to the
# frame's edges and it stops when they are let go; Space lights the boost's red
# glow along the paddle's face as the left button does.
# Usage: keyboard.sh VARNOCLE X11-CLOSE-REQUEST X11-PIXELS
set -uo pipefail
game=$1
pixels=$3
source "$(dirname "$0")/../support/e2e.sh"

game_pid=""
start_xvfb 1280x1024x24
export DISPLAY=$xvfb_display
trap 'kill $xvfb 2>/dev/null; kill "$game_pid" 2>/dev/null' EXIT

# The window shows the frame at its size, at (128, 128) on this screen.
wx=128
wy=128

# Waits up to a minute for a command to succeed; the game answers late on a
# busy machine, and what never happens still fails.
eventually() {
    for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
    return 1
}

pointer_x() { xdotool getmouselocation | grep -oE 'x:[0-9]+' | tr -d x:; }
pointer_y() { xdotool getmouselocation | grep -oE 'y:[0-9]+' | tr -d y:; }
# The running game holds the pointer at its paddle: x 100 of the frame, the paddle's y.
playing() { [ "$(pointer_x)" = $((wx + 100)) ]; }
paddle_at() { [ "$(pointer_y)" = $((wy + $1)) ]; }

# Pixels of the boost's red glow in the band along the face of the paddle
# (frame x 110 to 170), over the paddle's rows.
red_at_paddle() {
    local top=$(($(pointer_y) - 64))
    "$pixels" $((wx + 110)) "$top" 60 128 | {
        for _ in 1 2 3; do read -r _; done
        od -An -v -tu1 | tr -s ' ' '\n' | grep -v '^$' |
            awk 'NR % 3 == 1 { r = $1 } NR % 3 == 2 { g = $1 }
                 NR % 3 == 0 { if (r >= 90 && r > g + 50 && r > $1 + 50) n++ } END { print n + 0 }'
    }
}
glowing() { [ "$(red_at_paddle)" -ge 200 ]; }

log=$(mktemp)
"$game" >/dev/null 2>"$log" &
game_pid=$!
if ! wait_for_window "$game_pid"; then
    fail "no window titled Varnocle appeared; stderr: $(cat "$log")"
else
    xdotool windowfocus --sync "$window"
    # A game that did not have the focus as play began waits, paused, for P.
    if ! eventually playing; then
        xdotool key p
        eventually playing || fail "play did not begin (pointer $(xdotool getmouselocation))"
    fi

    # Held, Down takes the paddle to the frame's last row; let go, it stays.
    xdotool keydown Down
    eventually paddle_at 767 || fail "held Down: the paddle did not reach the bottom (pointer y $(pointer_y))"
    xdotool keyup Down
    # Held, Up takes it all the way back to the first row.
    xdotool keydown Up
    sleep 0.2
    xdotool keyup Up
    # The frame under way when the key came up may still move it.
    sleep 0.5
    stopped=$(pointer_y)
    [ "$stopped" -lt $((wy + 767)) ] || fail "held Up: the paddle did not move up"
    sleep 1
    [ "$(pointer_y)" = "$stopped" ] || fail "let go, the paddle moved on (from $stopped to $(pointer_y))"
    xdotool keydown Up
    eventually paddle_at 0 || fail "held Up: the paddle did not reach the top (pointer y $(pointer_y))"
    xdotool keyup Up
    # Back to the middle for the boost, where the paddle is wholly in view.
    xdotool keydown Down
    eventually eval '[ "$(pointer_y)" -ge $((wy + 300)) ]' || fail "held Down: the paddle did not come back"
    xdotool keyup Down

    # Space held: the red glow along the paddle's face; let go, it is gone.
    before=$(red_at_paddle)
    xdotool keydown space
    eventually glowing || fail "Space held: no red glow at the paddle ($(red_at_paddle) red pixels, $before before)"
    xdotool keyup space
    eventually eval '! glowing' || fail "Space let go: the glow stayed ($(red_at_paddle) red pixels)"

    xdotool key Escape
    for _ in $(seq 600); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    wait "$game_pid"
    status=$?
    [ "$status" = 0 ] || fail "Escape: exit status $status; stderr: $(cat "$log")"
fi
rm -f "$log"

if [ "$failures" -eq 0 ]; then echo "keyboard play: all checks passed"; fi
exit $((failures > 0))
