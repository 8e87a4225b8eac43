# Installs the build in BUILD_DIR into a fresh PREFIX and checks what an installed copy
# needs: the three programs, the menu entry and its icon, and font files that the
# installed screenctl finds by itself, so that text is not drawn blank.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

foreach(file IN ITEMS bin/screensetup bin/screenctl bin/virtual-screen
                      share/applications/screensetup.desktop share/pixmaps/screensetup.xpm
                      share/screensetup/fonts/TrueType01.txt)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

file(STRINGS "${PREFIX}/share/applications/screensetup.desktop" names REGEX "^Name(\\[zh_CN\\])?=")
list(LENGTH names nameCount)
if(NOT nameCount EQUAL 2)
  message(FATAL_ERROR "the menu entry needs an English and a Chinese name: ${names}")
endif()

# Run from the root folder, which holds no font file: only the installed ones can draw
# the letter. Drawn blank it would be the seven-column frame of a missing character.
execute_process(COMMAND "${PREFIX}/bin/screenctl" frame text --text A
                WORKING_DIRECTORY / RESULT_VARIABLE drawn OUTPUT_VARIABLE frame
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(blank "FF FF FF 81 00 17 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 95")
if(NOT drawn EQUAL 0 OR frame STREQUAL blank OR NOT frame MATCHES "^FF FF FF 81 ")
  message(FATAL_ERROR "the installed screenctl drew \"A\" as: ${frame} (exit ${drawn})")
endif()
file(REMOVE_RECURSE "${PREFIX}")
