# Cross-building the programs for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64), and running them and their tests under Wine:
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Every program is linked statically, so an .exe needs no MinGW DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NL_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix flavour of the compiler has the whole C++ thread library, which
# GoogleTest's Windows build is happy with as well.
set(CMAKE_C_COMPILER ${NL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${NL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Build steps (the stamper) and tests run the .exe files through Wine, in a
# Wine prefix of the build's own.
set(NL_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "The Wine prefix the build runs its programs in")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run;${NL_WINEPREFIX}")
