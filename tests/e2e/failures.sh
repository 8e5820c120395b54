#!/usr/bin/env bash
# The real game binary against everything a player can meet that stops it: each
# failure ends, never hangs, in one line "varnocle: <cause>" on stderr and
# status 1; SIGTERM, SIGINT and SIGHUP end it in order, and a second one ends
# it at once even when the X server does not answer; the command line answers
# --help and --version and turns anything else away, naming it in one line.
# Usage: failures.sh VARNOCLE
set -uo pipefail
game=$1
source "$(dirname "$0")/../support/e2e.sh"

work=$(mktemp -d)
servers=()
cleanup() {
    for pid in "${servers[@]}"; do kill -CONT "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# Starts an Xvfb of our own with the extra arguments; sets server_pid and
# server_display.
start_server() {
    start_xvfb 1280x1024x24 "$@"
    server_pid=$xvfb
    servers+=("$server_pid")
    server_display=$xvfb_display
}

# The main server asks for a cookie, so that a client without one is refused;
# XAUTHORITY gives every run below the cookie unless a case takes it away.
cookie=$(mcookie)
xauth -q -f "$work/server-auth" add :0 . "$cookie" 2>/dev/null
start_server -auth "$work/server-auth"
main_server=$server_pid
export DISPLAY=$server_display
xauth -q -f "$work/xauthority" add "$DISPLAY" . "$cookie" 2>/dev/null
export XAUTHORITY=$work/xauthority
start_server -extension GLX
no_glx_display=$server_display
# A display number with no server behind it.
absent=99
while [ -e "/tmp/.X11-unix/X$absent" ]; do absent=$((absent + 1)); done

# Checks the run named $1, which ended with status $2: it must have left one
# line on stderr ($work/err), the game's own, holding $3. A run that hung was
# stopped after a minute, which its status says; how quickly a run ends on a
# busy machine is no test of the game.
expect_one_line() {
    local name=$1 status=$2 cause=$3
    local err
    err=$(cat "$work/err")
    [ "$status" = 1 ] || fail "$name: exit status $status, not 1; stderr: '$err'"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: stderr is not one line: '$err'"
    [[ "$err" == "varnocle: "*"$cause"* ]] || fail "$name: the line does not say '$cause': '$err'"
}

# name | words the line must hold | environment for the run (env arguments)
failure_cases=(
    "no DISPLAY|cannot open a display: DISPLAY is not set|-u DISPLAY -u WAYLAND_DISPLAY"
    "no server on the display|cannot open display ':$absent': no X server is running there|DISPLAY=:$absent"
    "a DISPLAY that names nothing|cannot open display 'nowhere': that is not an X display name|DISPLAY=nowhere"
    "authorisation refused|cannot open display '$DISPLAY': the X server refused the connection (Authorization required|XAUTHORITY=$work/missing"
    "Wayland forced without XDG_RUNTIME_DIR|cannot open Wayland display 'wayland-0' (SDL_VIDEODRIVER=wayland): XDG_RUNTIME_DIR is not set|-u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR SDL_VIDEODRIVER=wayland"
    "Wayland forced without a compositor|(SDL_VIDEODRIVER=wayland): no Wayland compositor is running there|-u WAYLAND_DISPLAY SDL_VIDEODRIVER=wayland XDG_RUNTIME_DIR=$work"
    "an X server without GLX|GLX is not supported|DISPLAY=$no_glx_display"
    "indirect rendering refused|the X server refused an indirect OpenGL context, which LIBGL_ALWAYS_INDIRECT asks for (BadValue in X_GLXCreateContext)|LIBGL_ALWAYS_INDIRECT=1"
    "OpenGL 1.5|OpenGL 2.0 shader functions are missing (the driver offers OpenGL 1.5|MESA_GL_VERSION_OVERRIDE=1.5"
    "GLSL 1.10|GLSL 1.20 is missing (the driver offers OpenGL 2.1|MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=110"
    # Mesa keeps the functions (and says so on stdout) but no longer lists the
    # extension, which is what the game goes by.
    "no EXT_framebuffer_object|the OpenGL extension EXT_framebuffer_object is missing|MESA_EXTENSION_OVERRIDE=-GL_EXT_framebuffer_object"
)
for row in "${failure_cases[@]}"; do
    IFS='|' read -r name cause environment <<<"$row"
    # shellcheck disable=SC2086  # the environment column is a list of env arguments
    env $environment timeout 60 "$game" >/dev/null 2>"$work/err"
    status=$?
    expect_one_line "$name" "$status" "$cause"
done

# Starts the game (signals at their defaults, as from a terminal) and waits for
# its window; sets game_pid and window.
start_game() {
    env --default-signal "$game" >/dev/null 2>"$work/err" &
    game_pid=$!
    wait_for_window "$game_pid"
}

# Waits up to $1 tenths of a second for the game to end; sets status to its
# exit status, or "hung" (and kills it).
wait_game() {
    for _ in $(seq "$1"); do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            wait "$game_pid" 2>/dev/null  # a game ended by a signal needs no word from the shell
            status=$?
            return
        fi
        sleep 0.1
    done
    kill -9 "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    status=hung
}

# A window destroyed under the running game.
if start_game; then
    sleep 1
    xdotool windowclose "$window"
    wait_game 600
    expect_one_line "window destroyed" "$status" \
        "the game window was destroyed by another program"
else
    fail "window destroyed: the game did not start: $(cat "$work/err")"
fi

# One signal: the game finishes its start-up (on a busy machine a sanitizer
# build takes many seconds over it), ends at the next frame, status 0.
for signal in TERM INT HUP; do
    if start_game; then
        kill -"$signal" "$game_pid"
        wait_game 600
        [ "$status" = 0 ] || fail "SIG$signal: exit status $status, not 0; stderr: $(cat "$work/err")"
        [ -s "$work/err" ] && fail "SIG$signal: the game said something: $(cat "$work/err")"
    else
        fail "SIG$signal: the game did not start: $(cat "$work/err")"
    fi
done

# An X server that stops answering: the game cannot reach its next frame, and a
# second SIGTERM ends it at once.
if start_game; then
    kill -STOP "$main_server"
    kill -TERM "$game_pid"
    sleep 1
    kill -TERM "$game_pid" 2>/dev/null
    wait_game 30
    kill -CONT "$main_server"
    [ "$status" != hung ] || fail "a second SIGTERM did not end the game while the X server was stopped"
else
    fail "stopped X server: the game did not start: $(cat "$work/err")"
fi

# The X server going away under the running game (last: it takes the server).
# Terminated rather than killed: a killed server leaves its lock and socket
# behind for the servers of tests running beside this one to stumble on.
if start_game; then
    kill -TERM "$main_server"
    wait "$main_server" 2>/dev/null
    wait_game 600
    expect_one_line "X server gone" "$status" \
        "lost the connection to the X server '$DISPLAY'"
else
    fail "X server gone: the game did not start: $(cat "$work/err")"
fi

# The command line, with no display: arguments | status | what stdout must hold
# | what stderr must hold (texts separated by ";"; nothing at all when empty).
version=$(sed -n 's/^project(Varnocle VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
usage="Usage: varnocle;Up/Down, W/S;Escape;Needs a display and OpenGL 2.0 with GLSL 1.20 and EXT_framebuffer_object."
command_lines=(
    "--help|0|$usage|"
    "--version|0|varnocle $version|"
    "--bogus|2||varnocle: unknown argument '--bogus';$usage"
    "--help --version|2||varnocle: takes one argument at most;$usage"
)
# Checks file $2 (stdout or stderr of "varnocle $1") against the list $3.
expect_output() {
    local arguments=$1 file=$2 wanted=$3 line
    if [ -z "$wanted" ]; then
        [ -s "$file" ] && fail "varnocle $arguments: unexpected output: $(cat "$file")"
        return
    fi
    IFS=';' read -ra lines <<<"$wanted"
    for line in "${lines[@]}"; do
        grep -qF -- "$line" "$file" ||
            fail "varnocle $arguments: no line '$line' in: $(cat "$file")"
    done
}
for row in "${command_lines[@]}"; do
    IFS='|' read -r arguments expected out err <<<"$row"
    # shellcheck disable=SC2086  # several arguments in one column
    env -u DISPLAY timeout 10 "$game" $arguments >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" = "$expected" ] || fail "varnocle $arguments: exit status $status, not $expected"
    expect_output "$arguments" "$work/out" "$out"
    expect_output "$arguments" "$work/err" "$err"
done
[ "$(env -u DISPLAY "$game" --version)" = "varnocle $version" ] || fail "--version does not print exactly 'varnocle $version'"

# An argument with a newline and an escape in it is named in one line of the
# game's, escaped, and no control byte reaches the terminal.
env -u DISPLAY timeout 10 "$game" $'--bogus\nvarnocle: fake line\e[31mred' >/dev/null 2>"$work/err"
status=$?
[ "$status" = 2 ] || fail "a hostile argument: exit status $status, not 2"
[ "$(grep -c '^varnocle:' "$work/err")" = 1 ] || fail "a hostile argument: not one line of the game's: $(cat "$work/err")"
grep -qxF "varnocle: unknown argument '--bogus\nvarnocle: fake line\x1B[31mred'" "$work/err" ||
    fail "a hostile argument is not named escaped: $(cat "$work/err")"
LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$work/err" && fail "a hostile argument: a control byte on stderr"

if [ "$failures" -eq 0 ]; then echo "failures: all checks passed"; fi
exit $((failures > 0))
