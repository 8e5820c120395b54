#!/usr/bin/env bash
# Builds the libraries the game needs in the browser from Debian's source
# packages, once: SDL2 (the version the Linux build uses) and zlib, static, for
# Emscripten. They are kept in DIR/prefix; a later run that finds them there
# does nothing.
#   tools/web/build_deps.sh DIR
#
# SDL is compiled from a list of its own folders with the configuration header
# it ships for Emscripten (include/SDL_config_emscripten.h), not through its
# CMake project: that project answers each of its hundreds of questions about
# the system by running the compiler, and under Emscripten each answer is a
# full compile and link, 20 minutes and more in all. The shipped header holds
# the same answers for this one system, so the build is the compiles alone.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$dir/prefix
jobs=$(nproc)
stamp=$prefix/.built
[ -f "$stamp" ] && exit 0

# The source packages, and the Debian package of the build machine's library
# whose version each should match where the mirror still has it.
sources=(libsdl2:libsdl2-dev zlib:zlib1g-dev)

# Debian's sources through apt's own client, with a private configuration: the
# machine's mirror and suites as deb-src entries, lists of its own, and the
# system's apt configuration left as it is.
fetch_sources() {
    local apt=$dir/apt
    mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/src"
    local file found=0
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -n 's/^deb\s/deb-src /p' "$file" >>"$apt/sources/debian-src.list"
        found=1
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/sources/$(basename "$file")"
        found=1
    done
    [ "$found" = 1 ] || { echo "build_deps.sh: no apt sources to take the mirror from" >&2; return 1; }
    local options=(-o "Dir::Etc::SourceParts=$apt/sources" -o Dir::Etc::SourceList=/dev/null
                   -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1
                   -o APT::Sandbox::User=root -q)
    apt-get "${options[@]}" update >/dev/null
    # Only the upstream tarballs: Debian's own changes are for its Linux
    # packages, and the libraries are built here for another system.
    local entry package linux version
    for entry in "${sources[@]}"; do
        package=${entry%%:*}
        linux=${entry#*:}
        version=$(dpkg-query -W -f='${source:Version}' "$linux" 2>/dev/null || true)
        (cd "$dir/src" &&
            { { [ -n "$version" ] && apt-get "${options[@]}" source --download-only --tar-only "$package=$version"; } ||
                apt-get "${options[@]}" source --download-only --tar-only "$package"; }) >/dev/null
    done
    local tarball
    for tarball in "$dir"/src/*.orig.tar.*; do tar -xf "$tarball" -C "$dir/src"; done
}

one_source() {
    local found=("$dir"/src/$1)
    [ -d "${found[0]}" ] || { echo "build_deps.sh: no source folder $1 in $dir/src" >&2; return 1; }
    echo "${found[0]}"
}

# compile_library NAME SOURCE_ROOT FLAGS... -- FILES...: every file compiled
# on its own (as many at once as there are cores), then one archive.
compile_library() {
    local name=$1 root=$2; shift 2
    local flags=()
    while [ "$1" != -- ]; do flags+=("$1"); shift; done
    shift
    local objects=$dir/build/$name
    mkdir -p "$objects"
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
        'o="$1/$(echo "$2" | tr / _).o"; shift 2; exec emcc "$@" -c "$0" -o "$o"' \
        "$root/{}" "$objects" {} "${flags[@]}"
    rm -f "$prefix/lib/lib$name.a"
    emar rcs "$prefix/lib/lib$name.a" "$objects"/*.o
}

rm -rf "$dir/src" "$dir/build" "$prefix"
mkdir -p "$prefix/lib" "$prefix/include" "$prefix/licenses"
fetch_sources

# SDL: the folders of what the shipped header turns on for Emscripten (video,
# audio, events, joysticks, timers, files, no threads), each with its
# Emscripten driver. What the game never calls (the 2D renderer, the dummy
# drivers) is compiled as the header asks but left out of the game by the
# linker, which takes from an archive only what is called.
sdl=$(one_source 'SDL2-*')
sdl_folders=(. atomic audio audio/emscripten audio/disk audio/dummy cpuinfo dynapi events file
             filesystem/emscripten haptic haptic/dummy hidapi joystick joystick/emscripten libm
             loadso/dlopen locale locale/emscripten misc misc/emscripten power power/emscripten render
             render/opengles2 render/software sensor sensor/dummy stdlib thread thread/generic timer
             timer/unix video video/emscripten video/dummy video/yuv2rgb)
sdl_files=()
for folder in "${sdl_folders[@]}"; do
    for file in "$sdl/src/$folder"/*.c; do sdl_files+=("${file#"$sdl/"}"); done
done
compile_library SDL2 "$sdl" -O2 -w -I"$sdl/include" -- "${sdl_files[@]}"
mkdir -p "$prefix/include/SDL2" "$prefix/lib/cmake/SDL2"
cp "$sdl"/include/*.h "$prefix/include/SDL2/"
# What find_package(SDL2) reads, as SDL's own project would have installed it.
cat >"$prefix/lib/cmake/SDL2/SDL2Config.cmake" <<'CONFIG'
# SDL2 for the browser, static, as tools/web/build_deps.sh built it.
get_filename_component(SDL2_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET SDL2::SDL2-static)
  add_library(SDL2::SDL2-static STATIC IMPORTED)
  set_target_properties(SDL2::SDL2-static PROPERTIES IMPORTED_LOCATION "${SDL2_PREFIX}/lib/libSDL2.a"
                        INTERFACE_INCLUDE_DIRECTORIES "${SDL2_PREFIX}/include/SDL2")
endif()
CONFIG

# zlib: its library files, as its own makefile lists them.
zlib=$(one_source 'zlib-*')
compile_library z "$zlib" -O2 -w -DHAVE_UNISTD_H -- adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c \
    gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"

# The licences of what the page carries, for the zip.
cp "$sdl/LICENSE.txt" "$prefix/licenses/SDL2.txt"
sed -n '/Copyright notice:/,/^$/p;/(C) 1995/,$p' "$zlib/README" >"$prefix/licenses/zlib.txt"
[ -s "$prefix/licenses/zlib.txt" ] || cp "$zlib/README" "$prefix/licenses/zlib.txt"
# What Emscripten links in (its C and C++ libraries, its JavaScript runtime),
# and the font the game's text is drawn in.
cp /usr/share/doc/emscripten/copyright "$prefix/licenses/emscripten.txt"
zcat /usr/share/doc/console-setup-linux/copyright.fonts.gz >"$prefix/licenses/console-font.txt"
touch "$stamp"
