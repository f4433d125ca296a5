# The Debian package, built from the install rules: cpack -G DEB in the
# build directory.
set(CPACK_PACKAGE_NAME nodelist-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Nodelist tools team")
set(CPACK_PACKAGE_CONTACT "Nodelist tools team <nodelist-tools@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "cut, count and reduce the FidoNet nodelist")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Three command-line tools for the FidoNet nodelist, for use from the shell
and from cron. KRUNE writes the zones, regions and nets chosen by include and
exclude selectors out of the newest nodelist; SELDE reports how many zones,
regions, hosts, hubs and nodes a nodelist lists; VARPO writes the newest
nodelist cut down to keyword, number and sysop.")

include(CPack)
