#!/usr/bin/env bash
# The Debian package as cpack makes it: what it holds (the programs in
# /usr/bin, the data folder, the menu entry and the icon, nothing elsewhere)
# and what it depends on (the runtime packages of every shared library the
# programs load, as dpkg-shlibdeps computes them; no -dev package). It is
# built into a folder of the test's own and not installed.
# Expects QUORVEX_BUILD_DIR, QUORVEX_DATA_DIR and QUORVEX_VERSION.
set -uo pipefail
out=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-package.XXXXXX")
fail() {
  echo "FAIL: $*" >&2
  echo "--- kept in $out" >&2
  exit 1
}
(cd "$out" && cpack -G DEB --config "$QUORVEX_BUILD_DIR/CPackConfig.cmake" -B "$out/pkg") \
  >"$out/cpack.log" 2>&1 || { tail -n 30 "$out/cpack.log"; fail "cpack -G DEB failed"; }
arch=$(dpkg --print-architecture)
deb="$out/pkg/quorvex_${QUORVEX_VERSION}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$out/pkg")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvex ] || fail "package name $(field Package)"
[ "$(field Version)" = "$QUORVEX_VERSION" ] || fail "version $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "architecture $(field Architecture)"
[ "$(field Section)" = games ] || fail "section $(field Section)"

# Contents: all below /usr, the four programs, the data, the entry, the icon.
dpkg-deb -c "$deb" | awk '{print $6}' >"$out/contents"
outside=$(grep -vE '^\./(usr/)?$|^\./usr/(bin|share)/' "$out/contents")
[ -z "$outside" ] || fail "files outside /usr/bin and /usr/share: $outside"
for f in usr/bin/quorvex usr/bin/quorvex-track usr/bin/quorvex-markers usr/bin/quorvex-calibrate \
    usr/share/quorvex/marker.cfg usr/share/quorvex/markers.pdf usr/share/quorvex/markers-letter.pdf \
    usr/share/quorvex/images/gui_bg2.bmp usr/share/quorvex/sound/bg.ogg \
    usr/share/applications/quorvex.desktop usr/share/icons/hicolor/256x256/apps/quorvex.png; do
  grep -qx "\./$f" "$out/contents" || fail "the package lacks /$f"
done
for f in $(cd "$QUORVEX_DATA_DIR" && find images sound -type f); do
  grep -qx "\./usr/share/quorvex/$f" "$out/contents" || fail "the package lacks /usr/share/quorvex/$f"
done
dpkg-deb -x "$deb" "$out/root"
desktop-file-validate "$out/root/usr/share/applications/quorvex.desktop" || fail "invalid menu entry"
echo "contents: ok ($(wc -l <"$out/contents") entries)"

# Dependencies: every shared library a program needs comes from a package
# the package depends on.
depends=$(field Depends)
echo "Depends: $depends"
names=$(echo "$depends" | tr ',' '\n' | sed -E 's/^ *//; s/[ (].*//' | sort -u)
grep -q -- '-dev$' <<<"$names" && fail "depends on a -dev package: $depends"
# The package that holds a library file (Debian 12 lists some below /lib,
# others below /usr/lib).
owner_of() {
  local path
  for path in "$1" "$(readlink -f "$1")" "/usr$1" "${1#/usr}"; do
    dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1 | grep . && return 0
  done
  return 1
}
for program in quorvex quorvex-track quorvex-markers quorvex-calibrate; do
  binary="$out/root/usr/bin/$program"
  for lib in $(objdump -p "$binary" | awk '/NEEDED/{print $2}'); do
    path=$(ldd "$binary" | awk -v lib="$lib" '$1 == lib {print $3}')
    [ -n "$path" ] || fail "$program: $lib is not found"
    owner=$(owner_of "$path") || fail "no installed package holds $path"
    grep -qx -- "$owner" <<<"$names" || fail "$program needs $lib from $owner, not in Depends"
  done
done
echo "dependencies: ok"
rm -rf "$out"
echo "package: ok"
