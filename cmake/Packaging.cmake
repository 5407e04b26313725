# Installation layout and the Debian package (cpack -G DEB in the build folder).
include(GNUInstallDirs)

install(TARGETS norvix-studio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program finds its shipped data at ../share/norvix-studio/data beside the executable.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/norvix-studio/data)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/norvix-studio.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/norvix-studio.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Debian's documentation folder is named after the package, not the CMake project.
set(NORVIX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/norvix-studio)
set(NORVIX_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${NORVIX_PACKAGING_OUT})
# Documents over a few kilobytes are installed gzipped without a name or time in the header.
foreach(doc README.md packaging/changelog)
  get_filename_component(name ${doc} NAME)
  add_custom_command(OUTPUT ${NORVIX_PACKAGING_OUT}/${name}.gz
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/${doc} > ${NORVIX_PACKAGING_OUT}/${name}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/${doc})
  list(APPEND NORVIX_DOCS ${NORVIX_PACKAGING_OUT}/${name}.gz)
endforeach()
# The manual page is the program's own help text, written when the program is built.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${NORVIX_PACKAGING_OUT}/norvix-studio.1.gz
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/packaging/manpage.py $<TARGET_FILE:norvix-studio>
          ${PROJECT_VERSION} ${NORVIX_PACKAGING_OUT}/norvix-studio.1.gz
  DEPENDS norvix-studio ${CMAKE_SOURCE_DIR}/packaging/manpage.py VERBATIM)
add_custom_target(norvix-studio-docs ALL DEPENDS ${NORVIX_DOCS} ${NORVIX_PACKAGING_OUT}/norvix-studio.1.gz)
install(FILES ${NORVIX_DOCS} ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${NORVIX_DOC_DIR})
install(FILES ${NORVIX_PACKAGING_OUT}/norvix-studio.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The services' system user (systemd-sysusers makes it when the package is configured).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/norvix-studio.sysusers
        DESTINATION lib/sysusers.d RENAME norvix-studio.conf)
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
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The console launches the system's module programs, keeps the site's SQL Server
schema current with numbered update scripts, keeps the installed program files
current from the update web server (with signed update lists), gives
administrators protected tools and audit reports, and runs the two background
billing processors. Its headless commands and the confined systemd units run
the nightly database update and the billing processors without a window.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The ODBC driver is loaded at run time, so no library dependency names it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tdsodbc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A site's edits of /etc/default/norvix-studio survive an upgrade.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/conffiles ${CMAKE_SOURCE_DIR}/packaging/postinst)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
