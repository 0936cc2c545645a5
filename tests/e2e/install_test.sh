#!/usr/bin/env bash
# The game installed with cmake --install into a staging root (DESTDIR) under
# an odd prefix, started from an unrelated folder by a player with an empty
# home: it finds its installed media from its own place, copies the default
# marker list to ~/.config/quorvex once and says so, tells once where the
# printable cards are, reaches the menu and plays. The programs print the
# project's version; the menu entry is valid; the manual pages and the
# documents are there.
# A game without its data folder says once where it looked.
. "$(dirname "$0")/e2e_lib.sh"

export SDL_AUDIODRIVER=dummy
prefix=/opt/quorvex-test
stage="$E2E_OUT/stage"
DESTDIR="$stage" cmake --install "$QUORVEX_BUILD_DIR" --prefix "$prefix" >"$E2E_OUT/install.log" 2>&1 ||
  { cat "$E2E_OUT/install.log"; e2e_fail "cmake --install failed"; }
top="$stage$prefix"
for f in games/quorvex bin/quorvex-track bin/quorvex-markers bin/quorvex-calibrate; do
  [ -x "$top/$f" ] || e2e_fail "$f is not installed as a program"
done
for f in share/man/man6/quorvex.6.gz share/man/man1/quorvex-track.1.gz \
    share/man/man1/quorvex-calibrate.1.gz share/man/man1/quorvex-markers.1.gz \
    share/doc/quorvex/README.md share/doc/quorvex/copyright share/doc/quorvex/changelog.gz \
    share/metainfo/io.github.quorvex.Quorvex.metainfo.xml; do
  [ -s "$top/$f" ] || e2e_fail "$f is not installed"
done
for f in images/ball.bmp images/gui_bg2.bmp sound/bg.ogg sound/pad.wav sound/bumper.wav \
    marker.cfg markers.pdf markers-letter.pdf; do
  cmp -s "$QUORVEX_DATA_DIR/$f" "$top/share/quorvex/$f" || e2e_fail "share/quorvex/$f differs or is missing"
done
desktop="$top/share/applications/quorvex.desktop"
# The icon in the hicolor theme's layout: each picture as large as its folder
# says, transparent in the corners around its rounded tile.
for size in 48 128 256; do
  icon="$top/share/icons/hicolor/${size}x${size}/apps/quorvex.png"
  [ "$(identify -format '%m %w %h' "$icon" 2>/dev/null)" = "PNG $size $size" ] ||
    e2e_fail "no $size x $size PNG icon"
  [ "$(convert "$icon" -format '%[fx:int(255*p{0,0}.a)]' info:)" = 0 ] ||
    e2e_fail "the $size x $size icon is not transparent in its corner"
done
desktop-file-validate "$desktop" || e2e_fail "the menu entry is not valid"
grep -qx "Exec=quorvex" "$desktop" || e2e_fail "the menu entry does not start quorvex"
grep -qx "Icon=quorvex" "$desktop" || e2e_fail "the menu entry does not name the icon"
# Nothing outside the prefix.
extra=$(find "$stage" -mindepth 1 -maxdepth 2 ! -path "$stage/opt" ! -path "$stage/opt/quorvex-test")
[ -z "$extra" ] || e2e_fail "installed outside the prefix: $extra"
echo "installed files: ok"

for program in games/quorvex bin/quorvex-track bin/quorvex-markers bin/quorvex-calibrate; do
  out=$("$top/$program" --version) || e2e_fail "$program --version failed"
  [ "$out" = "$(basename "$program") $QUORVEX_VERSION" ] || e2e_fail "$program --version printed '$out'"
done
echo "versions: ok"

# A player with an empty home, in a folder that has nothing of the game.
export HOME="$E2E_OUT/home" XDG_CONFIG_HOME=
mkdir -p "$HOME" "$E2E_OUT/elsewhere/deeper"
start_installed() {  # program, options...: from elsewhere/deeper
  local program=$1; shift
  (cd "$E2E_OUT/elsewhere/deeper" &&
    exec "$program" "$@" >"$E2E_OUT/stdout" 2>"$E2E_OUT/stderr" </dev/null) &
  E2E_PID=$!
}
user_cfg="$HOME/.config/quorvex/marker.cfg"
for start in first second; do
  # The slowest game, so that its balls are not all lost before the shot.
  start_installed "$top/games/quorvex" --virtual --windowed --speed 0.25
  E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "$start start: no window"
  sleep 1
  e2e_toggle_game Game "$start start"
  # The hand over the left button card fires the flipper: the cards of the
  # copied list are tracked.
  sleep 2
  e2e_keydown Left; sleep 1; e2e_keyup Left
  grep -q " L " "$E2E_OUT/stdout" || e2e_fail "$start start: no flipper stroke"
  e2e_window_shot "$E2E_OUT/$start.png"
  blue=$(e2e_table_pixels "$E2E_OUT/$start.png")
  [ "$blue" -gt $E2E_TABLE_SHOWN ] || e2e_fail "$start start: no table on the marker ($blue blue pixels)"
  e2e_escape_ends "$start start"
  ! grep -q "could not load" "$E2E_OUT/stderr" || e2e_fail "$start start: $(cat "$E2E_OUT/stderr")"
  grep -qF "Loading $top/share/quorvex/images/gui_bg2.bmp" "$E2E_OUT/stdout" ||
    e2e_fail "$start start: the menu picture was not loaded from the installed folder"
  cmp -s "$user_cfg" "$QUORVEX_DATA_DIR/marker.cfg" || e2e_fail "$start start: no copy of marker.cfg"
  said=$(grep -c "copied the default card list to $user_cfg" "$E2E_OUT/stdout")
  expected=$([ $start = first ] && echo 1 || echo 0)
  [ "$said" = "$expected" ] || e2e_fail "$start start: the copy was told $said times"
  said=$(grep -c "The printable cards are $top/share/quorvex/markers.pdf (A4)" "$E2E_OUT/stdout")
  [ "$said" = "$expected" ] || e2e_fail "$start start: the printable cards were told $said times"
  echo "$start start from an unrelated folder: ok"
done

# The installed tools read the player's list from any folder, and name it.
(cd / && "$top/bin/quorvex-track" "$E2E_OUT/first.png" >"$E2E_OUT/track.json" 2>"$E2E_OUT/track.err") ||
  e2e_fail "quorvex-track from /: $(cat "$E2E_OUT/track.err")"
grep -qxF "quorvex-track: marker list $user_cfg" "$E2E_OUT/track.err" ||
  e2e_fail "quorvex-track did not name the list it read: $(cat "$E2E_OUT/track.err")"
echo "tools from /: ok"

# The program alone, without its data folder: one box naming where it looked.
mkdir -p "$E2E_OUT/lonely/games"
cp "$top/games/quorvex" "$E2E_OUT/lonely/games/"
start_installed "$E2E_OUT/lonely/games/quorvex" --virtual --windowed
box=$(e2e_wait_window "Quorvex") || e2e_fail "no message box without media"
sleep 0.5
grep -qF "Could not load the game's pictures and sounds: no images/ or sound/ in ../data/ in $E2E_OUT/elsewhere/deeper, $E2E_OUT/lonely/share/quorvex/. Name their folder with --data DIR." \
  "$E2E_OUT/stderr" || e2e_fail "the message does not name the folders tried"
e2e_box_ends "$box" 255 "no media"
echo "no media: ok"
echo "install: ok"
