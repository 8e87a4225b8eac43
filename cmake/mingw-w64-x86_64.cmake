# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 GCC, POSIX thread model
# (std::thread, std::mutex and std::condition_variable need it). The programs are linked
# statically: each .exe needs no DLL but Windows' own. Tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SCREENSETUP_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SCREENSETUP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SCREENSETUP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SCREENSETUP_MINGW_TRIPLE}-windres)

# Libraries and headers only from the MinGW-w64 tree; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SCREENSETUP_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread inside each .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and build-time steps run the Windows programs through wine, in a wine prefix of
# the build's own (so runs share no state with the user's or another build's), without
# wine's own messages and without its offers to install .NET and a browser engine.
find_program(SCREENSETUP_WINE wine)
if(SCREENSETUP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= ${SCREENSETUP_WINE})
endif()
