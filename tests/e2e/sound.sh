#!/usr/bin/env bash
# The real game's sound under its own Xvfb, through SDL's disk audio driver,
# which writes the mix to a file at the device's own pace: bursts while the
# ball is in play, silence from M until M again (the title saying so
# meanwhile), silence from the start with --mute; and with SDL_AUDIODRIVER
# naming a driver that does not exist (a hostile name), the game plays on, says
# so in one line and ends with status 0 on Escape.
# Usage: sound.sh VARNOCLE X11-CLOSE-REQUEST
set -uo pipefail
game=$1
source "$(dirname "$0")/../support/e2e.sh"

start_xvfb 1280x1024x24
export DISPLAY=$xvfb_display
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
# A sanitizer build lists the leak suppressions it used at exit; that is the
# build's report, not the game's.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

# 48 kHz, two channels of 16 bits.
bytes_per_second=192000
# Long enough for several events of play: a serve, hits, a point.
phase_seconds=4

# Starts the game with the arguments given (environment first, as env takes
# them) and waits for a window whose title matches $title; sets game_pid and window.
start_game() {
    env "$@" >/dev/null 2>"$work/err" &
    game_pid=$!
    wait_for_window "$game_pid" "$title"
}

# Sends Escape and waits for the game to end; sets status to its exit status, or "hung".
quit_game() {
    xdotool windowfocus --sync "$window" key Escape
    for _ in $(seq 300); do
        if ! kill -0 "$game_pid" 2>/dev/null; then wait "$game_pid"; status=$?; return; fi
        sleep 0.1
    done
    kill -9 "$game_pid" 2>/dev/null; status=hung
}

size() { stat -c %s "$work/sound.raw" 2>/dev/null || echo 0; }

# The loudest sample of each 20 ms of the written sound from byte $1 to byte $2,
# one figure a line.
window_peaks() {
    local from=$(($1 / 4 * 4)) to=$(($2 / 4 * 4))
    tail -c +$((from + 1)) "$work/sound.raw" 2>/dev/null | head -c $((to - from)) | od -An -v -td2 -w4 |
        awk '{ for (i = 1; i <= 2; i++) { v = $i < 0 ? -$i : $i; if (v > peak) peak = v } }
             NR % 960 == 0 { print peak; peak = 0 }'
}
# How many 20 ms windows from byte $1 to byte $2 are louder than $3.
loud_windows() { window_peaks "$1" "$2" | awk -v level="$3" '$1 > level { n++ } END { print n + 0 }'; }

# Waits up to $2 seconds for a window louder than 1000 in what the device
# writes from byte $1 on; sets heard_at to the end of the stretch it was in.
wait_for_sound() {
    local from=$1 now
    for _ in $(seq $(($2 * 2))); do
        sleep 0.5
        now=$(size)
        if [ "$(loud_windows "$from" "$now" 1000)" -gt 0 ]; then heard_at=$now; return 0; fi
        from=$((now > 4 * 960 ? now - 4 * 960 : 0))  # a window may straddle two looks
    done
    return 1
}

# Waits up to 30 seconds for the game's title to match $1: the title changes
# in the frame that takes M, and a busy machine may take a while to get there.
wait_for_title() {
    for _ in $(seq 300); do
        xdotool search --name "$1" >/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Playing, M, M again. The mute holds from the frame whose title says so; the
# file lags that frame by a buffer or two and the fade, and the disk driver's
# pace is not exact: the muted stretch is judged from a quarter of a second
# after the title said muted until M is pressed again, and the unmuted one from
# a quarter of a second after that press on.
margin=$((bytes_per_second / 4))
title='^Varnocle$'
if start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" "$game"; then
    xdotool windowfocus --sync "$window"
    # A slow machine may take a good while to reach the first serve.
    wait_for_sound 0 90 || fail "no sound was written while the ball was in play"
    sleep 2
    playing_until=$(size)
    xdotool key m
    wait_for_title '^Varnocle \(muted\)$' || fail "M: the title does not say muted"
    muted_at=$(size)
    sleep $phase_seconds
    unmuted_at=$(size)
    xdotool key m
    wait_for_title '^Varnocle$' || fail "M again: the title still says muted"
    wait_for_sound $((unmuted_at + margin)) 90
    end=$(size)
    quit_game
    [ "$status" = 0 ] || fail "Escape: exit status $status; stderr: $(cat "$work/err")"
    [ -s "$work/err" ] && fail "the game said something: $(cat "$work/err")"

    playing=$(loud_windows 0 "$playing_until" 1000)
    muted=$(loud_windows $((muted_at + margin)) "$unmuted_at" 0)
    again=$(loud_windows $((unmuted_at + margin)) "$end" 1000)
    echo "sound: $((playing_until / bytes_per_second)) s playing ($playing loud windows of 20 ms)," \
        "$(((unmuted_at - muted_at) / bytes_per_second)) s muted ($muted not silent)," \
        "$(((end - unmuted_at) / bytes_per_second)) s unmuted ($again loud)"
    [ "$playing" -gt 0 ] || fail "no sound was written while the ball was in play"
    [ "$muted" -eq 0 ] || fail "$muted windows of 20 ms were not silent while muted"
    [ "$again" -gt 0 ] || fail "no sound was written after M unmuted it"
else
    fail "with the disk audio driver no window appeared; stderr: $(cat "$work/err")"
fi

# Started muted: silent all along, and the title says so from the first frame.
rm -f "$work/sound.raw"
title='^Varnocle \(muted\)$'
if start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" "$game" --mute; then
    # The device opens once start-up has made the textures, which takes a
    # while on a busy machine: listen until it has written that long.
    for _ in $(seq 900); do
        [ "$(size)" -gt $((bytes_per_second * phase_seconds)) ] && break
        sleep 0.1
    done
    quit_game
    [ "$status" = 0 ] || fail "--mute: exit status $status; stderr: $(cat "$work/err")"
    [ "$(size)" -gt $((bytes_per_second * 2)) ] || fail "--mute: the device wrote only $(size) bytes"
    [ "$(loud_windows 0 "$(size)" 0)" -eq 0 ] || fail "--mute: the sound was not silent"
else
    fail "--mute: no window titled 'Varnocle (muted)' appeared; stderr: $(cat "$work/err")"
fi

# A sound driver that does not exist: the game plays on, says why in one line.
# Its name is the environment's: a newline and an escape in it reach the
# terminal neither as a forged line nor as a control.
title='^Varnocle$'
if start_game SDL_AUDIODRIVER=$'no-such-driver\nvarnocle: fake line\e[31mred' "$game"; then
    sleep 2
    quit_game
    [ "$status" = 0 ] || fail "missing driver: exit status $status; stderr: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "missing driver: stderr is not one line: '$(cat "$work/err")'"
    grep -qF "varnocle: playing without sound: the audio driver 'no-such-driver\nvarnocle: fake line\x1B[31mred'" \
        "$work/err" || fail "missing driver: stderr does not say so: '$(cat "$work/err")'"
    LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$work/err" && fail "missing driver: a control byte on stderr"
else
    fail "missing driver: no window appeared; stderr: $(cat "$work/err")"
fi

if [ "$failures" -eq 0 ]; then echo "sound: all checks passed"; fi
exit $((failures > 0))
