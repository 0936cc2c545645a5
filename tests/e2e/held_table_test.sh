#!/usr/bin/env bash
# The table stays on its card under the player's hand: on the virtual desk a
# held arrow key lays a hand on that button card with the fingertips over the
# table card's near corner. While the key is held the flipper is pressed and
# the table keeps being drawn on its card, shot after shot.
. "$(dirname "$0")/e2e_lib.sh"

# Counts pixels of a region (x y w h) whose colour passes an fx test.
count_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx "$6" -format "%[fx:int(mean*w*h+0.5)]" info:
}
tabletop='b>r+0.08'  # the table's blue floor; the desk and the hand are not blue
# Where the table card lies on the virtual desk's window (640 x 480): the
# table is drawn over it and around it.
table_pixels() { count_pixels "$1" 200 140 240 200 "$tabletop"; }
kShown=2000  # tabletop pixels of a table drawn on its card (about 20000 when shown)

export SDL_AUDIODRIVER=dummy
# The slowest game: the balls drain four times slower, so that the game-over
# picture does not come to cover the table while a hand is down.
e2e_start --virtual --windowed --speed 0.25
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window"
sleep 1
# Starts a fresh game and waits for the table on its card before any hand
# comes (the start-of-game fade takes a second, longer on a busy machine).
# Each hold gets a game of its own: three balls left alone drain in some
# seconds, and the game-over picture would cover the table.
fresh_game() {
  e2e_key m
  e2e_wait_title "Game" || e2e_fail "m did not start a game"
  local shown=0 try
  for try in $(seq 20); do
    e2e_window_shot "$E2E_OUT/before.png"
    [ "$(table_pixels "$E2E_OUT/before.png")" -gt $kShown ] && { shown=1; break; }
    sleep 0.5
  done
  [ $shown = 1 ] || e2e_fail "no table on its card before the hand came"
}

for key in Left Right; do
  if [ "$key" = Right ]; then
    e2e_key m
    e2e_wait_title "GUI" || e2e_fail "m did not end the game"
  fi
  fresh_game
  lines_before=$(wc -c <"$E2E_OUT/stdout")
  e2e_keydown $key
  sleep 0.5  # the hand is on the desk from the next frame on
  for shot in $(seq 8); do
    e2e_window_shot "$E2E_OUT/held-$key-$shot.png"
    pixels=$(table_pixels "$E2E_OUT/held-$key-$shot.png")
    if [ "$pixels" -le $kShown ]; then
      e2e_keyup $key
      e2e_fail "the table vanished under the hand ($key held, shot $shot: $pixels tabletop pixels)"
    fi
    sleep 0.25
  done
  e2e_keyup $key
  # The covered button card pressed its flipper while the table was shown.
  flag=" ${key:0:1} "
  tail -c +$((lines_before + 1)) "$E2E_OUT/stdout" | grep -q "$flag" \
    || e2e_fail "no \"$flag\" while the $key button card was under the hand"
  sleep 0.5
done

e2e_key Escape
e2e_wait_exit 20 || e2e_fail "Escape did not end the program"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "held table: ok"
