#!/usr/bin/env bash
# The table stays on its card under the player's hand: on the virtual desk a
# held arrow key lays a hand on that button card with the fingertips over the
# table card's near corner. While the key is held the flipper is pressed and
# the table keeps being drawn on its card, shot after shot.
. "$(dirname "$0")/e2e_lib.sh"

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
  e2e_toggle_game
  e2e_wait_table "$E2E_OUT/before.png" || e2e_fail "no table on its card before the hand came"
}

# Whether the game has ended on its own: after its game-over picture it goes
# back to the menu without a key. That picture covers the table, which is
# then no loss under the hand (a slow machine takes long over the shots).
game_ended_by_itself() {
  e2e_wait_title GUI 30
}

# Holds $1 over its button card for eight shots of one game; returns 2 when
# that game ended on its own before the shots were taken.
hold_key() {
  local key=$1 shot pixels
  fresh_game
  lines_before=$(wc -c <"$E2E_OUT/stdout")
  e2e_keydown "$key"
  sleep 0.5  # the hand is on the desk from the next frame on
  for shot in $(seq 8); do
    e2e_window_shot "$E2E_OUT/held-$key-$shot.png"
    pixels=$(e2e_table_pixels "$E2E_OUT/held-$key-$shot.png")
    if [ "$pixels" -le $E2E_TABLE_SHOWN ]; then
      e2e_keyup "$key"
      if game_ended_by_itself; then
        return 2
      fi
      e2e_fail "the table vanished under the hand ($key held, shot $shot: $pixels tabletop pixels)"
    fi
    sleep 0.25
  done
  e2e_keyup "$key"
}

for key in Left Right; do
  if [ "$key" = Right ]; then
    e2e_toggle_game GUI
  fi
  for try in 1 2 3; do
    status=0
    hold_key $key || status=$?
    [ $status -eq 0 ] && break
    [ "$try" -eq 3 ] && e2e_fail "three games ended before the $key hand's shots were taken"
  done
  # The covered button card pressed its flipper while the table was shown.
  flag=" ${key:0:1} "
  tail -c +$((lines_before + 1)) "$E2E_OUT/stdout" | grep -q "$flag" \
    || e2e_fail "no \"$flag\" while the $key button card was under the hand"
  sleep 0.5
done

e2e_escape_ends
echo "held table: ok"
