#!/usr/bin/env bash
# A game on the virtual desk in a dim room (white paper at grey 50 to 100).
# Started with the fixed threshold 130 (what the first q sets), the whole dim
# desk is dark and the table card is never found; a brings the automatic
# threshold and the table stands on its card. (Once found, the table card is
# followed by its printed face whatever the threshold, so the fixed level is
# given from the start.)
. "$(dirname "$0")/e2e_lib.sh"

# Counts pixels of a region (x y w h) whose colour passes an fx test.
count_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx "$6" -format "%[fx:int(mean*w*h+0.5)]" info:
}
tabletop='b>r+0.08'  # the table's blue floor; the desk is tan
table_pixels() { count_pixels "$1" 200 140 240 200 "$tabletop"; }

# Takes window shots into $1 until the table shows on its card, for up to
# about ten seconds (the start-of-game fade takes a second, longer on a busy
# machine).
wait_for_table() {
  local try
  for try in $(seq 20); do
    e2e_window_shot "$1"
    [ "$(table_pixels "$1")" -gt 2000 ] && return 0
    sleep 0.5
  done
  return 1
}

export SDL_AUDIODRIVER=dummy
e2e_start --virtual --windowed --light dim --threshold 130
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window"
sleep 1
e2e_key m
e2e_wait_title "Game" || e2e_fail "m did not start a game"
# Past the start-of-game fade, for a few seconds: no table.
sleep 1.5
for try in $(seq 6); do
  e2e_window_shot "$E2E_OUT/fixed.png"
  [ "$(table_pixels "$E2E_OUT/fixed.png")" -lt 200 ] ||
    e2e_fail "a table with the fixed threshold 130 in a dim room"
  sleep 0.5
done
# The desk picture itself is dim: its lower band (no table there) is dark.
dark=$(count_pixels "$E2E_OUT/fixed.png" 0 420 640 60 'r<0.45&&g<0.45&&b<0.45')
[ "$dark" -gt 30000 ] || e2e_fail "the desk is not dim ($dark dark pixels of 38400)"

# a, then a fresh game (the game stood still without its table, but a fresh
# one starts with a full set of balls). The threshold stays automatic.
e2e_key a
e2e_key m
e2e_wait_title "GUI" || e2e_fail "m did not stop the game"
e2e_key m
e2e_wait_title "Game" || e2e_fail "m did not start the second game"
wait_for_table "$E2E_OUT/automatic.png" || e2e_fail "a did not bring the table"

e2e_key Escape
e2e_wait_exit 20 || e2e_fail "Escape did not end the program"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "dim light: ok"
