# The Debian package: `cpack -G DEB` in a build folder writes tarnex-tools_<version>_<arch>.deb with
# everything `cmake --install` installs (programs, manual pages, Polytint's help pages, desktop file and
# icon). Depends is computed from the programs' shared libraries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnex-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TARNEX tools")
set(CPACK_PACKAGE_CONTACT "TARNEX tools developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tools for regional economic models of the TARNEX family")
set(CPACK_PACKAGE_DESCRIPTION
    "Polytint draws maps of regions shaded by scores and exports them as EMF or BMP, also unattended.
Zonelist, Combar and Gapfinder read and write Header Array (HAR) files: region mappings as text,
aggregation by mappings and weights, and differences of two files. Exitlev sets the exit code for
batch files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Polytint measures "Arial" with the metric-compatible Liberation Sans.
if(TARGET polytint)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
endif()
include(CPack)
