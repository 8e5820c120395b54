#!/usr/bin/env bash
# Sets up, builds, plays and tests Varnocle on Debian.
#   tools/dev.sh play    install what playing needs, build the game alone, start it
#   tools/dev.sh test    install everything, build (Release, sanitizer, Windows), run every test
#   tools/dev.sh windows cross-build the game for Windows and make its zip in build-windows/
#   tools/dev.sh web     build the game's page and its zip in build-web/ (web serve: serve it here)
#   tools/dev.sh fuzz [SECONDS] fuzz the readers of files from outside, each for SECONDS (600)
#   tools/dev.sh deps [play|windows|web] | build [DIR] [cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."

# What building and running the game takes.
PLAY_PACKAGES=(build-essential cmake pkg-config libsdl2-dev libepoxy-dev libgl-dev libx11-dev libwayland-dev zlib1g-dev
               libpng-dev libgl1-mesa-dri libegl-mesa0 libdecor-0-plugin-1-cairo console-setup-linux)
# What building the tests and the benchmarks takes on top of that.
TEST_BUILD_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libxkbcommon-dev clang libclang-rt-14-dev)
# What running the tests and the package check takes: X servers, window
# managers, a compositor and the tools that drive them.
TEST_RUN_PACKAGES=(xvfb xauth xdotool dpkg-dev file desktop-file-utils strace sway grim x11-utils
                   x11-xserver-utils openbox xwayland dbus-daemon)
# What cross-building for Windows takes on top of what playing takes (the
# build-time tools run here), and Wine for its tests. SDL, libepoxy and libpng
# are built for Windows from Debian's source packages (tools/windows/build_deps.sh);
# GoogleTest's source comes with libgtest-dev.
WINDOWS_BUILD_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev meson ninja-build icoutils libgtest-dev)
WINDOWS_RUN_PACKAGES=(wine64)
# What building the page takes on top of what playing takes (the font table is
# made by a native build), and the browser for its tests. SDL and zlib are
# built for the browser from Debian's source packages (tools/web/build_deps.sh).
WEB_BUILD_PACKAGES=(emscripten ninja-build)
WEB_RUN_PACKAGES=(chromium)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
        echo "dev.sh: need root to run: $*" >&2; return 1; fi
}

# Installs what is missing of: play (the game), build (the game, the tests and
# the benchmarks), run (what the tests run), or everything.
deps() {
    local wanted=() missing=()
    case "${1:-}" in
        play) wanted=("${PLAY_PACKAGES[@]}") ;;
        build) wanted=("${PLAY_PACKAGES[@]}" "${TEST_BUILD_PACKAGES[@]}" "${WINDOWS_BUILD_PACKAGES[@]}"
                       "${WEB_BUILD_PACKAGES[@]}") ;;
        run) wanted=("${TEST_RUN_PACKAGES[@]}" "${WINDOWS_RUN_PACKAGES[@]}" "${WEB_RUN_PACKAGES[@]}") ;;
        windows) wanted=("${PLAY_PACKAGES[@]}" "${WINDOWS_BUILD_PACKAGES[@]}") ;;
        web) wanted=("${PLAY_PACKAGES[@]}" "${WEB_BUILD_PACKAGES[@]}") ;;
        *) wanted=("${PLAY_PACKAGES[@]}" "${TEST_BUILD_PACKAGES[@]}" "${TEST_RUN_PACKAGES[@]}"
                   "${WINDOWS_BUILD_PACKAGES[@]}" "${WINDOWS_RUN_PACKAGES[@]}" "${WEB_BUILD_PACKAGES[@]}"
                   "${WEB_RUN_PACKAGES[@]}") ;;
    esac
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "dev.sh: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    local get=(apt-get -o DPkg::Lock::Timeout=300)
    as_root "${get[@]}" install -y -q --no-install-recommends "${missing[@]}" ||
        { as_root "${get[@]}" update -q && as_root "${get[@]}" install -y -q --no-install-recommends "${missing[@]}"; }
}

configure() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

build() {
    local dir=${1:-build}; shift || true
    configure "$dir" "$@"
    cmake --build "$dir" -j "$(nproc)"
}

# The game and its asset tool for 64-bit Windows in build-windows/, in three
# steps: the libraries built once for Windows (kept in build-windows/deps); the
# build-time tools built natively in the build named (with the Linux game and
# asset tool, which the Windows tests hold the Windows ones against); and the
# cross build, with the Windows test program when asked. A command prefix, e.g.
# nice, may come last, for a build beside others.
windows_libraries() {
    "$@" tools/windows/build_deps.sh build-windows/deps
}

host_tools() {
    local host=$1; shift
    "$@" cmake --build "$host" -j "$(nproc)" --target varnocle-fontgen varnocle-icon varnocle-assets varnocle
}

cross_build() {
    local tests=$1 host=$2; shift 2
    cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=tools/windows/toolchain.cmake \
        -DVARNOCLE_WINDOWS_DEPS="$PWD/build-windows/deps/prefix" -DVARNOCLE_HOST_TOOLS="$PWD/$host" \
        -DVARNOCLE_TESTS="$tests" -DVARNOCLE_BENCH=OFF >/dev/null
    "$@" cmake --build build-windows -j "$(nproc)"
}

windows() {
    windows_libraries
    configure build-windows/host -DVARNOCLE_TESTS=OFF -DVARNOCLE_BENCH=OFF
    host_tools build-windows/host
    cross_build OFF build-windows/host
    (cd build-windows && cpack -G ZIP >/dev/null)
    echo "dev.sh: made $(ls build-windows/varnocle-*-windows-x86_64.zip)"
}

# The page in build-web/: the libraries built once for the browser (kept in
# build-web/deps), then the game for the browser with its page and zip, and
# its test program when asked. The font table's generator comes from the
# native build named (and, for the tests, the Linux game that checks a replay
# recorded in the page). A command prefix, e.g. nice, may come last.
web_build() {
    local tests=$1 host=$2; shift 2
    "$@" tools/web/build_deps.sh build-web/deps
    cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=tools/web/toolchain.cmake \
        -DVARNOCLE_WEB_DEPS="$PWD/build-web/deps/prefix" -DVARNOCLE_HOST_TOOLS="$PWD/$host" \
        -DVARNOCLE_TESTS="$tests" -DVARNOCLE_BENCH=OFF >/dev/null
    "$@" cmake --build build-web -j "$(nproc)"
}

web() {
    configure build-web/host -DVARNOCLE_TESTS=OFF -DVARNOCLE_BENCH=OFF
    cmake --build build-web/host -j "$(nproc)" --target varnocle-fontgen
    web_build OFF build-web/host
    echo "dev.sh: made $(ls build-web/varnocle-*-web.zip)"
}

# Serves the page on this machine only, at the first free port from 8000.
web_serve() {
    [ -f build-web/index.html ] || web
    local port
    for port in $(seq 8000 8099); do
        python3 -c "import socket,sys; s=socket.socket(); s.bind(('127.0.0.1', $port))" 2>/dev/null && break
    done
    echo "dev.sh: the game is at http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
}

# The libFuzzer harnesses (tests/fuzz/), in build-fuzz/ with clang: the replay
# file, its delta runs, the key = value text, the quoting. Each run keeps what
# it found new in build-fuzz/corpus/ for the next, starting from seeds made
# from the genuine files in tests/data/; a crash, a leak, a slow input or a
# memory blow-up is kept in build-fuzz/findings/ and fails the run. The limits
# are the readers' own: no input may set aside more than 64 MiB at once (a
# replay's tape is 32 MiB at most) or grow the harness past 384 MiB (the address
# checker's own share included), nor take 10 seconds (the readers take
# milliseconds; libFuzzer's clock is the wall's, and a machine shared with
# other builds can hold a process back for seconds).
FUZZ_HARNESSES=(replay_file delta_runs key_value_text quoted)

fuzz_build() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOCLE_FUZZ=ON >/dev/null
    "$@" cmake --build build-fuzz -j "$(nproc)"
}

fuzz_stat() {
    sed -n "s/^stat::$1: *//p" "build-fuzz/$2.log"
}

# Runs every harness for the seconds given, side by side, a prefix (nice) last.
fuzz_run() {
    local seconds=$1; shift
    local seeds=build-fuzz/seeds status=0 pids=() harness
    rm -rf "$seeds" && mkdir -p build-fuzz/findings
    for harness in "${FUZZ_HARNESSES[@]}"; do mkdir -p "$seeds/$harness" "build-fuzz/corpus/$harness"; done
    build-fuzz/tests/fuzz/fuzz_make_seeds "$seeds/replay_file" "$seeds/delta_runs" tests/data/*.replay
    cp tests/data/*.txt "$seeds/key_value_text/" && cp tests/data/*.txt "$seeds/quoted/"
    for harness in "${FUZZ_HARNESSES[@]}"; do
        "$@" build-fuzz/tests/fuzz/fuzz_"$harness" -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=64 \
            -rss_limit_mb=384 -max_len=16384 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$harness-" \
            "build-fuzz/corpus/$harness" "$seeds/$harness" >"build-fuzz/$harness.log" 2>&1 &
        pids+=($!)
    done
    for index in "${!FUZZ_HARNESSES[@]}"; do
        harness=${FUZZ_HARNESSES[$index]}
        if wait "${pids[$index]}"; then
            echo "fuzz $harness: $(fuzz_stat number_of_executed_units "$harness") runs in $seconds s" \
                "($(fuzz_stat average_exec_per_sec "$harness") a second)," \
                "$(grep -Eo 'cov: [0-9]+' "build-fuzz/$harness.log" | tail -1 | grep -Eo '[0-9]+') edges covered, nothing found"
        else
            status=1
            echo "fuzz $harness: FOUND something (build-fuzz/findings/$harness-*):"
            grep -E 'ERROR|SUMMARY|Test unit written|==[0-9]+==' "build-fuzz/$harness.log" | head -20
        fi
    done
    return $status
}

fuzz() {
    fuzz_build
    fuzz_run "${1:-600}"
}

play() {
    # The game alone: no tests, no benchmarks, no tools.
    configure build -DVARNOCLE_TESTS=OFF -DVARNOCLE_BENCH=OFF
    cmake --build build -j "$(nproc)" --target varnocle
    exec build/varnocle
}

# When each part of the test command reached each step, in seconds from its
# start (test_start, into step_times), and the processor time the part's
# programs had taken by then: printed at its end, so that whoever shortens
# the run sees its course and what it costs. (times runs in this shell, not in
# a pipe's: a new process starts with no children's time of its own. The main
# part's figure also holds the parts that had ended by then.)
reached() {
    local cpu
    times >"$step_times.cpu"
    cpu=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' \
        "$step_times.cpu")
    echo "$(($(date +%s) - test_start)) s  $*  ($cpu s of processor time)" >>"$step_times"
}

run_tests() {
    reached "the build packages installed"
    # The rooms' one way down first: it takes a moment, and a wrong include is
    # better told before the builds than after them.
    tools/check_includes.sh
    configure build -DVARNOCLE_TESTS=ON -DVARNOCLE_BENCH=ON
    configure build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOCLE_SANITIZE=ON -DVARNOCLE_TESTS=ON \
        -DVARNOCLE_BENCH=OFF
    # The sanitizer build's soak is the longest test by far and keeps one core
    # busy for minutes: build its program first and start it at once, then build
    # the rest and run the other sanitizer tests and the Release suite beside it.
    # Every test that draws starts an X server of its own (Xvfb), so no display
    # is needed and the tests can run side by side.
    local soak_log=build-sanitize/soak.log rest_log=build-sanitize/ctest.log windows_log=build-windows/ctest.log
    local fuzz_log=build-fuzz/test.log
    # The Windows build from the start, beside the Linux ones: its libraries
    # take minutes to build and need nothing of the Linux builds. Its tests run
    # under Wine, which installs with the other test packages.
    # Its build-time tools come from the Release build's folder, built there
    # first (one make at a time in a folder): the Release build and the
    # browser's wait for them, so they come before the Windows libraries.
    mkdir -p build-windows
    local host_ready=build/.host-tools-ready
    rm -f "$host_ready"
    (
        trap 'touch "$host_ready"' EXIT
        host_tools build nice -n 10 || exit 1
        touch "$host_ready"
        reached "Windows: host tools built"
        windows_libraries nice -n 10 || exit 1
        reached "Windows: libraries built"
        cross_build ON build nice -n 10 || exit 1
        reached "Windows: game and tests built"
        if [ -n "${install_done:-}" ]; then
            while [ ! -e "$install_done" ]; do sleep 1; done
        fi
        local tested=0
        nice -n 10 ctest --test-dir build-windows --output-on-failure || tested=$?
        reached "Windows: tests run"
        exit $tested
    ) >"$windows_log" 2>&1 &
    local windows=$!
    # The browser build beside them too, once the Release build has the host
    # tools; its tests run in Debian's headless Chromium, which installs with
    # the other test packages.
    local web_log=build-web/ctest.log
    mkdir -p build-web
    (
        while [ ! -e "$host_ready" ]; do sleep 1; done
        web_build ON build nice -n 10 || exit 1
        reached "browser: page and tests built"
        if [ -n "${install_done:-}" ]; then
            while [ ! -e "$install_done" ]; do sleep 1; done
        fi
        local tested=0
        nice -n 10 ctest --test-dir build-web -V || tested=$?
        reached "browser: tests run"
        exit $tested
    ) >"$web_log" 2>&1 &
    local web=$!
    # The fuzzing harnesses, a short run each, beside the rest: a small build
    # of their own, then 20 seconds of the four side by side.
    mkdir -p build-fuzz
    (
        fuzz_build nice -n 10 || exit 1
        reached "fuzzing: harnesses built"
        local fuzzed=0
        fuzz_run 20 nice -n 10 || fuzzed=$?
        reached "fuzzing: run"
        exit $fuzzed
    ) >"$fuzz_log" 2>&1 &
    local fuzzing=$!
    cmake --build build-sanitize -j "$(nproc)" --target varnocle_soak_test
    reached "sanitizer: soak built"
    # What the tests run (X servers, window managers) has been installing
    # meanwhile; they need it from here on.
    if [ -n "${installing:-}" ]; then
        wait "$installing" || { cat "$install_log"; echo "dev.sh: installing the test packages failed" >&2; return 1; }
        cat "$install_log"
        reached "the test packages installed"
    fi
    (local soaked=0
     ctest --test-dir build-sanitize -V -R '^soak$' || soaked=$?
     reached "sanitizer: soak run"
     exit $soaked) >"$soak_log" 2>&1 &
    local soak=$!
    # Everything else gives way to the soak, which would otherwise be left
    # running alone at the end on one core of two.
    local after=(nice -n 10)
    local status=0
    "${after[@]}" cmake --build build-sanitize -j "$(nproc)" || status=1
    reached "sanitizer: built"
    (local tested=0
     "${after[@]}" ctest --test-dir build-sanitize --output-on-failure -j 2 -E '^soak$' || tested=$?
     reached "sanitizer: tests run"
     exit $tested) >"$rest_log" 2>&1 &
    local sanitize=$!
    while [ ! -e "$host_ready" ]; do sleep 1; done
    "${after[@]}" cmake --build build -j "$(nproc)" && reached "Release: built" && echo "== Release build" &&
        "${after[@]}" ctest --test-dir build --output-on-failure -j 2 || status=1
    reached "Release: tests run"
    wait "$sanitize" || status=1
    echo "== Sanitizer build (address, undefined behaviour, leaks)"
    cat "$rest_log"
    wait "$soak" || status=1
    echo "== Sanitizer build's soak"
    cat "$soak_log"
    wait "$windows" || status=1
    echo "== Windows build (cross-built, tested under Wine)"
    cat "$windows_log"
    wait "$web" || status=1
    echo "== Browser build (Emscripten, tested in headless Chromium)"
    cat "$web_log"
    wait "$fuzzing" || status=1
    echo "== Fuzzing (libFuzzer, 20 seconds a harness)"
    cat "$fuzz_log"
    grep -h '^[0-9]*: soak:\|^soak:' build/Testing/Temporary/LastTest.log "$soak_log" | sed 's/^[0-9]*: //' || true
    reached "all parts ended"
    echo "== When each part reached each step"
    sort -n "$step_times"
    rm -f "$step_times" "$step_times.cpu"
    return $status
}

case "${1:-}" in
    deps) shift; deps "$@" ;;
    build) shift; deps; build "$@" ;;
    play) deps play; play ;;
    windows) deps windows; windows ;;
    web)
        deps web
        if [ "${2:-}" = serve ]; then web_serve; else web; fi ;;
    fuzz) shift; deps build; fuzz "$@" ;;
    test)
        # The tests draw side by side, several at once on few cores: llvmpipe's
        # own threads for each would mostly wait on one another. Drawing on the
        # calling thread took a tenth off the tests' processor time.
        export LP_NUM_THREADS=0
        test_start=$(date +%s)
        step_times=$(mktemp)
        # Building needs only the compilers and the libraries: what the tests
        # run installs beside the first builds.
        deps build
        install_log=$(mktemp)
        install_done=$install_log.done
        (
            deps run >"$install_log" 2>&1
            installed=$?
            touch "$install_done"
            exit $installed
        ) &
        installing=$!
        run_tests ;;
    *) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
