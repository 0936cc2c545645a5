# Manual pages made at build time by help2man from each program's --help and
# --version, so they say what the programs say: section 6 for the game,
# section 1 for the tools. They are compressed as Debian keeps them and
# installed with the programs.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

set(_quorvex_man_dir ${PROJECT_BINARY_DIR}/man)
set(_quorvex_see_also ${PROJECT_SOURCE_DIR}/packaging/man/see-also.h2m)
set(_quorvex_man_pages)
# quorvex_man_page(<target> <section> <one-line description>)
function(quorvex_man_page target section summary)
  set(page ${_quorvex_man_dir}/${target}.${section})
  # help2man runs the program; the game's --help needs no display or sound.
  # SOURCE_DATE_EPOCH fixes the date in the footer, so two builds agree.
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_quorvex_man_dir}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1797422400
            ${HELP2MAN} --no-info --section=${section} --name=${summary}
            --include=${_quorvex_see_also} --output=${page} $<TARGET_FILE:${target}>
    COMMAND ${GZIP} -9nf ${page}
    DEPENDS ${target} ${_quorvex_see_also}
    COMMENT "Manual page ${target}(${section})"
    VERBATIM)
  set(_quorvex_man_pages ${_quorvex_man_pages} ${page}.gz PARENT_SCOPE)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

quorvex_man_page(quorvex 6 "augmented-reality pinball on printed cards")
quorvex_man_page(quorvex-track 1 "tell which Quorvex cards a picture or video shows")
quorvex_man_page(quorvex-calibrate 1 "measure a webcam's focal length from pictures of the Quorvex cards")
quorvex_man_page(quorvex-markers 1 "write the printable Quorvex card sheet as a PDF")
add_custom_target(quorvex_man_pages ALL DEPENDS ${_quorvex_man_pages})
