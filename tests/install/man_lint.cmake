# Lints the manual page of every program with each linter that is present:
# groff (-man -ww -z) and mandoc (-T lint). Any message fails the test.
#
#   cmake -DMAN_DIR=... -DTOOLS=KRUNE,SELDE -P man_lint.cmake

string(REPLACE "," ";" tools "${TOOLS}")
find_program(GROFF groff)
find_program(MANDOC mandoc)
if(NOT GROFF AND NOT MANDOC)
  message("SKIPPED: neither groff nor mandoc is installed")
  return()
endif()

foreach(tool IN LISTS tools)
  set(page ${MAN_DIR}/${tool}.1)
  if(NOT EXISTS ${page})
    message(SEND_ERROR "${tool}: no manual page ${page}")
    continue()
  endif()
  set(commands "")
  if(GROFF)
    list(APPEND commands "${GROFF}|-man|-ww|-z|${page}")
  endif()
  if(MANDOC)
    list(APPEND commands "${MANDOC}|-T|lint|-W|all|${page}")
  endif()
  foreach(command IN LISTS commands)
    string(REPLACE "|" ";" command "${command}")
    execute_process(COMMAND ${command}
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
      message(SEND_ERROR "${command} (status ${status}):\n${out}${err}")
    else()
      message(STATUS "clean: ${command}")
    endif()
  endforeach()
endforeach()
