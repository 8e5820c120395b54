#!/usr/bin/env bash
# The browser build in Debian's headless Chromium (WebGL 2 on SwiftShader)
# against the Linux build (llvmpipe), the two taking turns in every round (the
# first of one round last in the next), so that a busy machine weighs on each
# alike:
#   - the cost of a frame checked (drawn, not shown, cut to one pixel: the
#     rules and the GL calls): the scripted game's stored replay (1,500
#     frames) and a replay of a few frames, recorded here by the Linux game,
#     each checked (--replay FILE --check; in the page ?replay=URL&check); the
#     difference of their times over the difference of their frames leaves
#     the start out. The page's time is its own clock from the game's start
#     (after the page has loaded and fetched the replay) to the verdict line,
#     so the browser's start is left out too; its CPU is that of all the
#     browser's processes (the GPU process, where SwiftShader draws,
#     included), from the key that starts the check to the verdict;
#   - the cost of a frame of play shown: the game started and played, with no
#     input, for a few seconds and for five seconds longer (then Escape on
#     Linux, P in the page, which both keep the run's replay): the difference
#     of CPU seconds over the difference of the frames the two replays hold;
#     and the longer run's wall seconds from its first frame of play to its
#     end over its frames (the difference would count how fast start-up went
#     in each). Frames wait for the page's animation frames, and for the
#     Linux game's cap of 60 a second, so a build that keeps up shows 16.7 ms
#     of wall a frame and its CPU says what a frame costs.
# The Linux game checks with its own choice (no window, llvmpipe on its thread)
# and plays in a window on an Xvfb of the benchmark's own with llvmpipe's
# threads, as a player's would; the page is served from 127.0.0.1, the browser
# and its driver are bench/web_page.js.
#
# Usage: bench/web_vs_linux.sh LINUX-GAME WEB-BUILD-DIR
#   VARNOCLE_BENCH_ROUNDS (default 5) rounds; VARNOCLE_BENCH_PLAY (default 3)
#   seconds of the shorter play, 0 to leave play out.
# Prints each run, then per build the median, least and most of each figure,
# and of the ratio page / Linux within each round.
set -uo pipefail
if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -f "$2/index.html" ] || [ ! -f "$2/varnocle.wasm" ]; then
    echo "usage: bench/web_vs_linux.sh LINUX-GAME WEB-BUILD-DIR (the folder of index.html, varnocle.js, varnocle.wasm)" >&2
    exit 2
fi
for tool in node python3 Xvfb xdotool bc "${VARNOCLE_BROWSER:-chromium}"; do
    command -v "$tool" >/dev/null || { echo "web_vs_linux.sh: $tool is missing" >&2; exit 1; }
done
linux=$(realpath "$1")
web=$(realpath "$2")
rounds=${VARNOCLE_BENCH_ROUNDS:-5}
play=${VARNOCLE_BENCH_PLAY:-3}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/support/e2e.sh"
# A frame shown on Linux uses llvmpipe's threads, as it does for a player (the
# check puts Mesa on its own thread itself).
unset LP_NUM_THREADS
replay=$here/../tests/data/scripted.replay

work=$(mktemp -d)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state
export XDG_CACHE_HOME=$work/home/cache XDG_DATA_HOME=$work/home/data XDG_RUNTIME_DIR=$work/home/runtime
# The browser's profile too, so that nothing is left when a run is ended.
export TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Every run goes in a process group of its own, led by a small runner that
# writes the run's wall and CPU seconds (the program's and its waited
# children's, to the microsecond: GNU time gives hundredths) to $work/time; the
# group (the game, or the page's driver with the browser and its children) is
# what a failure or an interrupt ends.
runner='
import os, sys, time
os.setpgid(0, 0)
started = time.monotonic()
pid = os.fork()
if pid == 0:
    os.execvp(sys.argv[2], sys.argv[2:])
with open(sys.argv[1] + ".pid", "w") as out:
    out.write("%d\n" % pid)
_, status, usage = os.wait4(pid, 0)
with open(sys.argv[1], "w") as out:
    out.write("%.6f %.6f\n" % (time.monotonic() - started, usage.ru_utime + usage.ru_stime))
sys.exit(os.waitstatus_to_exitcode(status))
'
group=""
sleeper=""
cleanup() {
    [ -n "$group" ] && kill -9 -- "-$group" 2>/dev/null
    [ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    cd / && rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

start_xvfb 1280x1024x24 || { echo "web_vs_linux.sh: no Xvfb" >&2; exit 1; }
export DISPLAY=$xvfb_display
cp "$replay" "$work/scripted.replay"
cd "$work" || exit 1

# Starts a run (its output in $work/out) in the background; sets group.
start_run() {
    python3 -c "$runner" "$work/time" "$@" >"$work/out" 2>&1 &
    group=$!
}
# Waits for it; its status.
end_run() {
    wait "$group"
    local status=$?
    group=""
    return "$status"
}

# The frames a replay holds, as the Linux game counts them by checking it.
frames_of() {
    local out
    out=$("$linux" --replay "$1" --check 2>&1)
    [[ "$out" =~ ^replay\ matched:\ ([0-9]+)\ frames$ ]] || { echo "the Linux game on $1: $out" >&2; return 1; }
    echo "${BASH_REMATCH[1]}"
}

# The runs below leave their figures, "frames wall-seconds CPU-seconds", in
# $work/result; they run in this shell, so that the EXIT trap knows their group.

# One run of the page's driver (bench/web_page.js), which prints
# "frames N page_ms MS cpu_s S", and after play "play_ms P".
page() {
    local frames ms cpu play
    start_run node "$here/web_page.js" "$web" "$@"
    if ! end_run; then
        # The driver's own line, or the error that ended it.
        local said
        said=$(grep -m 1 -E '^(web_page\.js: |[A-Za-z]*Error)' "$work/out" || head -n 1 "$work/out")
        echo "the page ($*): ${said:0:300}" >&2
        return 1
    fi
    read -r _ frames _ ms _ cpu _ play < <(grep -m 1 '^frames ' "$work/out")
    echo "$frames $(echo "$ms / 1000" | bc -l) $cpu $(echo "${play:-0} / 1000" | bc -l)" >"$work/result"
}

# Checks a replay in $work with one build.
check() {
    if [ "$1" = web ]; then
        page check "$work/$2"
        return
    fi
    local out wall cpu
    start_run "$linux" --replay "$2" --check
    end_run
    out=$(cat "$work/out")
    [[ "$out" =~ ^replay\ matched:\ ([0-9]+)\ frames$ ]] || { echo "linux: --check said: $out" >&2; return 1; }
    read -r wall cpu <"$work/time"
    echo "${BASH_REMATCH[1]} $wall $cpu" >"$work/result"
}

# Starts the Linux game; sets window to its window, started to the time.
start_linux_game() {
    rm -rf "$XDG_STATE_HOME/varnocle/replays"
    started=$(date +%s.%N)
    start_run "$linux"
    rm -f "$work/time.pid"
    for _ in $(seq 500); do
        [ -s "$work/time.pid" ] && break
        sleep 0.01
    done
    local game_pid
    game_pid=$(cat "$work/time.pid")
    wait_for_window "$game_pid" || { echo "linux: no window: $(head -c 300 "$work/out")" >&2; return 1; }
    xdotool windowfocus "$window" 2>/dev/null
}

# Waits for the Linux game's first frame of play: the pointer, parked away
# from the window, pulled to the paddle (start-up's last step, and every
# frame of play after it); sets playing to the time.
wait_for_play() {
    xdotool mousemove 1275 1020
    for _ in $(seq 3000); do
        [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" != "x:1275 y:1020" ] && break
        sleep 0.01
    done
    playing=$(date +%s.%N)
}

# Ends the Linux game with Escape; its replay's frames, wall and CPU seconds,
# and the seconds from the first frame of play to the Escape.
stop_linux_game() {
    local wall cpu frames play
    play=$(echo "$(date +%s.%N) - $playing" | bc)
    xdotool key --window "$window" Escape
    end_run || { echo "linux: the game said: $(head -c 300 "$work/out")" >&2; return 1; }
    read -r wall cpu <"$work/time"
    frames=$(frames_of "$(ls -t "$XDG_STATE_HOME"/varnocle/replays/*.replay | head -n 1)") || return 1
    echo "$frames $wall $cpu $play" >"$work/result"
}

# Starts one build's game and stops it $2 seconds after its start.
played() {
    if [ "$1" = web ]; then
        page play "$2"
        return
    fi
    local started rest playing
    start_linux_game || return 1
    wait_for_play
    rest=$(echo "$2 - ($(date +%s.%N) - $started)" | bc)
    # Waited for in the background, so that an interrupt ends it at once.
    if [[ "$rest" != -* ]]; then
        sleep "$rest" &
        sleeper=$!
        wait "$sleeper"
        sleeper=""
    fi
    stop_linux_game
}

per_frame() {  # milliseconds: (long - short) / (frames long - frames short)
    echo "1000 * ($1 - $2) / ($3 - $4)" | bc -l | xargs printf '%.4f'
}

# The short replay the checked frames are counted from: the Linux game stopped
# a moment after its first frame of play (also the uncounted first start, the
# files' first writes).
start_linux_game || exit 1
wait_for_play
sleep 0.1
stop_linux_game || exit 1
cp "$(ls -t "$XDG_STATE_HOME"/varnocle/replays/*.replay | head -n 1)" "$work/short.replay"
echo "short replay: $(frames_of "$work/short.replay") frames"
# Mesa keeps the shaders it compiles in the home's cache: an uncounted check of
# each, so that the first round's pair does not count the long one compiling
# them for the short one. The page starts with a profile of its own each time.
for warm in scripted.replay short.replay; do check linux "$warm" || exit 1; done

# The figures of a pair of runs: $1 and $2 the longer and the shorter run's
# "frames wall CPU [play]", $3 the fields' prefix. Per frame, the difference
# of the two runs' seconds over the difference of their frames.
figures() {
    local frames wall cpu span short_frames short_wall short_cpu
    read -r frames wall cpu span <"$1"
    read -r short_frames short_wall short_cpu _ <"$2"
    if [ "$3" = checked ]; then
        echo -n " checked_frame_ms $(per_frame "$wall" "$short_wall" "$frames" "$short_frames")"
    else
        # The wall time of play goes with the share of the machine a build
        # gets, start-up's too, so it is taken from the longer run alone, from
        # its first frame of play to its end.
        echo -n " shown_frame_ms $(echo "1000 * $span / $frames" | bc -l | xargs printf '%.4f')"
    fi
    echo -n " ${3}_frame_cpu_ms $(per_frame "$cpu" "$short_cpu" "$frames" "$short_frames")"
    [ "$3" = checked ] || echo -n " shown_frames $frames"
}

: >"$work/runs"
for round in $(seq "$rounds"); do
    order="linux web"
    [ $((round % 2)) = 0 ] && order="web linux"
    for build in $order; do
        check "$build" scripted.replay && mv "$work/result" "$work/long" || exit 1
        check "$build" short.replay && mv "$work/result" "$work/short" || exit 1
        line="round $round $build$(figures "$work/long" "$work/short" checked)"
        if [ "$play" != 0 ]; then
            played "$build" $((play + 5)) && mv "$work/result" "$work/long" || exit 1
            played "$build" "$play" && mv "$work/result" "$work/short" || exit 1
            line+="$(figures "$work/long" "$work/short" shown)"
        fi
        echo "$line" | tee -a "$work/runs"
    done
done

fields="checked_frame_ms checked_frame_cpu_ms"
[ "$play" != 0 ] && fields+=" shown_frame_ms shown_frame_cpu_ms shown_frames"
summary() {
    sort -g | awk '{ v[NR] = $1 } END { printf "median %.3f least %.3f most %.3f", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
for build in linux web; do
    for field in $fields; do
        echo "$build $field $(awk -v b="$build" -v f="$field" '$3 == b { for (i = 4; i < NF; i += 2) if ($i == f) print $(i + 1) }' "$work/runs" | summary)"
    done
done
for field in ${fields% shown_frames}; do
    echo "web/linux $field $(awk -v f="$field" '{ for (i = 4; i < NF; i += 2) if ($i == f) v[$2, $3] = $(i + 1) }
        END { for (k in v) { split(k, p, SUBSEP); if (p[2] == "web") print v[k] / v[p[1], "linux"] } }' \
        "$work/runs" | summary)"
done
