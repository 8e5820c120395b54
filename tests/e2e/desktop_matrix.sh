#!/usr/bin/env bash
# The real game under the window managers and compositors players run, on a
# normal screen (1280 x 1024) and on a small one with a 32-row panel
# (1366 x 768): where the window lands with its frame, the focus at start, the
# pause and the pointer when another window takes the focus, P, F11 and back,
# the cost of a paused game behind another window and minimised, and the close
# box. Prints a line of figures per desktop and screen.
# Usage: desktop_matrix.sh BUILD-DIR [DESKTOP[:normal]...]
#   DESKTOP: openbox xfwm4 metacity mutter-x11 mutter-xwayland sway-xwayland
#   weston-xwayland, or "all" for every one installed, each on both screens
#   (":normal": on the normal one only). By default what CI runs: openbox, and
#   sway-xwayland on the normal screen. Those not installed are skipped.
set -uo pipefail
build=$1
shift
game=$build/varnocle
close_request=$build/tests/x11-close-request
client=$build/tests/x11-desktop-client
here=$(dirname "$0")
source "$here/../support/e2e.sh"
source "$here/../support/desktops.sh"

desktops=("$@")
[ ${#desktops[@]} -eq 0 ] && desktops=(openbox sway-xwayland:normal)
[ "${desktops[0]}" = all ] &&
    desktops=(openbox xfwm4 metacity mutter-x11 mutter-xwayland sway-xwayland weston-xwayland)

# A sanitizer build lists the leak suppressions it used at exit; that is the
# build's report, not the game's.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

helpers=()
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
    helpers=()
    stop_desktop
}
trap cleanup EXIT

# The client area of a window: sets cx, cy, cw, ch.
client_area() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null)
    cx=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
    cy=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
    cw=$(awk '/Width:/ {print $NF}' <<<"$info")
    ch=$(awk '/Height:/ {print $NF}' <<<"$info")
}

# The frame's extents (left right top bottom), 0 where the manager names none.
frame_extents() {
    local values
    values=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -oE '[0-9]+, [0-9]+, [0-9]+, [0-9]+' | tr -d ,)
    echo "${values:-0 0 0 0}"
}

# The work area: x y w h, the whole screen where no manager publishes one.
work_area() {
    local values
    values=$(xprop -root _NET_WORKAREA 2>/dev/null | grep -oE '[0-9]+, [0-9]+, [0-9]+, [0-9]+' | head -n1 | tr -d ,)
    [ -n "$values" ] && { echo "$values"; return; }
    xdotool getdisplaygeometry | awk '{print 0, 0, $1, $2}'
}

# Starts the desktop client helper with the arguments; waits up to 15 s for
# its word, which it leaves in the file.
start_client() {
    local file=$1
    shift
    : >"$file"
    "$client" "$@" >"$file" &
    helpers+=($!)
    for _ in $(seq 150); do [ -s "$file" ] && return 0; sleep 0.1; done
    return 1
}

pointer() { xdotool getmouselocation | grep -oE 'x:[0-9]+ y:[0-9]+'; }

# CPU time of a process in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The process's share of one core over some seconds, in per cent.
cpu_share() {
    local pid=$1 seconds=$2 before after hz
    hz=$(getconf CLK_TCK)
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.1f", 100 * t / hz / s}'
}

# Waits up to a minute for a command to succeed, running it afresh each time.
# Window managers and the game answer late on a busy machine; what never
# happens still fails, only later.
eventually() {
    for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
    return 1
}

# Whether the window $1 has the keyboard focus.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }

# Whether the pointer is at the paddle's x in the window where it is now: a
# window manager may place the window after it first appears.
at_paddle() {
    local x
    client_area "$window"
    x=$(pointer | grep -oE 'x:[0-9]+' | tr -d x:)
    local d=$((x - cx - 100 * cw / 1024))
    [ "${d#-}" -le 1 ]
}

covers_screen() {
    client_area "$window"
    read -r sw sh < <(xdotool getdisplaygeometry)
    [ "$cx" -le 0 ] && [ "$cy" -le 0 ] && [ $((cx + cw)) -ge "$sw" ] && [ $((cy + ch)) -ge "$sh" ]
}

near_place() {
    client_area "$window"
    local dx=$((cx - $1)) dy=$((cy - $2))
    [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] && [ "$cw" = "$3" ] && [ "$ch" = "$4" ]
}

# One desktop on one screen: the checks, then a line of figures.
check() {
    local desktop=$1 geometry=$2 panel=$3 where="$1 $2${3:+ panel $3}"
    if ! start_desktop "$desktop" "$geometry"; then
        fail "$where: the desktop did not start"
        stop_desktop
        return
    fi
    local log said
    log=$(mktemp)
    said=$(mktemp)
    if [ -n "$panel" ]; then
        start_client "$said" panel "$panel" || fail "$where: the panel did not start"
    fi
    "$game" >/dev/null 2>"$log" &
    game_pid=$!
    if ! wait_for_window "$game_pid"; then
        fail "$where: no game window; stderr: $(cat "$log")"
        game_pid=""
        cleanup
        return
    fi
    # Start-up: the window appears at once; play begins once the textures are
    # made, with the pointer put at the paddle (x = 100 of the frame).
    # weston gives X clients no keyboard, and its Xwayland does not survive a
    # pointer warp: there only the placement and the close box are checked.
    local full=yes
    [ "$desktop" = weston-xwayland ] && full=""
    if [ -n "$full" ]; then
        eventually at_paddle ||
            fail "$where: play did not begin (pointer $(pointer), window ${cw}x${ch}+${cx}+${cy})"
    else
        sleep 8
    fi

    # The whole window, frame included, on the work area.
    client_area "$window"
    local wx wy ww wh l r t b placed
    read -r wx wy ww wh < <(work_area)
    read -r l r t b < <(frame_extents "$window")
    placed="${cw}x${ch}+${cx}+${cy} frame $l,$r,$t,$b"
    if [ $((cx - l)) -lt "$wx" ] || [ $((cy - t)) -lt "$wy" ] || [ $((cx + cw + r)) -gt $((wx + ww)) ] ||
        [ $((cy + ch + b)) -gt $((wy + wh)) ]; then
        fail "$where: the window $placed leaves the work area ${ww}x${wh}+${wx}+${wy}"
    fi
    local home_x=$cx home_y=$cy home_w=$cw home_h=$ch
    [ -z "$full" ] || has_focus "$window" ||
        fail "$where: the game does not have the focus at start"

    # Another window takes the focus: the game pauses and leaves the pointer alone.
    local other busy="?" behind="?" minimised="?" restore="-"
    busy=$(cpu_share "$game_pid" 1.5)
    if [ -n "$full" ] && start_client "$said" window && other=$(cat "$said") && [ -n "$other" ]; then
        desktop_focus "$other"
        eventually has_focus "$other" || fail "$where: the other window got no focus"
        sleep 0.5
        xdotool mousemove 5 5
        local theirs
        theirs=$(pointer)
        behind=$(cpu_share "$game_pid" 3)
        [ "$(pointer)" = "$theirs" ] || fail "$where: the game took the pointer from the other window ($theirs, then $(pointer))"
        # Back in the game: still paused, the pointer free, until P.
        desktop_focus "$window"
        eventually has_focus "$window" || fail "$where: the game got no focus back"
        # A running game holds the pointer at its paddle's x; the player's hand
        # puts it in the middle. (Under Xwayland the X pointer may also snap to
        # where the compositor has its own, which is not the game's doing: only
        # the paddle tells.)
        xdotool mousemove $((home_x + home_w / 2)) $((home_y + home_h / 2))
        theirs=$(pointer)
        sleep 1
        ! at_paddle || fail "$where: the game resumed without P (pointer $theirs, then $(pointer))"
        xdotool key p
        # The game's next frame takes the pointer back; under a compositor on
        # a loaded machine that frame may be seconds away.
        eventually at_paddle || fail "$where: P did not resume the game (pointer $theirs, then $(pointer))"
    fi

    # F11 and back, twice: full screen covers the screen, and the window comes
    # back where it was.
    local round
    [ -n "$full" ] || restore="(no keyboard here)"
    for round in ${full:+1 2}; do
        xdotool key F11
        eventually covers_screen || fail "$where: F11 did not cover the screen (${cw}x${ch}+${cx}+${cy})"
        sleep 0.5
        xdotool key F11
        if eventually near_place "$home_x" "$home_y" "$home_w" "$home_h"; then
            restore="$((cx - home_x)),$((cy - home_y))"
        else
            sleep 2
            client_area "$window"
            restore="$((cx - home_x)),$((cy - home_y))"
            fail "$where: F11 twice left the window at ${cw}x${ch}+${cx}+${cy}, not ${home_w}x${home_h}+${home_x}+${home_y}"
        fi
        sleep 0.5
    done

    # Minimised: the game costs nothing; restored, it is there again.
    [ -n "$full" ] && xdotool windowminimize "$window" 2>/dev/null
    sleep 1
    if xwininfo -id "$window" | grep -q IsViewable; then
        minimised="(no minimise here)"
    else
        minimised=$(cpu_share "$game_pid" 3)%
    fi
    xdotool windowactivate "$window" 2>/dev/null || xdotool windowmap "$window"

    # The window manager's close box ends the game with status 0.
    "$close_request" "$window"
    local status=hung
    for _ in $(seq 150); do
        if ! kill -0 "$game_pid" 2>/dev/null; then wait "$game_pid"; status=$?; break; fi
        sleep 0.1
    done
    [ "$status" = 0 ] || fail "$where: the close box gave status $status; stderr: $(cat "$log")"
    [ "$status" = hung ] || game_pid=""
    echo "desktop: $where: placed $placed, work ${ww}x${wh}+${wx}+${wy}; cpu running $busy%," \
        "paused behind $behind%, minimised $minimised; F11 twice back by $restore"
    rm -f "$log" "$said"
    cleanup
}

for entry in "${desktops[@]}"; do
    desktop=${entry%:normal}
    if ! desktop_available "$desktop"; then
        echo "desktop: $desktop: not installed, skipped"
        continue
    fi
    check "$desktop" 1280x1024 ""
    [ "$entry" = "$desktop" ] && check "$desktop" 1366x768 32
done

if [ "$failures" -eq 0 ]; then echo "desktop matrix: all checks passed"; fi
exit $((failures > 0))
