# The system rooms each build takes: src/platform/<room>/ for the game, and the
# room of the same name under tools/ and tests/support/ where one exists. A new
# system is a new line here and its folders; nothing else chooses by system.
if(WIN32)
  set(VARNOCLE_SYSTEM_ROOMS win32)
elseif(EMSCRIPTEN)
  # The browser: Emscripten's C library is POSIX's, so posix/ serves it too;
  # web/ has the page, the browser's GL and the frames paced by the page
  # (tools/web/web.cmake names what of the others it replaces).
  set(VARNOCLE_SYSTEM_ROOMS posix web)
else()
  # posix/ is what any POSIX system shares; linux/ what only Linux has (the
  # XDG folders, the choice between X11 and Wayland); x11/, wayland/ and egl/
  # its display systems.
  set(VARNOCLE_SYSTEM_ROOMS posix linux x11 wayland egl)
endif()

# The room of a helper folder (tools/, tests/support/) for this system: the
# first of the rooms above that the folder has.
function(varnocle_room_of folder result)
  foreach(room ${VARNOCLE_SYSTEM_ROOMS})
    if(IS_DIRECTORY ${folder}/${room})
      set(${result} ${room} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()
