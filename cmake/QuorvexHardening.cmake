# Hardened programs, as Debian builds its packages (dpkg-buildflags with
# hardening=+all): stack protector, stack clash and control-flow protection,
# position-independent executables, read-only relocations bound at start-up
# (relro, BIND_NOW), and the fortified libc functions in optimised builds
# (_FORTIFY_SOURCE needs the optimiser; a Debug build would warn, and our
# warnings are errors). The sanitizer and fuzzer builds bring their own
# instrumentation and stay as they are. QUORVEX_HARDEN=OFF leaves them out
# (to compare the speed of both builds).
include(CheckPIESupported)
option(QUORVEX_HARDEN "Build with Debian's hardening flags" ON)

if(QUORVEX_HARDEN AND NOT QUORVEX_SANITIZE AND NOT QUORVEX_FUZZ)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection
                      -Wformat -Werror=format-security
                      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
                      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
