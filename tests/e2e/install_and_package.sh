#!/usr/bin/env bash
# cmake --install puts the game, its desktop entry and its icon where a desktop
# finds them; CPack makes a Debian package holding the same, whose desktop entry
# starts the game.
# Usage: install_and_package.sh BUILD-DIR
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null' EXIT
source "$(dirname "$0")/../support/e2e.sh"

expected=(bin/varnocle share/applications/varnocle.desktop share/icons/hicolor/256x256/apps/varnocle.png)

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
for f in "${expected[@]}"; do [ -s "$work/prefix/$f" ] || fail "install: $f missing"; done
[ -x "$work/prefix/bin/varnocle" ] || fail "install: bin/varnocle is not executable"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$work/prefix/share/applications/varnocle.desktop" || fail "desktop entry does not validate"
fi
if command -v file >/dev/null; then
    file "$work/prefix/share/icons/hicolor/256x256/apps/varnocle.png" | grep -q "256 x 256, 8-bit/color RGBA" ||
        fail "icon is not a 256x256 RGBA PNG: $(file "$work/prefix/share/icons/hicolor/256x256/apps/varnocle.png")"
fi

(cd "$build" && cpack -B "$work/package" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/package/*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
    fail "no Debian package was made"
else
    echo "package: $(basename "$deb")"
    listing=$(dpkg-deb -c "$deb")
    echo "$listing"
    for f in "${expected[@]}"; do grep -q "\./usr/$f\$" <<<"$listing" || fail "package: /usr/$f missing"; done
    dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "package does not depend on SDL2"
    dpkg-deb -x "$deb" "$work/root"

    # Start the packaged game as its desktop entry says, and quit it with Escape.
    exec_line=$(sed -n 's/^Exec=//p' "$work/root/usr/share/applications/varnocle.desktop")
    start_xvfb 1280x1024x24
    export DISPLAY=$xvfb_display
    PATH="$work/root/usr/bin:$PATH" $exec_line 2>"$work/stderr" &
    game=$!
    if wait_for_window "$game"; then
        xdotool windowfocus --sync "$window" key Escape
        for _ in $(seq 600); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
        if kill -0 $game 2>/dev/null; then kill -9 $game; fail "the packaged game did not quit on Escape"; fi
        wait $game; status=$?
        [ $status -eq 0 ] || fail "the packaged game ended with status $status: $(cat "$work/stderr")"
    else
        fail "the desktop entry's command '$exec_line' opened no window: $(cat "$work/stderr")"
    fi
fi

[ "$failures" -eq 0 ] && echo "install and package: all checks passed"
exit $((failures > 0))
