#!/usr/bin/env bash
# Holds the source to its rooms' one way down: each room includes only itself
# and the rooms below it.
#   app -> render, assets, audio -> game -> core
#   platform -> core; render and audio may call the platform
# Prints every include that runs against that order and fails if there is one.
# There is no list of exceptions: an include that needs one is a room in the
# wrong place.
set -euo pipefail
cd "$(dirname "$0")/../src"

allowed() {
    case $1 in
        app) echo "app render assets audio game platform core" ;;
        render) echo "render game platform core" ;;
        audio) echo "audio game platform core" ;;
        assets) echo "assets game core" ;;
        game) echo "game core" ;;
        platform) echo "platform core" ;;
        core) echo "core" ;;
        *) echo "" ;;
    esac
}

status=0
rooms=0
while IFS= read -r file; do
    room=${file%%/*}
    ok=$(allowed "$room")
    if [ -z "$ok" ]; then
        echo "check_includes: $file is in no room (src/$room/ is not one of app, render, assets, audio, game, platform, core)"
        status=1
        continue
    fi
    while IFS= read -r line; do
        included=${line#*\"}
        included=${included%%\"*}
        target=${included%%/*}
        # A header beside the file (the rooms' own system folders use them).
        [ "$target" = "$included" ] && continue
        if [[ " $ok " != *" $target "* ]]; then
            echo "check_includes: src/$file includes \"$included\": $room may not include $target"
            status=1
        fi
    done < <(grep -E '^\s*#\s*include\s+"' "$file" || true)
    rooms=$((rooms + 1))
done < <(find . -name '*.cpp' -o -name '*.h' -o -name '*.c' | sed 's|^\./||' | sort)

if [ "$status" -eq 0 ]; then
    echo "check_includes: $rooms files, every include runs down the rooms"
fi
exit "$status"
