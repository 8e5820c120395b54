#!/usr/bin/env bash
# The Windows build under Wine, on an X server of its own, in a Wine prefix
# made once for the run (crash dialog off, WINEDEBUG=-all):
#   - the programs name only DLLs that Windows itself has;
#   - the Windows test program passes (generators and sound against the stored
#     digests, the player's files on Windows, the reference picture, the
#     scripted game digest by digest);
#   - the asset tool writes the same bytes as the build machine's, seed by seed;
#   - the real varnocle.exe: its window titled Varnocle, P, M, F11, Escape, the
#     close box and Alt+F4, the session's end, its files in the prefix's
#     AppData\Roaming\Varnocle, a damaged settings file moved aside, and an old
#     OpenGL said in one line, in a message box, and status 1;
#   - its replay checked by the Linux game, and the stored Linux replay checked
#     by varnocle.exe.
# The Wine server and the X server end with the test.
# Usage: windows.sh WINDOWS-BUILD HOST-BUILD (a native build with the game and
# its asset tool)
set -uo pipefail
build=$(cd "$1" && pwd)
host=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"

source "$here/../support/wine.sh"
[ -x "$wine" ] || { echo "FAIL: Wine is not installed (tools/dev.sh deps windows)"; exit 1; }
objdump=x86_64-w64-mingw32-objdump

work=$(mktemp -d)
cleanup() {
    [ -n "${game_pid:-}" ] && kill -9 "$game_pid" 2>/dev/null
    stop_wine
    kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1280x1024x24 || { echo "FAIL: no Xvfb"; exit 1; }
export DISPLAY=$xvfb_display
make_wine_prefix "$work/prefix" || { echo "FAIL: the Wine prefix cannot be made"; exit 1; }
appdata=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Roaming)
[ -d "$appdata" ] || fail "no AppData\\Roaming in the prefix"

# --- The DLLs each program names -------------------------------------------
# What every Windows since 7 has in System32.
system_dlls="kernel32 user32 gdi32 opengl32 winmm imm32 ole32 oleaut32 shell32 version setupapi advapi32 msvcrt
             comctl32 cfgmgr32 dinput8 dxgi hid"
for program in varnocle.exe varnocle-assets.exe; do
    for dll in $("$objdump" -p "$build/$program" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'); do
        [[ " $(echo $system_dlls) " == *" ${dll%.dll} "* ]] ||
            [[ "$dll" == api-ms-win-* ]] || fail "$program needs $dll, which Windows does not have"
    done
done
subsystem=$("$objdump" -p "$build/varnocle.exe" | sed -n 's/^Subsystem\s*//p')
[[ "$subsystem" == *"(Windows GUI)"* ]] || fail "varnocle.exe is not a windowed program: subsystem $subsystem"

# Runs a Windows program from the work folder to its end, its output without
# carriage returns in out (what it says is checked, whatever its status).
# Wine now and then hangs as a program starts, its desktop process starting
# beside it: every Wine process waits on its server and nothing moves, the
# program at a fifth of a second of processor time (seen once in about ten
# runs). A run that has not ended in three minutes (these take seconds) is
# said, Wine is restarted, and it runs once more; a program that hangs twice
# is reported as it stands.
run_windows() {
    local attempt ran
    for attempt in 1 2; do
        out=$(cd "$work" && timeout -k 10 180 "$wine" "$@" 2>&1)
        ran=$?
        out=${out//$'\r'/}
        [ "$ran" != 124 ] && [ "$ran" != 137 ] && return 0
        [ "$attempt" = 2 ] && return 0
        echo "Wine hung running $(basename "$1")${2:+ $2}; Wine restarted for one more try"
        stop_wine
        "$WINESERVER" -p
    done
}

# --- The test program --------------------------------------------------------
# A process per suite, as CTest runs the Linux tests: a suite may leave GL
# state behind (a scissor box) that the next one does not expect. Run from its
# build folder, where the paths to tests/data that the tests were built with
# lead.
suites=$(cd "$work" && "$wine" "$build/varnocle_windows_tests.exe" --gtest_list_tests 2>/dev/null | tr -d '\r' |
    sed -n 's/^\([^ ][^ ]*\)\.$/\1/p')
[ -n "$suites" ] || fail "the Windows test program lists no tests"
passed=0
for suite in $suites; do
    (cd "$build/tests/win32" &&
        "$wine" "$build/varnocle_windows_tests.exe" --gtest_brief=1 "--gtest_filter=$suite.*") >"$work/suite.log" 2>&1
    status=$?
    if [ "$status" = 0 ]; then
        passed=$((passed + $(tr -d '\r' <"$work/suite.log" | sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p')))
    else
        cat "$work/suite.log"
        fail "the Windows test program's $suite: exit status $status"
    fi
done
echo "Windows test program: $passed tests passed"

# --- The asset tool, seed by seed --------------------------------------------
for seed in 1 4660 2024061107; do
    "$host/varnocle-assets" --seed "$seed" --out "$work/linux-$seed" >/dev/null 2>&1 ||
        fail "the build machine's asset tool failed for seed $seed"
    (cd "$work" && "$wine" "$build/varnocle-assets.exe" --seed "$seed" --out "windows-$seed" >/dev/null 2>&1) ||
        fail "varnocle-assets.exe failed for seed $seed"
    for file in sprite-a.png sprite-b.png normals.png heightmap.f32 heightmap.png; do
        cmp -s "$work/linux-$seed/$file" "$work/windows-$seed/$file" ||
            fail "seed $seed: $file differs between Windows and Linux"
    done
done

# --- The real game -----------------------------------------------------------
game_log=$work/game.log
# Starts the game with the given environment and waits for its window; sets
# game_pid and window.
start_game() {
    (cd "$work" && exec env "$@" "$wine" "$build/varnocle.exe") >/dev/null 2>"$game_log" &
    game_pid=$!
    wait_for_window "$game_pid"
}

# Waits up to a minute for the game to end; sets status, or "hung".
wait_game() {
    for _ in $(seq 600); do
        if ! kill -0 "$game_pid" 2>/dev/null; then wait "$game_pid"; status=$?; game_pid=""; return; fi
        sleep 0.1
    done
    kill -9 "$game_pid" 2>/dev/null
    game_pid=""
    status=hung
}

# Whether the game's client area (the X window inside Wine's frame) has this
# size.
client_is() {
    xwininfo -tree -id "$window" 2>/dev/null | grep -q " $1+"
}

# Waits up to ten seconds for a command to succeed.
wait_for() {
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to ten seconds for the window's title to match.
wait_for_title() {
    for _ in $(seq 100); do
        [[ "$(xdotool getwindowname "$window" 2>/dev/null)" =~ $1 ]] && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to twenty seconds for a file to hold the given text.
wait_for_text() {
    for _ in $(seq 200); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# The pointer is held at the paddle while the game plays, and free while it
# is paused: moved away, it is back at the paddle within a second, or stays
# where it was put for a second. Ten tries each way: under Wine on a machine
# busy with other builds, the game may take seconds to see its focus or a key.
pointer_pulled_back() {
    xdotool mousemove 1000 900
    sleep 1
    eval "$(xdotool getmouselocation --shell)"
    [ "$X" != 1000 ] || [ "$Y" != 900 ]
}
pointer_held() {
    for _ in $(seq 10); do pointer_pulled_back && return 0; done
    return 1
}
pointer_free() {
    for _ in $(seq 10); do pointer_pulled_back || return 0; done
    return 1
}

settings=$appdata/Varnocle/settings
records=$appdata/Varnocle/records
if start_game; then
    xdotool windowfocus --sync "$window"
    sleep 2
    client_is 1024x768 || fail "window: $(xwininfo -tree -id "$window" | tail -n 1)"
    pointer_held || fail "the pointer is not held at the paddle while the game plays"
    # The A key's level is no record: the pause after it has none to keep.
    xdotool key a
    sleep 1
    xdotool key p
    pointer_free || fail "P did not pause: the pointer is still held"
    grep -qs "^highest_level = [1-9]" "$records" && fail "A: the A key's level was kept: $(cat "$records")"
    xdotool key p
    pointer_held || fail "P again did not resume"
    xdotool key m
    wait_for_title '^Varnocle \(muted\)$' || fail "M: the title is '$(xdotool getwindowname "$window")'"
    wait_for_text "$settings" "^muted = on" || fail "M: the settings say $(cat "$settings" 2>&1)"
    xdotool key F11
    wait_for client_is 1280x1024 || fail "F11: not full screen: $(xwininfo -tree -id "$window" | tail -n 1)"
    wait_for_text "$settings" "^fullscreen = on" || fail "F11: the settings say $(cat "$settings" 2>&1)"
    xdotool key F11
    wait_for client_is 1024x768 || fail "F11 again: not back in a window: $(xwininfo -tree -id "$window" | tail -n 1)"
    xdotool key Escape
    wait_game
    [ "$status" = 0 ] || fail "Escape: exit status $status; stderr: $(cat "$game_log")"
else
    fail "no window titled Varnocle appeared; stderr: $(cat "$game_log")"
fi

# The path as Windows writes it, with single backslashes.
run_windows "$build/varnocle.exe" --records
[[ "$out" =~ \ \'[A-Z]:\\[^\']+\\Varnocle\\records\' ]] && [[ "$out" != *'\\'* ]] || fail "--records said: $out"
grep -q "^  highest level reached  [1-9]" <<<"$out" && fail "--records counts the A key's level: $out"

# The replays, both ways: the game just played under Wine, kept in the
# prefix's AppData and listed there, plays the same game on Linux; the stored
# game recorded on Linux plays the same game under Wine (in a hidden window:
# Windows has no OpenGL without one).
shopt -s nullglob
kept=("$appdata"/Varnocle/replays/*.replay)
shopt -u nullglob
if [ ${#kept[@]} = 1 ]; then
    name=$(basename "${kept[0]}")
    run_windows "$build/varnocle.exe" --replays
    listing=$out
    frames=$(awk -v name="'$name'" '$6 == name { print $3 }' <<<"$listing")
    [[ "$name" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\.replay$ ]] && [ -n "$frames" ] ||
        fail "--replays said: $listing"
    out=$(env HOME="$work/linux-home" XDG_CONFIG_HOME="$work/linux-home" XDG_STATE_HOME="$work/linux-home" \
        "$host/varnocle" --replay "${kept[0]}" --check 2>&1)
    [ "$out" = "replay matched: $frames frames" ] || fail "the game played under Wine, checked on Linux: $out"
else
    fail "the game left ${#kept[@]} replays: ${kept[*]}"
fi
for stored in scripted.replay scripted-2.replay; do
    cp "$here/../data/$stored" "$work/"
    run_windows "$build/varnocle.exe" --replay "$stored" --check
    [ "$out" = "replay matched: 1500 frames" ] || fail "the stored game $stored checked under Wine: $out"
done

# A replay as the only argument, as a drag onto varnocle.exe or "Open with"
# gives it, plays in the viewer. A cut one is one line naming it with Windows'
# own single backslashes, and the game starts as it would without it.
(cd "$work" && exec "$wine" "$build/varnocle.exe" scripted.replay) >"$work/viewer.out" 2>"$game_log" &
game_pid=$!
if wait_for_window "$game_pid" '^Varnocle replay'; then
    xdotool windowfocus --sync "$window"
    sleep 1
    xdotool key Escape
    wait_game
    out=$(tr -d '\r' <"$work/viewer.out")
    [ "$status" = 0 ] && [[ "$out" =~ ^replay\ stopped\ after\ [0-9]+\ of\ 1500\ frames ]] ||
        fail "a replay as the argument: status $status: $out; stderr: $(cat "$game_log")"
else
    fail "a replay as the argument: no viewer appeared; stderr: $(cat "$game_log")"
fi
head -c 100 "$work/scripted.replay" >"$work/cut.replay"
cut_path="Z:${work//\//\\}\\cut.replay"
(cd "$work" && exec "$wine" "$build/varnocle.exe" "$cut_path") >/dev/null 2>"$game_log" &
game_pid=$!
if wait_for_window "$game_pid"; then
    xdotool windowfocus --sync "$window"
    sleep 1
    xdotool key Escape
    wait_game
    said=$(tr -d '\r' <"$game_log")
    [ "$status" = 0 ] && [ "$said" = "varnocle: cannot play '$cut_path': it is cut short" ] ||
        fail "a cut replay as the argument: status $status; stderr: $said"
else
    fail "a cut replay as the argument: no game window appeared; stderr: $(cat "$game_log")"
fi

# The close box (Wine draws the frame where no window manager does), Alt+F4,
# and the end of the session, each as a close request.
for way in "close box" "Alt+F4" "the session's end"; do
    if ! start_game; then
        fail "$way: no window appeared; stderr: $(cat "$game_log")"
        continue
    fi
    xdotool windowfocus --sync "$window"
    sleep 1
    case $way in
        "close box")
            eval "$(xdotool getwindowgeometry --shell "$window")"
            # The title bar's right end, which Wine draws: the close button.
            xdotool mousemove $((X + WIDTH - 8)) $((Y + 11)) click 1 ;;
        Alt+F4) xdotool key alt+F4 ;;
        *) "$wine" wineboot --end-session >/dev/null 2>&1 ;;
    esac
    wait_game
    [ "$status" = 0 ] || fail "$way: exit status $status; stderr: $(cat "$game_log")"
done

# A damaged settings file: the game starts with the defaults, says so in one
# line naming the file, and moves the file aside.
printf 'fullscreen = on\nmuted = perhaps\n' >"$settings"
rm -f "$settings.damaged"
if start_game; then
    xdotool windowfocus --sync "$window"
    sleep 1
    xdotool key Escape
    wait_game
    [ -f "$settings.damaged" ] || fail "the damaged settings were not moved aside"
    grep -q "^varnocle: .*settings.*perhaps" "$game_log" || fail "the damaged settings were not named: $(cat "$game_log")"
else
    fail "with damaged settings: no window; stderr: $(cat "$game_log")"
fi

# An OpenGL too old: the one line on stderr and in a message box, which is
# dismissed here (so it must have appeared), and status 1.
(cd "$work" && exec env MESA_GL_VERSION_OVERRIDE=1.5 "$wine" "$build/varnocle.exe") >/dev/null 2>"$game_log" &
game_pid=$!
box=""
for _ in $(seq 300); do
    for candidate in $(xdotool search --name '^Varnocle$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$candidate" 2>/dev/null)"
        [ "${WIDTH:-0}" -lt 900 ] && box=$candidate
    done
    [ -n "$box" ] && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box"
    xdotool key --window "$box" Return
else
    fail "old OpenGL: no message box appeared"
fi
wait_game
[ "$status" = 1 ] || fail "old OpenGL: exit status $status, not 1"
[ "$(wc -l <"$game_log")" = 1 ] && grep -q '^varnocle: OpenGL 2.0 shader functions are missing' "$game_log" ||
    fail "old OpenGL: stderr is not the one line: $(cat "$game_log")"

if [ "$failures" -eq 0 ]; then echo "Windows build under Wine: all checks passed"; fi
exit $((failures > 0))
