# Installs the build into a fresh prefix, then runs each installed program
# and the build tree's on the same sample and compares both streams and the
# exit status; copies of the installed program altered in one loaded byte
# must refuse to run. MODE: plain (--prefix), strip (--prefix --strip),
# destdir (DESTDIR with --prefix /usr/local and --strip); strip-all,
# strip-unneeded (--prefix, then strip with that option) and debuglink
# (--prefix, then what Debian's dh_strip does: the debug information kept
# apart, the program stripped and given a link to it).
#
#   cmake -DMODE=... -DBUILD_DIR=... -DWORK_DIR=... -DSAMPLE_DIR=...
#         -DTOOLS=KRUNE,SELDE -DKRUNE_BUILT=... [-DEXE_SUFFIX=.exe]
#         [-DEMULATOR=runner,argument] -DALTER_PROGRAM=...
#         -DSTRIP=... -DOBJCOPY=... -P install_check.cmake

string(REPLACE "," ";" tools "${TOOLS}")
string(REPLACE "," ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/run)

set(install_args --install ${BUILD_DIR})
if(MODE STREQUAL "plain")
  set(root ${WORK_DIR}/prefix)
  list(APPEND install_args --prefix ${root})
elseif(MODE STREQUAL "strip")
  set(root ${WORK_DIR}/prefix)
  list(APPEND install_args --prefix ${root} --strip)
elseif(MODE STREQUAL "destdir")
  set(root ${WORK_DIR}/dest/usr/local)
  set(ENV{DESTDIR} ${WORK_DIR}/dest)
  list(APPEND install_args --prefix /usr/local --strip)
elseif(MODE MATCHES "^(strip-all|strip-unneeded|debuglink)$")
  set(root ${WORK_DIR}/prefix)
  list(APPEND install_args --prefix ${root})
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} ${install_args}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
unset(ENV{DESTDIR})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake ${install_args} failed (${status}):\n${out}${err}")
endif()

# check(COMMAND...): runs a strip tool, failing the test when it fails.
function(check)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}${err}")
  endif()
endfunction()

foreach(tool IN LISTS tools)
  set(program ${root}/bin/${tool}${EXE_SUFFIX})
  if(MODE STREQUAL "strip-all" OR MODE STREQUAL "strip-unneeded")
    check(${STRIP} --${MODE} ${program})
  elseif(MODE STREQUAL "debuglink")
    set(debug ${WORK_DIR}/${tool}.debug)
    check(${OBJCOPY} --only-keep-debug ${program} ${debug})
    check(${STRIP} --remove-section=.comment --remove-section=.note ${program})
    check(${OBJCOPY} --add-gnu-debuglink=${debug} ${program})
  endif()
endforeach()

# The programs and their pages, and nothing else: the build helpers stay in
# the build tree.
file(GLOB installed_programs RELATIVE ${root}/bin ${root}/bin/*)
list(SORT installed_programs)
set(expected_programs ${tools})
list(TRANSFORM expected_programs APPEND "${EXE_SUFFIX}")
# A build that carries other projects' code statically carries their terms:
# on Windows beside the programs, elsewhere among the documents.
if(EXISTS ${BUILD_DIR}/THIRD-PARTY-NOTICES.txt)
  if(EXE_SUFFIX STREQUAL ".exe")
    list(APPEND expected_programs THIRD-PARTY-NOTICES.txt)
  else()
    file(GLOB_RECURSE notices ${root}/share/doc/*/THIRD-PARTY-NOTICES.txt)
    if(NOT notices)
      message(SEND_ERROR "no THIRD-PARTY-NOTICES.txt under share/doc")
    endif()
  endif()
endif()
list(SORT expected_programs)
if(NOT installed_programs STREQUAL expected_programs)
  message(SEND_ERROR "bin holds '${installed_programs}', expected '${expected_programs}'")
endif()
foreach(tool IN LISTS tools)
  if(NOT EXISTS ${root}/share/man/man1/${tool}.1)
    message(SEND_ERROR "no manual page share/man/man1/${tool}.1")
  endif()
endforeach()

# The sample: its newest nodelist and the first zone it lists.
file(GLOB sample_files ${SAMPLE_DIR}/nodelist.[0-9]*)
list(SORT sample_files)
list(POP_BACK sample_files nodelist)
if(NOT nodelist)
  message(FATAL_ERROR "no nodelist in ${SAMPLE_DIR}")
endif()
file(STRINGS ${nodelist} zone_lines REGEX "^Zone,[^,]*" LIMIT_COUNT 1)
string(REGEX MATCH "^Zone,([^,]*)" _ "${zone_lines}")
set(zone_selector +${CMAKE_MATCH_1}:)

# run(RESULT PROGRAM TOOL): runs PROGRAM as TOOL is run from a script, with
# its streams in files named after RESULT; sets RESULT_status.
function(run result program tool)
  set(env ${CMAKE_COMMAND} -E env --unset=NL)
  set(program ${emulator} ${program})
  set(input "")
  if(tool STREQUAL "KRUNE")
    set(command ${env} NL=${SAMPLE_DIR} ${program} ${zone_selector})
  elseif(tool STREQUAL "VARPO")
    set(command ${env} NL=${SAMPLE_DIR} ${program})
  elseif(tool STREQUAL "MENDO")
    # The current list on standard output: the sample folder stays as it is.
    set(command ${env} NL=${SAMPLE_DIR} ${program} -O)
  elseif(tool STREQUAL "TROVO")
    # Every entry of the sample's first zone.
    string(REGEX REPLACE "^\\+(.*):$" "\\1:*/*" zone_pattern "${zone_selector}")
    set(command ${env} NL=${SAMPLE_DIR} ${program} ${zone_pattern})
  elseif(tool STREQUAL "SELDE")
    set(command ${env} ${program} -All)
    set(input INPUT_FILE ${nodelist})
  else()
    message(FATAL_ERROR "no way to run ${tool}")
  endif()
  if(NOT input)
    set(input INPUT_FILE ${WORK_DIR}/run/empty)
    file(TOUCH ${WORK_DIR}/run/empty)
  endif()
  execute_process(COMMAND ${command} ${input}
    WORKING_DIRECTORY ${WORK_DIR}/run
    OUTPUT_FILE ${WORK_DIR}/${result}.out
    ERROR_FILE ${WORK_DIR}/${result}.err
    RESULT_VARIABLE status)
  set(${result}_status ${status} PARENT_SCOPE)
endfunction()

foreach(tool IN LISTS tools)
  set(installed ${root}/bin/${tool}${EXE_SUFFIX})
  set(built ${${tool}_BUILT})
  if(NOT MODE STREQUAL "plain")
    file(SIZE ${built} built_size)
    file(SIZE ${installed} installed_size)
    if(NOT installed_size LESS built_size)
      message(SEND_ERROR "${tool}: not stripped (${installed_size} bytes, built ${built_size})")
    endif()
  endif()

  run(${tool}.built ${built} ${tool})
  run(${tool}.installed ${installed} ${tool})
  if(NOT ${tool}.built_status EQUAL 0)
    message(SEND_ERROR "${tool} of the build tree: status ${${tool}.built_status}")
  endif()
  if(NOT ${tool}.installed_status EQUAL ${tool}.built_status)
    message(SEND_ERROR "${tool} installed: status ${${tool}.installed_status}")
  endif()
  foreach(stream out err)
    file(SHA256 ${WORK_DIR}/${tool}.built.${stream} built_hash)
    file(SHA256 ${WORK_DIR}/${tool}.installed.${stream} installed_hash)
    file(SIZE ${WORK_DIR}/${tool}.built.${stream} size)
    if(NOT built_hash STREQUAL installed_hash)
      message(SEND_ERROR "${tool} installed: standard ${stream}put differs from the build tree's")
    elseif(size EQUAL 0)
      message(SEND_ERROR "${tool}: nothing on standard ${stream}put")
    endif()
  endforeach()

  # The installed program still checks itself: one byte of its banner's
  # credit line, of its code or of its stamp changed, and it refuses.
  foreach(alteration --credit --code --stamp)
    file(REMOVE_RECURSE ${WORK_DIR}/altered)
    file(COPY ${installed} DESTINATION ${WORK_DIR}/altered)
    set(altered ${WORK_DIR}/altered/${tool}${EXE_SUFFIX})
    execute_process(COMMAND ${emulator} ${ALTER_PROGRAM} ${altered} ${alteration}
      RESULT_VARIABLE alter_status)
    if(NOT alter_status EQUAL 0)
      message(FATAL_ERROR "alter_program ${altered} ${alteration} failed")
    endif()
    run(${tool}.altered ${altered} ${tool})
    file(SIZE ${WORK_DIR}/${tool}.altered.out out_size)
    file(SIZE ${WORK_DIR}/${tool}.altered.err err_size)
    if(NOT ${tool}.altered_status EQUAL 2 OR NOT out_size EQUAL 0 OR NOT err_size EQUAL 0)
      message(SEND_ERROR "${tool} altered (${alteration}): status ${${tool}.altered_status}, "
                         "${out_size} bytes out, ${err_size} bytes err; expected a silent status 2")
    endif()
  endforeach()
  message(STATUS "${tool}: installed (${MODE}) runs as built")
endforeach()
