#!/usr/bin/env bash
# The program's spine, end to end: the fullscreen question answered No, the
# window titled "Quorvex", m toggling "Game" and "GUI", Escape ending with
# status 0; then --fullscreen skipping the question.
. "$(dirname "$0")/e2e_lib.sh"

e2e_start --virtual
box=$(e2e_wait_window "Start FullScreen?") || e2e_fail "no fullscreen question"
e2e_screenshot "$E2E_OUT/question.png"
# The buttons stand side by side, Yes on the left and No on the right.
sleep 0.5
e2e_click_in "$box" 0.64 0.73
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window titled Quorvex"
geometry=$(xdotool getwindowgeometry "$E2E_WINDOW")
echo "$geometry" | grep -q "Geometry: 640x480" || e2e_fail "window is not 640x480: $geometry"

e2e_toggle_game
e2e_toggle_game GUI "second m"
e2e_escape_ends

# --fullscreen answers the question in advance: the window comes straight up.
e2e_start --fullscreen --virtual
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window with --fullscreen"
# It covers the screen, window manager or not.
screen=$(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
geometry=$(xdotool getwindowgeometry "$E2E_WINDOW")
echo "$geometry" | grep -q "Geometry: $screen" || e2e_fail "fullscreen window is not $screen: $geometry"
if [ -n "$(e2e_find_window "Start FullScreen?")" ]; then
  e2e_fail "the question was asked despite --fullscreen"
fi
e2e_escape_ends "--fullscreen"

# A bad option: usage on standard error, status 2, no window.
(cd "$QUORVEX_DATA_DIR" && "$QUORVEX_BIN" --bogus >"$E2E_OUT/stdout" 2>"$E2E_OUT/stderr")
status=$?
[ $status = 2 ] || e2e_fail "bad option gave status $status"
grep -q "usage: quorvex" "$E2E_OUT/stderr" || e2e_fail "no usage after a bad option"
echo "spine: ok"
