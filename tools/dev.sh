#!/usr/bin/env bash
# Sets up, builds, plays and tests Varnocle on Debian.
#   tools/dev.sh play    install what is missing, build, start the game
#   tools/dev.sh test    install what is missing, build (Release and sanitizer), run every test
#   tools/dev.sh deps | build [DIR] [cmake args...] | soak FRAMES
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake pkg-config libsdl2-dev libglew-dev libgl-dev libx11-dev zlib1g-dev libpng-dev
          libgtest-dev libgmock-dev libbenchmark-dev libgl1-mesa-dri console-setup-linux xvfb xauth xdotool dpkg-dev
          file desktop-file-utils strace)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
        echo "dev.sh: need root to run: $*" >&2; return 1; fi
}

deps() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "dev.sh: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}" ||
        { as_root apt-get update -q && as_root apt-get install -y -q --no-install-recommends "${missing[@]}"; }
}

build() {
    local dir=${1:-build}; shift || true
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

run_tests() {
    build build
    build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOCLE_SANITIZE=ON -DVARNOCLE_BENCH=OFF
    # Every test that draws starts an X server of its own (Xvfb), so no display
    # is needed and the tests can run side by side.
    echo "== Release build"
    ctest --test-dir build --output-on-failure -j 2
    echo "== Sanitizer build (address, undefined behaviour, leaks)"
    ctest --test-dir build-sanitize --output-on-failure -j 2
}

case "${1:-}" in
    deps) deps ;;
    build) shift; deps; build "$@" ;;
    play) deps; build build; exec build/varnocle ;;
    test) deps; run_tests ;;
    *) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
