# Shared settings, linked by every target.
add_library(nl_settings INTERFACE)
target_compile_options(nl_settings INTERFACE -Wall -Wextra)
if(NL_SANITIZE)
  target_compile_options(nl_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(nl_settings INTERFACE -fsanitize=address,undefined)
endif()

option(NL_STATIC "Link the programs statically (Linux): the fastest start" OFF)

# The programs are position-independent executables, linked dynamically, as
# a distribution wants them: a fix in the C library reaches them without a
# rebuild, and the hardening flags of the packaging apply.
# The libraries are compiled for a PIE (-fPIE, not the -fPIC of shared code,
# which would keep calls interposable and out of reach of inlining).
if(NOT WIN32)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  if(NOT NL_STATIC)
    target_compile_options(nl_settings INTERFACE -fPIE)
  endif()
endif()

# A normal build on Linux optimizes across files: inlining reaches from each
# tool into common/. Not with the sanitizers or the fuzzers. NL_STATIC links
# the programs statically instead: a start then needs no dynamic loader and
# no shared library pages.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT NL_SANITIZE AND NOT NL_FUZZ)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT nl_ipo_supported LANGUAGES CXX)
  if(nl_ipo_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
  if(NL_STATIC)
    set(NL_STATIC_PROGRAMS ON)
  endif()
endif()
