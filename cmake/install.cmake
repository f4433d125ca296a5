# Installing: each program of the build and its manual page. The build
# helpers (nl_stamp, nlgen) stay in the build tree.
#
# Installing may change a program's bytes (--strip, CPACK_STRIP_FILES), and
# a program whose bytes changed fails its self-check. So every installed
# program is stamped again, in place, after install(TARGETS) has copied (and
# perhaps stripped) it; cmake --install and CPack run these rules in order.
include(GNUInstallDirs)

# A clang build picks llvm-strip, which (at version 14) refuses the
# statically linked programs that GNU ld writes; binutils' strip takes them.
if(CMAKE_STRIP MATCHES "llvm-strip" AND NOT CMAKE_CROSSCOMPILING)
  find_program(NL_GNU_STRIP NAMES strip)
  if(NL_GNU_STRIP)
    set(CMAKE_STRIP ${NL_GNU_STRIP} CACHE FILEPATH "Strip tool" FORCE)
  endif()
endif()

set(NL_INSTALLED_TOOLS KRUNE SELDE VARPO)

# A cross build runs its stamper through the emulator, as its build steps do.
set(stamp_command "")
foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
  string(APPEND stamp_command "\"${word}\" ")
endforeach()
string(APPEND stamp_command "\"$<TARGET_FILE:nl_stamp>\"")

foreach(tool IN LISTS NL_INSTALLED_TOOLS)
  install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/man/${tool}.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The prefix is read when the rule runs, so --prefix and DESTDIR count.
  install(CODE "
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${tool}>\")
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_BINDIR}\")
      set(installed \"\$ENV{DESTDIR}${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${tool}>\")
    endif()
    message(STATUS \"Stamping: \${installed}\")
    execute_process(COMMAND ${stamp_command} \"\${installed}\"
                    RESULT_VARIABLE stamp_result)
    if(NOT stamp_result EQUAL 0)
      message(FATAL_ERROR \"stamping \${installed} failed\")
    endif()
  ")
endforeach()

# For packaging/check-deb.sh: each installed program and its build tree path.
set(tool_lines "")
foreach(tool IN LISTS NL_INSTALLED_TOOLS)
  string(APPEND tool_lines "${tool} $<TARGET_FILE:${tool}>\n")
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/installed_tools.txt CONTENT "${tool_lines}")

if(NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
endif()
