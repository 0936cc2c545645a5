# quorvex_build_info: an interface library with the generated build_info.h
# (the version and the installed data folder seen from bin/).
include(GNUInstallDirs)
# The game's data folder below the prefix: pictures, sounds, the default
# marker.cfg and the printable sheets.
set(QUORVEX_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/quorvex")
# Both are relative to the prefix, so the relation holds wherever it is moved.
file(RELATIVE_PATH QUORVEX_DATA_FROM_PROGRAM "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${QUORVEX_INSTALL_DATADIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_info.h.in
               ${PROJECT_BINARY_DIR}/generated/build_info.h @ONLY)
add_library(quorvex_build_info INTERFACE)
target_include_directories(quorvex_build_info INTERFACE ${PROJECT_BINARY_DIR}/generated)
