# Cross-building for IBM Z Linux (s390x, a big-endian machine) with Debian's
# g++-s390x-linux-gnu, the programs and tests run under qemu-s390x:
#
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(NL_CROSS_TRIPLE s390x-linux-gnu)
set(NL_QEMU_MACHINE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
