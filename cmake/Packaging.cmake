# Installation layout and the Debian package (cpack -G DEB in the build folder).
include(GNUInstallDirs)

install(TARGETS norvix-studio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program finds its shipped data at ../share/norvix-studio/data beside the executable.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/norvix-studio/data)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/norvix-studio.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/norvix-studio.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The scheduled jobs: installed, not enabled; a site enables what its workstation runs.
install(FILES
          ${CMAKE_SOURCE_DIR}/packaging/systemd/norvix-db-update.service
          ${CMAKE_SOURCE_DIR}/packaging/systemd/norvix-db-update.timer
          ${CMAKE_SOURCE_DIR}/packaging/systemd/norvix-bill-pass.service
          ${CMAKE_SOURCE_DIR}/packaging/systemd/norvix-room-charge.service
        DESTINATION lib/systemd/system)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/systemd/norvix-studio.default
        DESTINATION /etc/default RENAME norvix-studio)

set(CPACK_PACKAGE_NAME norvix-studio)
set(CPACK_PACKAGE_VENDOR "NORVIX")
set(CPACK_PACKAGE_CONTACT "NORVIX support <support@norvix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Administrator's console of the NORVIX hospital information system")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The ODBC driver is loaded at run time, so no library dependency names it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tdsodbc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A site's edits of /etc/default/norvix-studio survive an upgrade.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/conffiles)
set(CPACK_GENERATOR DEB)
include(CPack)
