# The browser build's libraries and options, for the top CMakeLists.txt: SDL
# and zlib as tools/web/build_deps.sh built them (SDL's package file comes with
# them), GL from Emscripten, and the web room of the platform.
set(SYSTEM_LIBRARIES "")
# The rooms are posix/ and web/ (cmake/rooms.cmake); web/ replaces the
# desktop's frame pacing (a sleep, which in the browser is a spin) and posix/'s
# capture of standard error (a pipe, which the browser has no use for) and
# its process (one that may start threads).
set(WEB_REPLACED_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/frame_limiter.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/posix/stderr_capture.cpp ${CMAKE_SOURCE_DIR}/src/platform/posix/process.cpp)
# libepoxy's header, for the drawing, is the web room's stand-in.
include_directories(BEFORE ${CMAKE_SOURCE_DIR}/src/platform/web/include)
# std::bit_cast, which Emscripten 3.1.6's library lacks; the game's maths
# tables are computed at compile time in more steps than clang allows by
# default.
add_compile_options(-include ${CMAKE_SOURCE_DIR}/tools/web/bit_cast.h -fconstexpr-steps=100000000)
# Debian's Emscripten runs its optimiser on Debian's node modules, which only
# Debian's own node finds by itself: every link is told where they are.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
