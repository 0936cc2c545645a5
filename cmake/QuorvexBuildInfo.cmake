# quorvex_build_info: an interface library with the generated build_info.h
# (the version and the installed data folder seen from bin/).
include(GNUInstallDirs)
# The game's data folder below the prefix: pictures, sounds, the default
# marker.cfg and the printable sheets.
set(QUORVEX_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/quorvex")
# The game goes where Debian keeps games (PREFIX/games, /usr/games in the
# package); the tools go to PREFIX/bin.
set(QUORVEX_INSTALL_GAMESDIR "games" CACHE STRING "Folder of the game below the prefix")
# Both are relative to the prefix, so the relation holds wherever it is moved.
file(RELATIVE_PATH QUORVEX_DATA_FROM_PROGRAM "/prefix/${QUORVEX_INSTALL_GAMESDIR}"
     "/prefix/${QUORVEX_INSTALL_DATADIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_info.h.in
               ${PROJECT_BINARY_DIR}/generated/build_info.h @ONLY)
add_library(quorvex_build_info INTERFACE)
target_include_directories(quorvex_build_info INTERFACE ${PROJECT_BINARY_DIR}/generated)
