# Shared settings, linked by every target.
add_library(nl_settings INTERFACE)
target_compile_options(nl_settings INTERFACE -Wall -Wextra)
if(NL_SANITIZE)
  target_compile_options(nl_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(nl_settings INTERFACE -fsanitize=address,undefined)
endif()

# A normal build on Linux optimizes across files and links the programs
# statically: inlining reaches from each tool into common/, and a start
# needs no dynamic loader and no shared library pages. Not with the
# sanitizers or the fuzzers, whose runtimes want a dynamic link.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT NL_SANITIZE AND NOT NL_FUZZ)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT nl_ipo_supported LANGUAGES CXX)
  if(nl_ipo_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
  set(NL_STATIC_PROGRAMS ON)
endif()
