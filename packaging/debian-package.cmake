# The program's files beside it, and its Debian package: cpack -G DEB in the build folder.
include(GNUInstallDirs)

# Its desktop entry, its AppStream description and its icons, where a desktop looks.
set(desktop_source ${CMAKE_CURRENT_LIST_DIR}/desktop)
configure_file(${desktop_source}/project1.desktop.in ${PROJECT_BINARY_DIR}/${PROJECT1_APP_ID}.desktop
               @ONLY)
configure_file(${desktop_source}/project1.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${PROJECT1_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${PROJECT1_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${PROJECT1_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/window/icons/project1.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${PROJECT1_APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/window/icons/hicolor/${size}x${size}/apps/project1.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${PROJECT1_APP_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME project1)
set(CPACK_PACKAGE_VERSION ${PROJECT1_VERSION_TEXT})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_CONTACT "Project1 maintainers <maintainers@users.noreply.c-seed-2610075d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "numbers 0 to 36 in a small window above all others")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
A board of the 37 numbers from 0 to 36 under a display strip: clicking a
number shows its fixed line of four numbers. The window stays above all
other windows and costs nothing while it waits.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Its licence is not a free one (packaging/copyright), so its section is in the non-free area.
set(CPACK_DEBIAN_PACKAGE_SECTION non-free/utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt's libraries come from the shared libraries the program links; its X11 platform plugin and
# the faces that draw the window's fonts are loaded at run time, so they are named here. The
# program calls Qt's AT-SPI bridge, whose interface may change with every Qt release, so it needs
# the very Qt it was built with: Qt's symbols files tie every symbol of its private API to the
# ABI package of that Qt (qt6-base-abi on Debian 12, qt6-base-private-abi on Debian 13), and
# dpkg-shlibdeps adds it from there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")

# Checks that stop cpack, with the reason, before it could make a package with wrong dependencies
# or an unhardened program, and the date every file in the package carries.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-package-checks.cmake.in
               ${PROJECT_BINARY_DIR}/DebianPackageChecks.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/DebianPackageChecks.cmake)

# The manual page and Debian's changelog go in compressed without a name or a date in the gzip
# header; the copyright file in Debian's machine-readable form.
set(packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_build ${PROJECT_BINARY_DIR}/packaging)
set(compressed_documents)
foreach(document project1.1 changelog)
    add_custom_command(OUTPUT ${packaging_build}/${document}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${packaging_source}/${document} ${packaging_build}/${document}
        COMMAND gzip -9nf ${packaging_build}/${document}
        DEPENDS ${packaging_source}/${document}
        VERBATIM)
    list(APPEND compressed_documents ${packaging_build}/${document}.gz)
endforeach()
add_custom_target(packaging_documents ALL DEPENDS ${compressed_documents})
install(FILES ${packaging_build}/project1.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(package_docs ${CMAKE_INSTALL_DATADIR}/doc/project1)
install(FILES ${packaging_source}/copyright DESTINATION ${package_docs})
install(FILES ${packaging_build}/changelog.gz DESTINATION ${package_docs} RENAME changelog.Debian.gz)
install(FILES ${packaging_source}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME project1)

# Stripped as Debian strips programs: no symbols, and no compiler-version notes.
find_program(PROJECT1_STRIP NAMES strip REQUIRED)
install(CODE "execute_process(COMMAND ${PROJECT1_STRIP} --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/project1\"
              COMMAND_ERROR_IS_FATAL ANY)")
include(CPack)
