#!/usr/bin/env bash
# A whole game on the virtual desk, as a player would play it: start with m,
# see the camera picture, the table and the HUD, cover a button card, hammer
# the flipper keys, lose the balls with r, watch the game-over picture and
# the menu with the result; the sound lands in SDL's disk audio output.
# Then the same on --video with frames written by the desk's renderer.
. "$(dirname "$0")/e2e_lib.sh"

yellow='r>0.8&&g>0.8&&b<0.3'
gameover='r>0.3&&g<0.35&&b<0.3&&r>g+0.15'

# What is missing from a game view (window shots are 640 x 480); nothing
# when the HUD, the table on its marker and the desk picture are all there.
game_view_missing() {  # screenshot
  local shot=$1
  if [ "$(e2e_count_pixels "$shot" 0 0 640 40 "$yellow")" -le 300 ]; then echo "no yellow HUD text"
  elif [ "$(e2e_table_pixels "$shot")" -le $E2E_TABLE_SHOWN ]; then echo "no table on the marker"
  elif [ "$(e2e_count_pixels "$shot" 0 400 640 80 'r>0.3&&r>b')" -le 20000 ]; then echo "no desk picture"
  fi
}

# Takes window shots until one shows the game view (the start-of-game fade
# takes a second, longer on a busy machine), for up to about ten seconds.
check_game_view() {  # screenshot, what
  local shot=$1 what=$2 missing try
  for try in $(seq 20); do
    e2e_window_shot "$shot"
    missing=$(game_view_missing "$shot")
    [ -z "$missing" ] && return 0
    sleep 0.5
  done
  e2e_fail "$what: $missing"
}

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_OUT/audio.raw"
e2e_start --virtual
box=$(e2e_wait_window "Start FullScreen?") || e2e_fail "no fullscreen question"
sleep 0.5
e2e_click_in "$box" 0.64 0.73
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window"
sleep 1
e2e_toggle_game
sleep 1.5
check_game_view "$E2E_OUT/game.png" "virtual desk"

# A hand over the left button card.
: >"$E2E_OUT/mark"
# Held until the game says so (a pass takes longer on a busy machine), for
# up to about ten seconds.
e2e_keydown Left
for try in $(seq 40); do
  grep -q " L " "$E2E_OUT/stdout" && break
  sleep 0.25
done
e2e_keyup Left
grep -q " L " "$E2E_OUT/stdout" || e2e_fail "no L with the left card covered"

# Hammering the flipper keys does not drain the balls. A new game first
# (m, m: back to two balls), since a ball left alone drains every few seconds.
e2e_toggle_game GUI
e2e_toggle_game Game "second game"
before=$(grep -o "ball is out!" "$E2E_OUT/stdout" | wc -l)
for n in $(seq 8); do e2e_key u i; sleep 0.15; done
after=$(grep -o "ball is out!" "$E2E_OUT/stdout" | wc -l)
[ $((after - before)) -le 2 ] || e2e_fail "$((after - before)) balls lost while hammering the flippers"
[ "$(e2e_window_name "$E2E_WINDOW")" = "Game" ] || e2e_fail "the game ended while hammering"

# Three balls lost with r: the game-over picture blinks, then the menu. The
# picture blinks (raised to 0.8, fading over 16 frames, three times), and a
# ball may have drained on its own already, so the shots start before the
# keys and go on until the game is back in the menu.
# xwd grabs the window's pixels in a few milliseconds; they are examined
# afterwards, so that a busy machine still catches the blink.
(
  for shot in $(seq 300); do
    xwd -id "$E2E_WINDOW" -silent >"$E2E_OUT/gameover-$shot.xwd" 2>/dev/null
    [ "$(e2e_window_name "$E2E_WINDOW")" = "Game" ] || break
    sleep 0.05
  done
) &
shooter=$!
e2e_key r r r
e2e_wait_title "GUI" 20 || e2e_fail "the game did not end on its own"
wait "$shooter"
seen=0
for shot in "$E2E_OUT"/gameover-*.xwd; do
  if [ "$(e2e_count_pixels "$shot" 0 100 640 380 "$gameover")" -gt 20000 ]; then
    seen=1; break
  fi
done
[ $seen = 1 ] || e2e_fail "no game-over picture"
sleep 0.5
e2e_window_shot "$E2E_OUT/menu.png"
# "You survived ..." and "Your last score was: ..." at y = -0.7 and -0.8.
[ "$(e2e_count_pixels "$E2E_OUT/menu.png" 170 395 300 45 "$yellow")" -gt 150 ] \
  || e2e_fail "no result lines on the menu"

e2e_escape_ends
loud=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$E2E_OUT/audio.raw" -n stat 2>&1 | awk '/Maximum amplitude/{print $3}')
awk -v m="$loud" 'BEGIN{exit !(m > 0.05)}' || e2e_fail "the audio output is silent ($loud)"
unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE

# The same game from a folder of frames.
e2e_desk_frames "$E2E_OUT/frames" 60
export SDL_AUDIODRIVER=dummy
e2e_start --video "$E2E_OUT/frames" --windowed
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window with --video"
sleep 1
e2e_toggle_game Game "--video"
sleep 1.5
check_game_view "$E2E_OUT/video.png" "--video"
e2e_escape_ends "--video"
echo "game: ok"
