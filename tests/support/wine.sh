# Wine for the shell scripts that run the Windows build: source it, then
# make_wine_prefix FOLDER on an X server already in DISPLAY, and stop_wine
# when done (the Wine server ends with it).
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINESERVER=${WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver64)}

# A prefix made once in FOLDER, with the server kept up from then on so that
# each program starts at once; prints how long it took. Fails when it cannot
# be made.
make_wine_prefix() {
    local started=$SECONDS
    # No Mono and no Gecko (their installers would ask), no debugging output,
    # and a program that crashes ends instead of waiting on Wine's crash dialog.
    export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Wine keeps Windows file names in the Unix locale's character set: without
    # a UTF-8 locale (a bare root has none set) a name that is not ASCII cannot
    # be made, where Windows itself makes any.
    export LC_ALL=C.UTF-8
    "$wine" wineboot --init >/dev/null 2>&1 || return 1
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    # No window manager runs here: Wine then draws each window's frame, title
    # bar and close box itself, as Windows does.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
    "$WINESERVER" -w
    echo "Wine prefix made in $((SECONDS - started)) s"
    "$WINESERVER" -p
}

stop_wine() {
    "$WINESERVER" -k 2>/dev/null
    "$WINESERVER" -w 2>/dev/null
}
