# Building for the browser with Debian's Emscripten: its own CMake platform,
# with the libraries built for it by tools/web/build_deps.sh found before
# anything of the build machine's.
#   -DVARNOCLE_WEB_DEPS=DIR   where the libraries built for the browser are installed
set(VARNOCLE_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Emscripten's installed tree")
include(${VARNOCLE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNOCLE_WEB_DEPS)
# First, ahead of Emscripten's own tree, which holds a package file for the
# SDL port Emscripten would download.
list(PREPEND CMAKE_FIND_ROOT_PATH ${VARNOCLE_WEB_DEPS})
