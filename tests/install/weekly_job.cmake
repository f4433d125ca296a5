# The README's weekly job, run as it is printed: the build installed into a
# fresh prefix as the README says, the script saved under the name the
# README gives with only its PATH= line pointed at that prefix, and the
# crontab line's command run in cron's environment (env -i, PATH=/usr/bin:/bin)
# for three weeks of nlgen's lists. The first week writes every product and
# prints nothing; the second finds the folders up to date, prints nothing
# and touches no product; the third brings a nodediff whose result fails its
# CRC check: the job prints the error, exits with status 1 and leaves every
# product of the week before as it was.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DREADME=... -DNLGEN=... -P weekly_job.cmake

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(home ${WORK_DIR}/home)
set(fixture ${WORK_DIR}/fixture)
file(MAKE_DIRECTORY ${home}/nodelist ${home}/on ${fixture})

# check(COMMAND...): runs a command, failing the test when it fails.
function(check)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}${err}")
  endif()
endfunction()

check(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --strip)

# The script: the indented block that begins with its #! line, up to the
# first line of text; the command of the crontab line.
file(READ ${README} readme)
string(FIND "${readme}" "\n    #!/bin/sh\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README: no script beginning with #!/bin/sh")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(REGEX MATCH "^(    [^\n]*\n|\n)*" script "${rest}")
string(REGEX REPLACE "\n+$" "\n" script "${script}")
string(REGEX REPLACE "\n    " "\n" script "\n${script}")
string(SUBSTRING "${script}" 1 -1 script)
string(REGEX MATCHALL "\nPATH=[^\n]*" path_lines "\n${script}")
list(LENGTH path_lines path_count)
if(NOT path_count EQUAL 1)
  message(FATAL_ERROR "README: the script sets PATH ${path_count} times, not once")
endif()
string(REPLACE "\nPATH=/usr/local/bin:" "\nPATH=${prefix}/bin:" pointed "\n${script}")
if(pointed STREQUAL "\n${script}")
  message(FATAL_ERROR "README: the script's PATH does not begin with /usr/local/bin")
endif()
string(SUBSTRING "${pointed}" 1 -1 pointed)
file(WRITE ${home}/weekly.sh "${pointed}")

string(REGEX MATCHALL "\n    [0-9]+ [0-9]+ [*] [*] [0-9]+  +[^\n]*" cron_lines "${readme}")
list(LENGTH cron_lines cron_count)
if(NOT cron_count EQUAL 1)
  message(FATAL_ERROR "README: ${cron_count} crontab lines, not one")
endif()
string(REGEX REPLACE "^\n    [0-9]+ [0-9]+ [*] [*] [0-9]+  +" "" cron_command "${cron_lines}")
if(NOT cron_command MATCHES "weekly[.]sh")
  message(FATAL_ERROR "README: the crontab line runs '${cron_command}', not weekly.sh")
endif()

# The weeks' files. FidoNet: nodelist.008, its count as SELDE -S writes
# it, and for the third week a nodediff of it whose result fails its CRC
# check. The other network: othernet.001 and the nodediff that makes
# othernet.008 of it.
execute_process(COMMAND ${NLGEN} --seed 7 --lines 8000 --date 2027-01-08 --summary
    --next-week ${fixture}/nodelist.015 ${fixture}/nodediff.015 --break wrong-crc
  RESULT_VARIABLE status
  OUTPUT_FILE ${home}/nodelist/nodelist.008 ERROR_FILE ${fixture}/count.txt)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nlgen failed (${status})")
endif()
check(${NLGEN} --seed 9 --lines 3000 --date 2027-01-01
  --next-week ${fixture}/othernet.008 ${home}/on/othernet.d08
  OUTPUT_FILE ${home}/on/othernet.001)

# week(NUMBER): runs the crontab line's command as cron does; the job's
# mail (both streams) in week_mail, its status in week_status.
function(week number)
  execute_process(
    COMMAND env -i PATH=/usr/bin:/bin SHELL=/bin/sh HOME=${home} LOGNAME=fido
      /bin/sh -c "${cron_command}"
    WORKING_DIRECTORY ${home}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(week_mail "${out}${err}" PARENT_SCOPE)
  set(week_status "${status}" PARENT_SCOPE)
endfunction()

# expect_files(DIR NAME...): DIR holds these files and no others.
function(expect_files dir)
  file(GLOB held RELATIVE ${dir} ${dir}/*)
  list(SORT held)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT held STREQUAL expected)
    message(SEND_ERROR "${dir} holds '${held}', expected '${expected}'")
  endif()
endfunction()

# expect_same(WHY A B): the two files hold the same bytes.
function(expect_same why a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(SEND_ERROR "${why}: ${a} differs from ${b}")
  endif()
endfunction()

# tool_output(FILE NL PROGRAM ARGUMENT...): the installed PROGRAM run on the
# folder NL names, its standard output into FILE.
function(tool_output file nl program)
  set(ENV{NL} "${nl}")
  check(${prefix}/bin/${program} ${ARGN} OUTPUT_FILE ${file})
  unset(ENV{NL})
endfunction()

set(products zone2.lst count.txt on/points.lst on/othernet.008)

# expect_folders(WEEK): no file more or less than the week leaves; the
# third brings nodediff.015.
function(expect_folders week)
  expect_files(${home} count.txt nodelist on weekly.log weekly.sh zone2.lst)
  if(week EQUAL 3)
    expect_files(${home}/nodelist nodediff.015 nodelist.008)
  else()
    expect_files(${home}/nodelist nodelist.008)
  endif()
  expect_files(${home}/on othernet.008 othernet.d08 points.lst)
endfunction()

# The first week: the folders brought up to date (the other network's list
# made, its old one pruned), each product written.
week(1)
if(NOT week_status EQUAL 0 OR NOT week_mail STREQUAL "")
  message(FATAL_ERROR "week 1: status ${week_status}, expected 0 and no mail:\n${week_mail}")
endif()
expect_folders(1)
expect_same("week 1: the list made" ${home}/on/othernet.008 ${fixture}/othernet.008)
tool_output(${fixture}/zone2.lst ${home}/nodelist KRUNE -Q +2:)
expect_same("week 1: the cut" ${home}/zone2.lst ${fixture}/zone2.lst)
file(STRINGS ${home}/zone2.lst first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^Zone,2,")
  message(SEND_ERROR "week 1: the cut begins '${first_line}', not with zone 2")
endif()
expect_same("week 1: the count" ${home}/count.txt ${fixture}/count.txt)
tool_output(${fixture}/points.lst "${home}/on;${home}/on;othernet;othernet" VARPO)
expect_same("week 1: the reduced list" ${home}/on/points.lst ${fixture}/points.lst)

# Each product as the first week left it, dated back so that a product put
# in place again shows.
foreach(product IN LISTS products)
  check(touch -t 202601010000 ${home}/${product})
endforeach()

# expect_untouched(WEEK): every product holds the first week's bytes and
# date.
function(expect_untouched week)
  foreach(product IN LISTS products)
    get_filename_component(name ${product} NAME)
    expect_same("week ${week}: ${product}" ${home}/${product} ${fixture}/${name})
    file(TIMESTAMP ${home}/${product} date "%Y%m%d%H%M")
    if(NOT date STREQUAL "202601010000")
      message(SEND_ERROR "week ${week}: ${product} was put in place again (${date})")
    endif()
  endforeach()
endfunction()

# The second week: nothing new arrived.
week(2)
if(NOT week_status EQUAL 0 OR NOT week_mail STREQUAL "")
  message(FATAL_ERROR "week 2: status ${week_status}, expected 0 and no mail:\n${week_mail}")
endif()
expect_untouched(2)
expect_folders(2)

# The third week: FidoNet's nodediff makes a list whose contents fail the
# CRC of its first line.
file(COPY ${fixture}/nodediff.015 DESTINATION ${home}/nodelist)
week(3)
if(NOT week_status EQUAL 1)
  message(SEND_ERROR "week 3: status ${week_status}, expected 1")
endif()
foreach(word "nodediff.015" "CRC mismatch")
  string(FIND "${week_mail}" "${word}" found)
  if(found EQUAL -1)
    message(SEND_ERROR "week 3: the mail does not say '${word}':\n${week_mail}")
  endif()
endforeach()
expect_untouched(3)
expect_folders(3)
