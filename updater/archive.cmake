# The archive reader: with the host's libarchive when it is there, else the
# body that unpacks nothing. NL_ARCHIVE_READING tells the tests which.
find_package(LibArchive QUIET)
if(LibArchive_FOUND)
  add_library(nl_archive STATIC
    ${CMAKE_CURRENT_LIST_DIR}/packed_format.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive_libarchive.cpp)
  target_link_libraries(nl_archive PUBLIC LibArchive::LibArchive)
  set(NL_ARCHIVE_READING ON CACHE INTERNAL "The archive reader is built with libarchive")
else()
  add_library(nl_archive STATIC
    ${CMAKE_CURRENT_LIST_DIR}/packed_format.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive_none.cpp)
  set(NL_ARCHIVE_READING OFF CACHE INTERNAL "The archive reader is built with libarchive")
endif()
target_include_directories(nl_archive PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(nl_archive PUBLIC nl_platform nl_settings)
