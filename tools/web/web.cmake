# The browser build's libraries and options, for the top CMakeLists.txt: SDL
# and zlib as tools/web/build_deps.sh built them (SDL's package file comes with
# them), GL from Emscripten, and the web room of the platform.
set(SYSTEM_LIBRARIES "")
# The rooms are posix/ and web/ (cmake/rooms.cmake); web/ replaces the
# desktop's frame pacing (a sleep, which in the browser is a spin) and posix/'s
# capture of standard error (a pipe, which the browser has no use for) and
# its process (one that may start threads), and the desktop's lack of a way to
# hand files over (a page has one: downloads and the file picker).
set(WEB_REPLACED_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/frame_limiter.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/file_transfer.cpp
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

# The options every program for the page links with: the game (tools/web/) and
# the test program (tests/web/).
function(varnocle_web_program target)
  set_target_properties(${target} PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${target} PRIVATE
    # WebGL 2 alone: WebGL 1 samples the game's mirrored scene texture, 1024 x
    # 768, as black, and takes none of its texture formats.
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    # The desktop's fixed-function GL, emulated on WebGL, without the
    # shortcuts that skip setting state up again when the same kind of
    # drawing follows (they miss changes the game makes in between).
    -sLEGACY_GL_EMULATION=1 -sGL_UNSAFE_OPTS=0
    # The game's loop stays a loop: it gives the browser its thread back at
    # each frame (platform/web/frame_pacing.cpp), and SDL at each swap.
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
    # The player's files in the browser's storage, mounted by the page.
    -lidbfs.js -sFORCE_FILESYSTEM=1
    # SDL's audio needs two of Emscripten's helpers, which are linked only on
    # request; their names start with a dollar, so they come from a file.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/tools/web/library_functions.json
    # The page starts the program when it is ready (after the stored files
    # are read, at the player's first click or key), and hears how it ended.
    -sEXPORTED_RUNTIME_METHODS=callMain,FS -sINVOKE_RUN=0 -sEXIT_RUNTIME=1)
endfunction()
