# Installing: each program of the build and its manual page. The build
# helpers (nl_stamp, nlgen) stay in the build tree. The stamp covers only
# what the loader maps, so an installed program stripped by --strip (or by a
# packager afterwards) passes its self-check as built.
include(GNUInstallDirs)

set(NL_INSTALLED_TOOLS KRUNE SELDE VARPO MENDO)

foreach(tool IN LISTS NL_INSTALLED_TOOLS)
  install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/man/${tool}.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
