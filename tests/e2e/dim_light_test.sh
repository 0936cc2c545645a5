#!/usr/bin/env bash
# A game on the virtual desk in a dim room (white paper at grey 50 to 100).
# Started with the fixed threshold 130 (what the first q sets), the whole dim
# desk is dark and the table card is never found; a brings the automatic
# threshold and the table stands on its card. (Once found, the table card is
# followed by its printed face whatever the threshold, so the fixed level is
# given from the start.)
. "$(dirname "$0")/e2e_lib.sh"

export SDL_AUDIODRIVER=dummy
e2e_start --virtual --windowed --light dim --threshold 130 --speed 0.25
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window"
sleep 1
e2e_toggle_game
# The start-of-game picture is blue where the table would stand, and fades
# by the drawn frame (a second, many more on a busy machine): waited out for
# up to about twenty seconds. A table drawn on the dim desk keeps the blue
# there and fails the same way.
clear=0
for try in $(seq 40); do
  e2e_window_shot "$E2E_OUT/fixed.png"
  if [ "$(e2e_table_pixels "$E2E_OUT/fixed.png")" -lt 200 ]; then
    clear=1
    break
  fi
  sleep 0.5
done
[ "$clear" = 1 ] || e2e_fail "a table with the fixed threshold 130 in a dim room"
# Then for a few seconds: still no table.
for try in $(seq 6); do
  sleep 0.5
  e2e_window_shot "$E2E_OUT/fixed.png"
  [ "$(e2e_table_pixels "$E2E_OUT/fixed.png")" -lt 200 ] ||
    e2e_fail "a table with the fixed threshold 130 in a dim room"
done
# The desk picture itself is dim: its lower band (no table there) is dark.
dark=$(e2e_count_pixels "$E2E_OUT/fixed.png" 0 420 640 60 'r<0.45&&g<0.45&&b<0.45')
[ "$dark" -gt 30000 ] || e2e_fail "the desk is not dim ($dark dark pixels of 38400)"

# a, then a fresh game (the game stood still without its table, but a fresh
# one starts with a full set of balls). The threshold stays automatic.
e2e_key a
e2e_toggle_game GUI
e2e_toggle_game Game "second game"
e2e_wait_table "$E2E_OUT/automatic.png" || e2e_fail "a did not bring the table"

e2e_escape_ends
echo "dim light: ok"
