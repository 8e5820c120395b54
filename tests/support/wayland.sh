# Native Wayland compositors for the shell tests, each headless, without X and
# in a runtime directory of its own; sourced, not run. Every start_* function
# sets wayland_display (the socket's name), XDG_RUNTIME_DIR (exported),
# compositor (its pid) and returns 1 with why in wayland_why when the
# compositor cannot run here. stop_wayland ends what was started.

wayland_pids=()

# A private runtime directory (mode 0700) owned by the given user.
wayland_runtime_dir() {
    XDG_RUNTIME_DIR=$(mktemp -d) || return 1
    chmod 700 "$XDG_RUNTIME_DIR"
    [ "${1:-0}" = 0 ] || chown "$1:$1" "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
}

# Waits up to ten seconds for a socket to appear in the runtime directory;
# prints its name.
wait_for_socket() {
    local pattern=$1 found
    for _ in $(seq 100); do
        found=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name "$pattern" -printf '%f\n' | head -n 1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        kill -0 "$compositor" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# GNOME's compositor: mutter --headless --no-x11 with one virtual monitor of
# the given size (WxH), on a session bus of its own.
start_mutter() {
    local geometry=$1
    wayland_why=""
    command -v mutter >/dev/null || { wayland_why="mutter is not installed"; return 1; }
    command -v dbus-daemon >/dev/null || { wayland_why="dbus-daemon is not installed"; return 1; }
    wayland_runtime_dir || return 1
    local bus
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --address="unix:path=$XDG_RUNTIME_DIR/bus") ||
        { wayland_why="dbus-daemon does not start"; return 1; }
    wayland_pids+=("$(sed -n 2p <<<"$bus")")
    wayland_display=wl-wayland-mutter
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus") mutter --headless --wayland --no-x11 \
        --virtual-monitor "$geometry" --wayland-display="$wayland_display" >"$XDG_RUNTIME_DIR/log" 2>&1 &
    compositor=$!
    wayland_pids+=("$compositor")
    wait_for_socket "$wayland_display" >/dev/null ||
        { wayland_why="mutter does not start: $(tail -n 1 "$XDG_RUNTIME_DIR/log")"; return 1; }
}

# The reference compositor: weston on its headless back end, whose outputs
# have no seat (no keyboard, no pointer) for any client.
start_weston() {
    local geometry=$1
    wayland_why=""
    command -v weston >/dev/null || { wayland_why="weston is not installed"; return 1; }
    wayland_runtime_dir || return 1
    wayland_display=wl-wayland-weston
    weston --backend=headless-backend.so --socket="$wayland_display" --idle-time=0 --width="${geometry%x*}" \
        --height="${geometry#*x}" >"$XDG_RUNTIME_DIR/log" 2>&1 &
    compositor=$!
    wayland_pids+=("$compositor")
    wait_for_socket "$wayland_display" >/dev/null ||
        { wayland_why="weston does not start: $(tail -n 1 "$XDG_RUNTIME_DIR/log")"; return 1; }
}

# wlroots' compositor: sway on its headless back end with the pixman renderer,
# without Xwayland, one output of the given size (WxH) and no input devices
# but those that clients make (the tests' virtual mouse and keyboard). Pointer
# constraints are enabled for the seat: without a seat section sway ignores a
# client's pointer lock. Sway will not run as
# root, so it runs as nobody in a runtime directory nobody owns, which root's
# clients reach all the same. It names its socket itself; the socket is
# renamed to ours.
start_sway() {
    local geometry=$1
    wayland_why=""
    command -v sway >/dev/null || { wayland_why="sway is not installed"; return 1; }
    command -v setpriv >/dev/null || { wayland_why="setpriv is not installed"; return 1; }
    local user=65534
    wayland_runtime_dir "$user" || return 1
    printf 'xwayland disable\noutput HEADLESS-1 resolution %s\nfocus_follows_mouse no\nseat * pointer_constraint enable\n' "$geometry" >"$XDG_RUNTIME_DIR/config"
    (cd "$XDG_RUNTIME_DIR" && exec env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        setpriv --reuid=$user --regid=$user --clear-groups sway -c "$XDG_RUNTIME_DIR/config" \
        >"$XDG_RUNTIME_DIR/log" 2>&1) &
    compositor=$!
    wayland_pids+=("$compositor")
    local name
    name=$(wait_for_socket 'wayland-*') || { wayland_why="sway does not start: $(tail -n 1 "$XDG_RUNTIME_DIR/log")"; return 1; }
    wayland_display=wl-wayland-sway
    mv "$XDG_RUNTIME_DIR/$name" "$XDG_RUNTIME_DIR/$wayland_display"
    SWAYSOCK=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n 1)
    export SWAYSOCK
}

# Ends the compositors and buses started here, by their pids, and removes
# their runtime directories.
stop_wayland() {
    local pid
    for pid in "${wayland_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${wayland_pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
    done
    wayland_pids=()
    [ -n "${XDG_RUNTIME_DIR:-}" ] && [[ "$XDG_RUNTIME_DIR" == /tmp/* ]] && rm -rf "$XDG_RUNTIME_DIR"
}
