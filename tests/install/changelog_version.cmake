# The Debian package's version agrees with the project's: the upstream part
# of the newest debian/changelog entry (without an epoch or a Debian
# revision) is the version in CMakeLists.txt, which the programs and their
# manual pages show.
#
#   cmake -DCHANGELOG=.../debian/changelog -DVERSION=3.6 -P changelog_version.cmake

file(STRINGS ${CHANGELOG} entries REGEX "^[a-z0-9][a-z0-9.+-]* \\(" LIMIT_COUNT 1)
if(NOT entries MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\)")
  message(FATAL_ERROR "${CHANGELOG}: no entry line 'package (version) ...' found")
endif()
set(debian_version ${CMAKE_MATCH_1})
set(upstream ${debian_version})
string(REGEX REPLACE "^[0-9]+:" "" upstream "${upstream}")
string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
if(NOT upstream STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}: the newest entry is ${debian_version}, upstream ${upstream}; "
                      "the project's version is ${VERSION}")
endif()
message(STATUS "debian/changelog ${debian_version} agrees with the project's version ${VERSION}")
