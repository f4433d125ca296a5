# Cross-building for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu,
# the programs and tests run under qemu-aarch64:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(NL_CROSS_TRIPLE aarch64-linux-gnu)
set(NL_QEMU_MACHINE aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
