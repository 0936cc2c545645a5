# Install rules and the Debian package.
#   cmake --install build --prefix P     (DESTDIR=... for a staging root)
#   cd build && cpack -G DEB             (quorvex_VERSION_ARCH.deb)
# P/games: the game; P/bin: its three tools. P/share/quorvex: the pictures,
# sounds, the default marker.cfg and the printable card sheets; the game finds
# it from its own place (src/app/game_files.h), so a moved prefix still works.
# P/share/applications: the menu entry; P/share/icons/hicolor: the icon;
# P/share/metainfo: the software centres' entry; P/share/man: the manual
# pages; P/share/doc/quorvex: the player's README, the copyright, the changelog;
# P/share/lintian/overrides: the checker's tags kept on purpose, with reasons.

# Who answers for the package: a neutral address, as no list is kept.
set(QUORVEX_MAINTAINER "Quorvex developers <quorvex@example.org>")

# The tools print the version too.
foreach(tool quorvex-track quorvex-markers quorvex-calibrate)
  target_link_libraries(${tool} PRIVATE quorvex_build_info)
endforeach()

install(TARGETS quorvex RUNTIME DESTINATION ${QUORVEX_INSTALL_GAMESDIR})
install(TARGETS quorvex-track quorvex-markers quorvex-calibrate
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(_quorvex_data ${PROJECT_SOURCE_DIR}/data)
install(DIRECTORY ${_quorvex_data}/images ${_quorvex_data}/sound
        DESTINATION ${QUORVEX_INSTALL_DATADIR})
install(FILES ${_quorvex_data}/marker.cfg ${_quorvex_data}/markers.pdf
              ${_quorvex_data}/markers-letter.pdf
        DESTINATION ${QUORVEX_INSTALL_DATADIR})
install(FILES ${_quorvex_data}/quorvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${_quorvex_data}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

include(cmake/QuorvexManPages.cmake)

# The software centres' entry and the changelog carry the project's version.
set(_quorvex_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_quorvex_metainfo ${PROJECT_BINARY_DIR}/packaging/io.github.quorvex.Quorvex.metainfo.xml)
configure_file(${_quorvex_packaging}/io.github.quorvex.Quorvex.metainfo.xml.in ${_quorvex_metainfo}
               @ONLY)
install(FILES ${_quorvex_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
configure_file(${_quorvex_packaging}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${GZIP} -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(quorvex_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
set(_quorvex_docdir ${CMAKE_INSTALL_DATADIR}/doc/quorvex)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${_quorvex_packaging}/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${_quorvex_docdir})
# The README's pictures, where its links find them.
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot-game.png ${PROJECT_SOURCE_DIR}/docs/screenshot-menu.png
              ${PROJECT_SOURCE_DIR}/docs/layout.png
        DESTINATION ${_quorvex_docdir}/docs)
# The lintian tags kept on purpose, each with its reason.
install(FILES ${_quorvex_packaging}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quorvex)

# The Debian package. Its dependencies are the shared libraries the programs
# load, turned into package names by dpkg-shlibdeps (dpkg-dev).
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "Quorvex")
set(CPACK_PACKAGE_CONTACT "${QUORVEX_MAINTAINER}")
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
