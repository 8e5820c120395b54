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

# One pass over every file: a process per file would cost seconds, and the
# test command runs this three times.
mapfile -t files < <(find . \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sed 's|^\./||' | sort)
awk '
BEGIN {
    allowed["app"] = "app render assets audio game platform core"
    allowed["render"] = "render game platform core"
    allowed["audio"] = "audio game platform core"
    allowed["assets"] = "assets game core"
    allowed["game"] = "game core"
    allowed["platform"] = "platform core"
    allowed["core"] = "core"
    status = 0
}
FNR == 1 {
    ++files
    room = FILENAME
    sub(/\/.*/, "", room)
    if (!(room in allowed)) {
        print "check_includes: " FILENAME " is in no room (src/" room "/ is not one of app, render, assets, audio, game, platform, core)"
        status = 1
    }
}
/^[ \t]*#[ \t]*include[ \t]+"/ && (room in allowed) {
    included = $0
    sub(/^[^"]*"/, "", included)
    sub(/".*/, "", included)
    target = included
    sub(/\/.*/, "", target)
    # A header beside the file (a room and its system folders use them).
    if (target == included) next
    if (index(" " allowed[room] " ", " " target " ") == 0) {
        print "check_includes: src/" FILENAME " includes \"" included "\": " room " may not include " target
        status = 1
    }
}
END {
    if (status == 0) print "check_includes: " files " files, every include runs down the rooms"
    exit status
}' "${files[@]}"
