# What the shell tests of the real game binary share; sourced, not run.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# What these tests check on stderr is the game's own word on the display; on a
# machine without a sound device every run would add "playing without sound"
# to it. SDL's silent driver stands in, and sound.sh names its own per run.
export SDL_AUDIODRIVER=dummy

# llvmpipe draws on the game's own thread. The tests share the machine's cores
# with the tests beside them: its raster threads would only take them from
# those, and a game that is shown for a number of seconds costs the fewer
# frames the slower it draws.
export LP_NUM_THREADS=0

# SDL asks the session bus about the screen saver and input methods; with no bus
# named, every start of the game on a new display would start a bus daemon too.
export DBUS_SESSION_BUS_ADDRESS=disabled:

# The game keeps the player's settings and records under the home folder: every
# script plays in a home of its own, never in the machine's, and no script sees
# another's files. It goes when the script ends, whatever EXIT trap it sets.
test_home=$(mktemp -d)
export HOME=$test_home XDG_CONFIG_HOME=$test_home/.config XDG_STATE_HOME=$test_home/.local/state
(
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    rm -rf "$test_home"
) </dev/null >/dev/null 2>&1 &

# Starts an X server of our own with a screen of the given size (WxHxD) and any
# further Xvfb arguments; sets xvfb to its pid and xvfb_display to its name.
# The caller's EXIT trap stops it.
start_xvfb() {
    local geometry=$1 fifo number
    shift
    fifo=$(mktemp -u) && mkfifo "$fifo" || return 1
    Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp "$@" 3>"$fifo" >/dev/null 2>&1 &
    xvfb=$!
    read -r number <"$fifo"
    rm -f "$fifo"
    xvfb_display=":$number"
    # Says its number as soon as it listens, but may turn clients away for a
    # moment while it sets itself up on a busy machine: wait until it answers
    # (a server that asks for a cookie answers with a refusal).
    local said
    for _ in $(seq 100); do
        said=$(DISPLAY=$xvfb_display XAUTHORITY=/dev/null xdotool getdisplaygeometry 2>&1)
        [[ "$said" != *"Can't open display"* || "$said" == *uthoriz* ]] && return 0
        sleep 0.05
    done
}

# Waits up to a minute for the game's window while the game (pid $1) runs;
# sets window to it, or returns 1. A muted game says so in its title; $2, when
# given, is the title (an extended regular expression) to wait for instead.
wait_for_window() {
    local title=${2:-'^Varnocle( \(muted\))?$'}
    window=""
    for _ in $(seq 600); do
        window=$(xdotool search --name "$title" 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
