#!/usr/bin/env bash
# Builds the libraries the game needs for Windows from Debian's source
# packages, once: SDL2 (the version the Linux build uses), libepoxy and
# libpng, all static, with zlib from Debian's mingw-w64 package. They are kept
# in DIR/prefix; a later run that finds them there does nothing.
#   tools/windows/build_deps.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$dir/prefix
jobs=$(nproc)

# The source packages, and the Debian package of the build machine's library
# whose version each should match where the mirror still has it.
sources=(libsdl2:libsdl2-dev libepoxy:libepoxy-dev libpng1.6:libpng-dev)
stamp=$prefix/.built
[ -f "$stamp" ] && exit 0

# Debian's sources through apt's own client, with a private configuration: the
# machine's mirror and suites as deb-src entries, lists of its own, and the
# system's apt configuration left as it is.
fetch_sources() {
    local apt=$dir/apt
    mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/src"
    # Both of apt's formats: one-line entries (sources.list, *.list) and
    # deb822 stanzas (*.sources).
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

cmake_build() {
    local name=$1 source=$2; shift 2
    cmake -S "$source" -B "$dir/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
    cmake --build "$dir/build/$name" -j "$jobs" >/dev/null
    cmake --install "$dir/build/$name" >/dev/null
}

rm -rf "$dir/src" "$dir/build" "$prefix"
fetch_sources

# SDL: the library alone, without what the game never uses (its 2D renderer,
# OpenGL ES, Vulkan, sensors, its tests and SDL2main: the game has a main of
# its own). Its configuration's checks come answered (sdl-answers.cmake).
cmake_build sdl "$(one_source 'SDL2-*')" -C "$here/sdl-answers.cmake" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON -DSDL_RENDER=OFF -DSDL_OPENGLES=OFF \
    -DSDL_VULKAN=OFF -DSDL_SENSOR=OFF

# libpng for the asset tool's pictures, on zlib's static library.
cmake_build png "$(one_source 'libpng-*')" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -Dld-version-script=OFF

# libepoxy through WGL, with meson; the cross file lives in the build tree.
# Optimised once over (-O1): its generated dispatch is thousands of stubs that
# each look a function up and jump to it, which -O3 makes no faster and takes
# 45 s of processor time to compile (-O1: 28 s).
cross=$dir/build/mingw-w64-x86_64.meson
mkdir -p "$dir/build"
cat >"$cross" <<CROSS
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
ar = 'x86_64-w64-mingw32-ar'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'
pkgconfig = 'false'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
meson setup "$dir/build/epoxy" "$(one_source 'libepoxy-*')" --cross-file "$cross" --prefix "$prefix" \
    --libdir lib -Doptimization=1 -Ddebug=false -Ddefault_library=static -Dtests=false -Ddocs=false -Dglx=no -Degl=no \
    -Dx11=false >/dev/null
ninja -C "$dir/build/epoxy" -j "$jobs" install >/dev/null

# The licences of what the programs carry, for the zip.
mkdir -p "$prefix/licenses"
cp "$(one_source 'SDL2-*')/LICENSE.txt" "$prefix/licenses/SDL2.txt"
cp "$(one_source 'libepoxy-*')/COPYING" "$prefix/licenses/libepoxy.txt"
cp "$(one_source 'libpng-*')/LICENSE" "$prefix/licenses/libpng.txt"
# What the compilers link in, and the font the game's text is drawn in.
cp /usr/share/doc/libz-mingw-w64/copyright "$prefix/licenses/zlib.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$prefix/licenses/mingw-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licenses/gcc-runtime.txt"
zcat /usr/share/doc/console-setup-linux/copyright.fonts.gz >"$prefix/licenses/console-font.txt"
touch "$stamp"
