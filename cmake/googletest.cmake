# GoogleTest for the test suite, and the decision whether to build it.
#
# NL_BUILD_TESTS=AUTO (the default) builds the tests when GoogleTest is found
# and otherwise builds the programs alone, with one message saying so.
# NL_BUILD_TESTS=ON requires GoogleTest; OFF never looks for it.
#
# GoogleTest is found as an installed package first. A cross build rarely has
# one for its target, so there GoogleTest is built from its sources in
# NL_GTEST_SOURCE_DIR (Debian's googletest package puts them in
# /usr/src/googletest); the host's own library is for the wrong machine.
#
# Sets NL_TESTS_ENABLED, and makes GTest::gtest_main when it is.
set(NL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources a cross build compiles for its target")

set(NL_TESTS_ENABLED OFF)
string(TOUPPER "${NL_BUILD_TESTS}" nl_build_tests)
if(nl_build_tests STREQUAL "AUTO")
  set(nl_gtest_required OFF)
elseif(NL_BUILD_TESTS)
  set(nl_gtest_required ON)
else()
  return()
endif()

find_package(GTest QUIET)
if(GTest_FOUND OR GTEST_FOUND)
  set(NL_TESTS_ENABLED ON)
elseif(CMAKE_CROSSCOMPILING AND EXISTS "${NL_GTEST_SOURCE_DIR}/CMakeLists.txt")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # GoogleTest's own project predates the policy; take our optimization
  # settings there too rather than a warning per library.
  set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
  add_subdirectory(${NL_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(NL_TESTS_ENABLED ON)
elseif(nl_gtest_required)
  message(FATAL_ERROR
    "NL_BUILD_TESTS is ON but GoogleTest was not found: install it "
    "(Debian: libgtest-dev), point NL_GTEST_SOURCE_DIR at its sources for a "
    "cross build, or configure with -DNL_BUILD_TESTS=AUTO or OFF.")
else()
  message(STATUS
    "GoogleTest not found: building the programs without the test suite "
    "(it needs libgtest-dev, or for a cross build NL_GTEST_SOURCE_DIR; "
    "-DNL_BUILD_TESTS=ON makes it required)")
endif()
