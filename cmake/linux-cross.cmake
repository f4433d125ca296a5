# The shared part of the toolchain files for Linux on other machines: Debian's
# cross compiler for NL_CROSS_TRIPLE, its libraries under /usr/<triple> and
# those of the target's multiarch packages (libarchive-dev:arm64) under
# /usr/lib/<triple> and /usr/include, and qemu-user as CMAKE_CROSSCOMPILING_EMULATOR, so that build steps (the
# stamper, the test listing) and every test run the target's programs here.
# Set CMAKE_SYSTEM_PROCESSOR, NL_CROSS_TRIPLE and NL_QEMU_MACHINE, then
# include this file.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${NL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${NL_CROSS_TRIPLE}-g++)

# The cross compiler's own root, then the host's root for the multiarch
# packages: their libraries are found in /usr/lib/<triple> only (the library
# architecture), so nothing of the build machine's own is taken.
set(CMAKE_FIND_ROOT_PATH /usr/${NL_CROSS_TRIPLE} /)
set(CMAKE_LIBRARY_ARCHITECTURE ${NL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L gives qemu the target's dynamic loader and libraries, so a dynamically
# linked program runs as well as a static one. The full path of qemu is
# kept: the test harness starts it without a search of PATH.
set(NL_QEMU_LD_PREFIX /usr/${NL_CROSS_TRIPLE} CACHE PATH
    "The target's root for qemu's -L: its dynamic loader and libraries")
find_program(NL_QEMU NAMES qemu-${NL_QEMU_MACHINE} qemu-${NL_QEMU_MACHINE}-static
             DOC "qemu-user for the target machine")
if(NOT NL_QEMU)
  message(FATAL_ERROR "qemu-${NL_QEMU_MACHINE} not found (Debian: qemu-user)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${NL_QEMU};-L;${NL_QEMU_LD_PREFIX}")
