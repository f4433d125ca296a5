# Installing: each program of the build and its manual page. The build
# helpers (nl_stamp, nlgen) stay in the build tree. The stamp covers only
# what the loader maps, so an installed program stripped by --strip (or by a
# packager afterwards) passes its self-check as built.
include(GNUInstallDirs)

set(NL_INSTALLED_TOOLS KRUNE SELDE VARPO MENDO TROVO)

# The manual pages carry the project's version: man/TOOL.1.in becomes
# man/TOOL.1 in the build tree, which is installed.
set(NL_MAN_DIR ${PROJECT_BINARY_DIR}/man)
foreach(tool IN LISTS NL_INSTALLED_TOOLS)
  configure_file(${PROJECT_SOURCE_DIR}/man/${tool}.1.in ${NL_MAN_DIR}/${tool}.1 @ONLY)
  install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${NL_MAN_DIR}/${tool}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
