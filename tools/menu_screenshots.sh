#!/usr/bin/env bash
# Takes a picture of each screen of the pause menu for people to look at.
#   tools/menu_screenshots.sh OUTDIR
# Plays two short runs of build/varnocle (or $VARNOCLE_BIN) on a private Xvfb
# in a home of their own, so that the records and the replays have something
# to show, then pauses the second and walks the menu: OUTDIR/menu-main.png,
# menu-records.png, menu-replays.png, menu-sound.png, menu-controls.png, and
# menu-800x600.png, the main screen in a window that shows the frame scaled
# down to 800 x 600.
# Needs the Debian packages xvfb, xdotool and imagemagick (for import).
set -euo pipefail

if [ $# -ne 1 ]; then
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
out=$1
root=$(cd "$(dirname "$0")/.." && pwd)
game=${VARNOCLE_BIN:-$root/build/varnocle}

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "menu_screenshots: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 1; }
done
[ -x "$game" ] || { echo "menu_screenshots: no game at $game (build it first)" >&2; exit 1; }
mkdir -p "$out"

xvfb=""
game_pid=""
home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state
export SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=disabled:
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

start_screen() {
    local fifo number
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb=$!
    read -r number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$number"
    sleep 0.5
}

# Starts the game and waits until it plays: start-up ends by putting the
# pointer on the paddle, 100 frame pixels into the window ($1 window pixels).
start_game() {
    "$game" >/dev/null &
    game_pid=$!
    window=""
    for _ in $(seq 600); do
        window=$(xdotool search --name '^Varnocle' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "menu_screenshots: no game window" >&2; exit 1; }
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 500 300
    local left
    left=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^X=//p')
    for _ in $(seq 600); do
        [ "$(xdotool getmouselocation --shell | sed -n 's/^X=//p')" = $((left + $1)) ] && return 0
        sleep 0.1
    done
    echo "menu_screenshots: the game did not start playing" >&2
    exit 1
}

end_game() {
    xdotool key --delay 150 Escape
    wait "$game_pid" || true
    game_pid=""
}

shot() {
    sleep 1.5
    import -window "$window" "$out/$1"
    echo "menu_screenshots: wrote $out/$1"
}

start_screen 1280x1024x24
# Two runs to list: one that moved up two levels, one of a few seconds.
start_game 100
sleep 2
xdotool key --delay 150 a
sleep 2
xdotool key --delay 150 a
sleep 2
end_game
start_game 100
sleep 5
end_game

start_game 100
sleep 2
xdotool key --delay 150 p
xdotool mousemove --window "$window" 1000 700
shot menu-main.png
xdotool key --delay 150 Down Return
shot menu-records.png
xdotool key --delay 150 BackSpace Down Return
shot menu-replays.png
xdotool key --delay 150 BackSpace Down Return
shot menu-sound.png
xdotool key --delay 150 BackSpace Down Down Down Return
shot menu-controls.png
end_game

start_screen 800x600x24
start_game 78
sleep 2
xdotool key --delay 150 p
xdotool mousemove --window "$window" 780 580
shot menu-800x600.png
end_game
