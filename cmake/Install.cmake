# What `cmake --install` puts where, and the Debian package CPack makes of it
# (`cpack -G DEB` in the build folder; scripts/package.sh does both).
include(GNUInstallDirs)

install(TARGETS kestrane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kestrane-gui)
  install(TARGETS kestrane-gui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/kestrane-gui.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# The manual page carries the project's version and is installed compressed,
# as Debian's manual pages are.
configure_file(${PROJECT_SOURCE_DIR}/docs/kestrane.1 ${PROJECT_BINARY_DIR}/docs/kestrane.1 @ONLY)
find_program(KESTRANE_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/docs/kestrane.1.gz
  COMMAND ${KESTRANE_GZIP} -9 -n -f -k ${PROJECT_BINARY_DIR}/docs/kestrane.1
  DEPENDS ${PROJECT_BINARY_DIR}/docs/kestrane.1
  COMMENT "Compressing the manual page")
add_custom_target(manual_page ALL DEPENDS ${PROJECT_BINARY_DIR}/docs/kestrane.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/docs/kestrane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrane)

set(CPACK_PACKAGE_NAME kestrane)
set(CPACK_PACKAGE_VENDOR "Kestrane")
set(CPACK_PACKAGE_CONTACT "Kestrane developers <kestrane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Batch converter of CAD drawings between DWG and DXF")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrane converts DWG drawings of every release from Release 9 to 2013 into ASCII DXF of a
chosen version, and DXF drawings into AutoCAD 2000 DWG, from a command line for scripted
batches (kestrane) and from a desktop window (kestrane-gui).")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kestrane)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The runtime libraries the programs link (libstdc++, Qt 6 ...) become the
# package's dependencies, as dpkg-shlibdeps finds them; CLI11 and nlohmann-json
# are header-only and iconv is part of the C library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
