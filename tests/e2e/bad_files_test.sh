#!/usr/bin/env bash
# Bad files get a clear message and the game goes on where it can: damaged
# pictures and sounds one warning each, button cards missing from marker.cfg
# a warning each and no flipper strokes, a bad marker.cfg line a message box
# naming the line, and a very long path a box that fits on the screen.
. "$(dirname "$0")/e2e_lib.sh"

export SDL_AUDIODRIVER=dummy

# A copy of data/ to damage; the program runs in it.
cp -r "$QUORVEX_DATA_DIR" "$E2E_OUT/data"
QUORVEX_DATA_DIR="$E2E_OUT/data"
head -c 100 "$QUORVEX_DATA_DIR/images/gui_bg2.bmp" >"$E2E_OUT/cut.bmp"
mv "$E2E_OUT/cut.bmp" "$QUORVEX_DATA_DIR/images/gui_bg2.bmp"
rm "$QUORVEX_DATA_DIR/images/panel.bmp"
echo "not a sound" >"$QUORVEX_DATA_DIR/sound/bumper.wav"
grep -v button "$E2E_OUT/data/marker.cfg" >"$E2E_OUT/cards.cfg"
cp "$E2E_OUT/cards.cfg" "$QUORVEX_DATA_DIR/marker.cfg"

# --- damaged media, no button cards: the game runs
e2e_start --virtual --windowed
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window with damaged media"
sleep 1
e2e_toggle_game Game "damaged media"
sleep 3
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended with damaged media"
e2e_escape_ends "damaged media"
err="$E2E_OUT/stderr"
expect_once() {
  local count
  count=$(grep -cF -- "$1" "$err")
  [ "$count" = 1 ] || e2e_fail "expected one line with '$1' on standard error, found $count"
}
expect_once "Warning: could not load picture ../data/images/gui_bg2.bmp: cut off:"
expect_once "Warning: could not load picture ../data/images/panel.bmp: No such file or directory"
expect_once "Warning: could not load sound ../data/sound/bumper.wav: "
expect_once "Warning: marker.cfg does not list the left button (code b3ce)"
expect_once "Warning: marker.cfg does not list the right button (code 8dff)"
# An unconfigured button is never covered: no flipper strokes.
if grep -qE " (L|R) " "$E2E_OUT/stdout"; then
  e2e_fail "flipper strokes without button cards: $(grep -oE ' (L|R) ' "$E2E_OUT/stdout" | wc -l)"
fi
echo "damaged media and no button cards: ok"

# --- a bad marker.cfg line: a box that names the file, the line and why
printf '66#0.08f; table\n9dd0#0.05\n' >"$QUORVEX_DATA_DIR/marker.cfg"
e2e_start --virtual --windowed
box=$(e2e_wait_window "Quorvex") || e2e_fail "no message box for a bad marker.cfg"
sleep 0.5
grep -qF 'readMarkerConfig: Could not read marker size! (marker.cfg line 1: "0.08f" is not a size)' \
  "$err" || e2e_fail "the message does not name the line"
e2e_box_ends "$box" 255 "a bad marker.cfg"
echo "bad marker.cfg: ok"

# --- a path of 100000 characters: the box fits on the screen
cp "$E2E_OUT/cards.cfg" "$QUORVEX_DATA_DIR/marker.cfg"
long="$E2E_OUT/$(head -c 100000 /dev/zero | tr '\0' 'v')/clip.mp4"
e2e_start --windowed --video "$long"
box=$(e2e_wait_window "Quorvex") || e2e_fail "no message box for a long path"
sleep 0.5
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
read -r box_w box_h < <(xwininfo -id "$box" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
[ "$box_w" -le "$screen_w" ] && [ "$box_h" -le "$screen_h" ] ||
  e2e_fail "the box is ${box_w} x ${box_h}, the screen ${screen_w} x ${screen_h}"
grep -qF "$long" "$err" || e2e_fail "standard error lacks the full path"
e2e_box_ends "$box" 255 "a long path"
echo "long path box: ${box_w} x ${box_h}: ok"
echo "bad files: ok"
