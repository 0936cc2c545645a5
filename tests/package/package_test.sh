#!/usr/bin/env bash
# The Debian package as cpack makes it: what it holds (the game in
# /usr/games, the tools in /usr/bin, the data folder, the menu entry, the
# icon, the software centres' entry, the manual pages and the documents,
# nothing elsewhere), what it depends on (the runtime packages of every
# shared library the programs load, as dpkg-shlibdeps computes them; no -dev
# package), and what Debian's checkers say: lintian finds no error and no
# warning (the tags kept on purpose are overridden in the package, each with
# its reason), appstreamcli accepts the metainfo, and each manual page lists
# every option its program's --help names. It is built into a folder of the
# test's own and not installed.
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

# Contents: all below /usr, the four programs, the data, the entry, the icon,
# the metainfo, the manual pages, the documents.
dpkg-deb -c "$deb" | awk '{print $6}' >"$out/contents"
outside=$(grep -vE '^\./(usr/)?$|^\./usr/(bin|games|share)/' "$out/contents")
[ -z "$outside" ] || fail "files outside /usr/bin, /usr/games and /usr/share: $outside"
metainfo=usr/share/metainfo/io.github.quorvex.Quorvex.metainfo.xml
for f in usr/games/quorvex usr/bin/quorvex-track usr/bin/quorvex-markers usr/bin/quorvex-calibrate \
    usr/share/quorvex/marker.cfg usr/share/quorvex/markers.pdf usr/share/quorvex/markers-letter.pdf \
    usr/share/quorvex/images/gui_bg2.bmp usr/share/quorvex/sound/bg.ogg \
    usr/share/applications/quorvex.desktop usr/share/icons/hicolor/256x256/apps/quorvex.png \
    $metainfo usr/share/man/man6/quorvex.6.gz usr/share/man/man1/quorvex-track.1.gz \
    usr/share/man/man1/quorvex-calibrate.1.gz usr/share/man/man1/quorvex-markers.1.gz \
    usr/share/doc/quorvex/README.md usr/share/doc/quorvex/copyright \
    usr/share/doc/quorvex/changelog.gz; do
  grep -qx "\./$f" "$out/contents" || fail "the package lacks /$f"
done
for f in $(cd "$QUORVEX_DATA_DIR" && find images sound -type f); do
  grep -qx "\./usr/share/quorvex/$f" "$out/contents" || fail "the package lacks /usr/share/quorvex/$f"
done
dpkg-deb -x "$deb" "$out/root"
desktop-file-validate "$out/root/usr/share/applications/quorvex.desktop" || fail "invalid menu entry"
echo "contents: ok ($(wc -l <"$out/contents") entries)"

# The software centres' entry: valid (no network: the screenshot's address
# is not fetched), for the menu entry the package holds.
appstreamcli validate --no-net "$out/root/$metainfo" >"$out/appstream.log" 2>&1 ||
  { cat "$out/appstream.log"; fail "appstreamcli rejects the metainfo"; }
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$out/root/$metainfo")
[ -f "$out/root/usr/share/applications/$launchable" ] ||
  fail "the metainfo launches '$launchable', which the package lacks"
echo "metainfo: ok"

# Each manual page names every option of its program's --help, and its
# section is the one it is installed in.
for page in man6/quorvex.6 man1/quorvex-track.1 man1/quorvex-calibrate.1 man1/quorvex-markers.1; do
  program=$(basename "${page%.*}")
  binary="$out/root/usr/games/$program"
  [ -x "$binary" ] || binary="$out/root/usr/bin/$program"
  text=$(MANWIDTH=200 man -l "$out/root/usr/share/man/$page.gz" 2>/dev/null | col -b)
  head -n 1 <<<"$text" | grep -qi "^$program(${page##*.})" ||
    fail "$page: its heading is '$(head -n 1 <<<"$text")'"
  options=$("$binary" --help | grep -oE '^ +--[a-z-]+' | tr -d ' ' | sort -u)
  [ -n "$options" ] || fail "$program --help names no option"
  for option in $options; do
    grep -qe "$option" <<<"$text" || fail "$page does not name $option"
  done
done
echo "manual pages: ok"

# lintian: no error and no warning. Its own run on the file as built.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1
lintian_status=$?
cat "$out/lintian.log"
[ $lintian_status -eq 0 ] || fail "lintian reports errors or warnings (status $lintian_status)"
echo "lintian: ok"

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
  binary="$out/root/usr/games/$program"
  [ -x "$binary" ] || binary="$out/root/usr/bin/$program"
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
