#!/usr/bin/env bash
# Writes the answers of SDL's configuration checks from a finished
# configuration of it for Windows, as an initial CMake cache that
# build_deps.sh gives the next configuration: each check answered there is
# not run again. SDL asks a few hundred questions of the cross compiler
# (headers, functions, flags), each a compiler run; on two cores they take
# over a minute. Run again whenever SDL's or mingw-w64's version changes:
#   tools/windows/sdl_answers.sh build-windows/deps/build/sdl > tools/windows/sdl-answers.cmake
set -euo pipefail
cache=$1/CMakeCache.txt
[ -f "$cache" ] || { echo "sdl_answers.sh: no CMakeCache.txt in $1" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=.*SDL2-\(.*\)$/\1/p' "$cache")
echo "# SDL ${version:-2}'s configuration checks for Windows (x86_64-w64-mingw32), as"
echo "# answered by Debian 12's mingw-w64; made by tools/windows/sdl_answers.sh."
grep -E '^(HAVE_[A-Za-z0-9_]*|LIBC_IS_GLIBC|STDC_HEADERS):INTERNAL=' "$cache" | sort |
    sed -E 's/^([^:]*):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
