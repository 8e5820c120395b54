#!/usr/bin/env bash
# Takes a picture of the running game for people to look at.
#   tools/screenshot.sh OUT.png
# Starts build/varnocle (or $VARNOCLE_BIN) on a private Xvfb, waits until
# start-up is past, grabs the game window, ends the game with Escape and checks
# that it exits with status 0. $SCREENSHOT_DELAY seconds of play (default 2)
# pass before the picture is taken.
# Needs the Debian packages xvfb, xdotool and imagemagick (for import).
set -euo pipefail

if [ $# -ne 1 ]; then
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
out=$1
root=$(cd "$(dirname "$0")/.." && pwd)
game=${VARNOCLE_BIN:-$root/build/varnocle}
delay=${SCREENSHOT_DELAY:-2}

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 1; }
done
[ -x "$game" ] || { echo "screenshot: no game at $game (build it first)" >&2; exit 1; }

xvfb=""
game_pid=""
fifo=$(mktemp -u)
# The picture shows the game as it starts for anyone: not in the full screen
# or with the records of whoever takes it.
home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -f "$fifo"
    rm -rf "$home"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and tells it on the descriptor.
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"
export DISPLAY=":$number"

"$game" &
game_pid=$!

# The window appears before the textures are computed. Start-up ends by
# putting the pointer on the player's paddle, 100 pixels in from the window's
# left edge and halfway down: that is the sign the game is running.
window=""
running=""
for _ in $(seq 600); do
    kill -0 "$game_pid" 2>/dev/null || { wait "$game_pid" || true; game_pid=""; echo "screenshot: the game ended during start-up" >&2; exit 1; }
    [ -z "$window" ] && window=$(xdotool search --name '^Varnocle$' 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ]; then
        geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null || true)
        window_x=$(sed -n 's/^X=//p' <<<"$geometry")
        window_y=$(sed -n 's/^Y=//p' <<<"$geometry")
        window_height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
        pointer=$(xdotool getmouselocation --shell 2>/dev/null || true)
        pointer_x=$(sed -n 's/^X=//p' <<<"$pointer")
        pointer_y=$(sed -n 's/^Y=//p' <<<"$pointer")
        if [ -n "$window_x" ] && [ -n "$pointer_x" ] && [ "$pointer_x" -eq $((window_x + 100)) ] &&
            [ "$pointer_y" -eq $((window_y + window_height / 2)) ]; then
            running=yes
            break
        fi
    fi
    sleep 0.1
done
[ -n "$window" ] || { echo "screenshot: the game window never appeared" >&2; exit 1; }
[ -n "$running" ] || { echo "screenshot: start-up did not finish within a minute" >&2; exit 1; }

sleep "$delay"
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"

xdotool key --window "$window" Escape
status=0
wait "$game_pid" || status=$?
game_pid=""
if [ "$status" -ne 0 ]; then
    echo "screenshot: the game exited with status $status" >&2
    exit 1
fi
echo "screenshot: wrote $out"
