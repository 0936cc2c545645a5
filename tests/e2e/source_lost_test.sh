#!/usr/bin/env bash
# A source that stops delivering frames during play ends the program cleanly:
# its message in a box titled "Quorvex", then the normal teardown and
# status 1; never an abort.
. "$(dirname "$0")/e2e_lib.sh"

mkdir -p "$E2E_OUT/frames"
"$QUORVEX_DESK_FRAMES" "$QUORVEX_DATA_DIR/marker.cfg" "$E2E_OUT/frames" 30 || e2e_fail "no desk frames"
export SDL_AUDIODRIVER=dummy
e2e_start --video "$E2E_OUT/frames" --windowed
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window"
sleep 1
e2e_key m
e2e_wait_title "Game" || e2e_fail "m did not start a game"
sleep 0.5
rm -f "$E2E_OUT"/frames/*.png    # the frames stop coming

# The game window is titled "Game" now; the only "Quorvex" window is the box.
box=$(e2e_wait_window "Quorvex") || e2e_fail "no message box when the frames stopped"
e2e_screenshot "$E2E_OUT/lost.png"
sleep 0.5
xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
xdotool key Return
e2e_wait_exit 20 || e2e_fail "the program did not end after the message"
[ "$E2E_STATUS" = 1 ] || e2e_fail "exit status $E2E_STATUS, expected 1"
echo "source lost: ok"
