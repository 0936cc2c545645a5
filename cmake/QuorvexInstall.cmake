# Install rules and the Debian package.
#   cmake --install build --prefix P     (DESTDIR=... for a staging root)
#   cd build && cpack -G DEB             (quorvex_VERSION_ARCH.deb)
# P/bin: the game and its three tools. P/share/quorvex: the pictures, sounds,
# the default marker.cfg and the printable card sheets; the game finds it from
# its own place (src/app/game_files.h), so a moved prefix still works.
# P/share/applications: the menu entry; P/share/icons/hicolor: the icon.

# The tools print the version too.
foreach(tool quorvex-track quorvex-markers quorvex-calibrate)
  target_link_libraries(${tool} PRIVATE quorvex_build_info)
endforeach()

install(TARGETS quorvex quorvex-track quorvex-markers quorvex-calibrate
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(_quorvex_data ${PROJECT_SOURCE_DIR}/data)
install(DIRECTORY ${_quorvex_data}/images ${_quorvex_data}/sound
        DESTINATION ${QUORVEX_INSTALL_DATADIR})
install(FILES ${_quorvex_data}/marker.cfg ${_quorvex_data}/markers.pdf
              ${_quorvex_data}/markers-letter.pdf
        DESTINATION ${QUORVEX_INSTALL_DATADIR})
install(FILES ${_quorvex_data}/quorvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${_quorvex_data}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The Debian package. Its dependencies are the shared libraries the programs
# load, turned into package names by dpkg-shlibdeps (dpkg-dev).
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "Quorvex")
set(CPACK_PACKAGE_CONTACT "Quorvex developers <quorvex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "augmented-reality pinball on printed cards")
set(CPACK_PACKAGE_DESCRIPTION
    "Printed square markers lie on the desk and a webcam films them; a small 3-D\n"
    "pinball table stands on the table card, bumpers ride on their own cards and\n"
    "covering a button card with the hand fires a flipper. A built-in virtual\n"
    "desk plays without a webcam. With quorvex-track, quorvex-markers and\n"
    "quorvex-calibrate.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quorvex)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Only what the programs link is computed; the fonts are needed by SDL's X11
# message box (the fullscreen question), which finds them at run time.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-base")
set(CPACK_GENERATOR DEB)
include(CPack)
