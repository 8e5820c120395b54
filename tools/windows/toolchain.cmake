# Cross-building for 64-bit Windows with Debian's mingw-w64 compilers. The
# -posix compilers give C++ its threads (through winpthreads, linked in
# statically like everything else).
#   -DVARNOCLE_WINDOWS_DEPS=DIR   where the libraries built for Windows are installed
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers come from mingw-w64's tree and from the libraries built
# for Windows, never from the build machine.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNOCLE_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VARNOCLE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
