# Window managers and compositors for tests that run the game the way players
# do: sourced, not run. Needs support/e2e.sh sourced first (start_xvfb).
#
#   start_desktop NAME WIDTHxHEIGHT   starts it; exports DISPLAY (and XAUTHORITY
#                                     where the server wants a cookie) for the game
#   desktop_focus WINDOW              gives a window the focus, as a click does
#   stop_desktop                      ends whatever start_desktop started
#
# NAME is one of: bare (an X server and nothing else), openbox, xfwm4, metacity,
# mutter-x11 (each on an Xvfb of that size), and mutter-xwayland, sway-xwayland,
# weston-xwayland (a headless Wayland compositor with a monitor of that size,
# the game on its Xwayland). Wayland sockets are named wl-desktop-*, so several
# of these can run on one machine beside other people's.

desktop_pids=()
desktop_dir=""

# Whether a program is installed for the named desktop.
desktop_available() {
    case $1 in
        bare) command -v Xvfb ;;
        openbox | xfwm4 | metacity) command -v "$1" && command -v Xvfb ;;
        mutter-x11 | mutter-xwayland) command -v mutter && command -v Xwayland ;;
        sway-xwayland) command -v sway && command -v Xwayland ;;
        weston-xwayland) command -v weston && command -v Xwayland ;;
        *) return 1 ;;
    esac >/dev/null
}

# Waits up to a minute (a busy machine starts a compositor slowly) for a window
# manager to name its check window on the root.
wait_for_window_manager() {
    for _ in $(seq 600); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "desktops: no window manager appeared on $DISPLAY" >&2
    return 1
}

# Waits up to a minute for a line matching the pattern in the log; prints its
# first match.
wait_for_log() {
    local log=$1 pattern=$2 found
    for _ in $(seq 600); do
        found=$(grep -m1 -oE "$pattern" "$log" 2>/dev/null) && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

# A private runtime directory for a compositor, owned by the given user.
make_runtime_dir() {
    desktop_dir=$(mktemp -d /tmp/wl-desktop-run.XXXXXX)
    chmod 700 "$desktop_dir"
    [ -n "${1:-}" ] && chown "$1" "$desktop_dir"
    export XDG_RUNTIME_DIR=$desktop_dir
}

# Runs a program of the desktop in the background on a session bus of its own,
# and remembers both. dbus-run-session would not do: killed, it leaves its bus
# daemon running for ever.
start_on_own_bus() {
    local bus
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --address="unix:path=$desktop_dir/bus") ||
        { echo "desktops: dbus-daemon does not start" >&2; return 1; }
    desktop_pids+=("$(sed -n 2p <<<"$bus")")
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus") "$@" >"$desktop_dir/log" 2>&1 &
    desktop_pids+=($!)
}

start_x11_manager() {
    local geometry=$1
    shift
    start_xvfb "${geometry}x24" || return 1
    desktop_pids+=("$xvfb")
    export DISPLAY=$xvfb_display
    [ $# -eq 0 ] && return 0
    make_runtime_dir
    start_on_own_bus "$@" || return 1
    wait_for_window_manager
}

start_mutter_xwayland() {
    local geometry=$1 name x11
    make_runtime_dir
    name=wl-desktop-$$-$RANDOM
    start_on_own_bus mutter --headless --wayland --virtual-monitor "$geometry" --wayland-display="$name" || return 1
    x11=$(wait_for_log "$desktop_dir/log" 'Using public X11 display :[0-9]+') ||
        { echo "desktops: mutter started no Xwayland: $(tail -3 "$desktop_dir/log")" >&2; return 1; }
    export DISPLAY=${x11##* } WAYLAND_DISPLAY=$name
    export XAUTHORITY
    XAUTHORITY=$(ls "$desktop_dir"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)
    wait_for_window_manager
}

start_sway_xwayland() {
    local geometry=$1 name
    # sway will not run as root: it runs as nobody and lets root's clients in.
    make_runtime_dir nobody
    name=wl-desktop-$$-$RANDOM
    cat >"$desktop_dir/config" <<EOF
output HEADLESS-1 mode ${geometry}
xwayland enable
exec sh -c 'xhost +si:localuser:root >/dev/null && echo "display \$DISPLAY" >>$desktop_dir/log'
EOF
    : >"$desktop_dir/log"
    chown nobody "$desktop_dir/config" "$desktop_dir/log"
    setpriv --reuid=65534 --regid=65534 --clear-groups env -u DISPLAY -u WAYLAND_DISPLAY \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman XDG_RUNTIME_DIR="$desktop_dir" \
        HOME="$desktop_dir" WAYLAND_DISPLAY="$name" sway -c "$desktop_dir/config" >>"$desktop_dir/log" 2>&1 &
    desktop_pids+=($!)
    # It may crash on its way out; that is no news for the tests.
    disown $!
    local x11
    x11=$(wait_for_log "$desktop_dir/log" 'display :[0-9]+') ||
        { echo "desktops: sway started no Xwayland: $(tail -3 "$desktop_dir/log")" >&2; return 1; }
    export DISPLAY=${x11##* } WAYLAND_DISPLAY=$name XAUTHORITY=/dev/null
    wait_for_window_manager
}

start_weston_xwayland() {
    local geometry=$1 name x11
    make_runtime_dir
    name=wl-desktop-$$-$RANDOM
    weston --backend=headless-backend.so --xwayland --socket="$name" --width="${geometry%x*}" \
        --height="${geometry#*x}" --idle-time=0 >"$desktop_dir/log" 2>&1 &
    desktop_pids+=($!)
    x11=$(wait_for_log "$desktop_dir/log" 'xserver listening on display :[0-9]+') ||
        { echo "desktops: weston started no Xwayland: $(tail -3 "$desktop_dir/log")" >&2; return 1; }
    export DISPLAY=${x11##* } WAYLAND_DISPLAY=$name XAUTHORITY=/dev/null
    # weston's window manager starts with the first X client.
    xprop -root >/dev/null 2>&1
    wait_for_window_manager
}

start_desktop() {
    local name=$1 geometry=$2
    desktop_pids=()
    desktop_name=$name
    case $name in
        bare) start_x11_manager "$geometry" ;;
        openbox) start_x11_manager "$geometry" openbox ;;
        xfwm4) start_x11_manager "$geometry" xfwm4 ;;
        metacity) start_x11_manager "$geometry" metacity --replace ;;
        mutter-x11) start_x11_manager "$geometry" mutter --x11 --replace ;;
        mutter-xwayland) start_mutter_xwayland "$geometry" ;;
        sway-xwayland) start_sway_xwayland "$geometry" ;;
        weston-xwayland) start_weston_xwayland "$geometry" ;;
        *) echo "desktops: unknown desktop $name" >&2; return 1 ;;
    esac
}

# Gives a window the focus as the user's click would: through the desktop's
# own way where X clients may not move the focus themselves.
desktop_focus() {
    local window=$((${1}))
    case $desktop_name in
        sway-xwayland)
            SWAYSOCK=$(ls "$desktop_dir"/sway-ipc.*.sock 2>/dev/null | head -n1) \
                swaymsg "[id=$window] focus" >/dev/null 2>&1 ;;
        *) xdotool windowactivate "$window" 2>/dev/null || xdotool windowfocus "$window" ;;
    esac
}

stop_desktop() {
    local i
    # Last started first: the manager, then its server.
    for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do kill "${desktop_pids[i]}" 2>/dev/null; done
    for pid in "${desktop_pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
    done
    desktop_pids=()
    [ -n "$desktop_dir" ] && rm -rf "$desktop_dir"
    desktop_dir=""
    unset WAYLAND_DISPLAY
}
