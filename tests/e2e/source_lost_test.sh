#!/usr/bin/env bash
# A source that stops delivering frames during play ends the program cleanly:
# its message in a box titled "Quorvex", then the normal teardown and
# status 1; never an abort.
. "$(dirname "$0")/e2e_lib.sh"

e2e_desk_frames "$E2E_OUT/frames" 30
export SDL_AUDIODRIVER=dummy
e2e_start --video "$E2E_OUT/frames" --windowed
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window"
sleep 1
e2e_toggle_game
sleep 0.5
rm -f "$E2E_OUT"/frames/*.png    # the frames stop coming

# The game window is titled "Game" now; the only "Quorvex" window is the box.
box=$(e2e_wait_window "Quorvex") || e2e_fail "no message box when the frames stopped"
e2e_screenshot "$E2E_OUT/lost.png"
sleep 0.5
e2e_box_ends "$box" 1 "the frames stopped"
echo "source lost: ok"
