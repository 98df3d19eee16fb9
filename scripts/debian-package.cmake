# The Debian package of the program: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME project1)
set(CPACK_PACKAGE_VERSION ${PROJECT1_VERSION_TEXT})
set(CPACK_PACKAGE_CONTACT "Project1 maintainers <maintainers@users.noreply.c-seed-2610075d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "numbers 0 to 36 in a small window above all others")
set(CPACK_PACKAGE_DESCRIPTION "A board of the 37 numbers from 0 to 36 under a display strip: \
clicking a number shows its fixed line of four numbers. The window stays above all other \
windows and costs nothing while it waits.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Qt's libraries come from the shared libraries the program links; its X11 platform plugin and
# the faces that draw the window's fonts are loaded at run time, so they are named here. The
# program uses Qt's AT-SPI bridge, whose interface may change with every Qt release: it needs
# the very Qt it was built with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-liberation2, qt6-base-abi (= ${Qt6Gui_VERSION})")
include(CPack)
