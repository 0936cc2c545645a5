#!/usr/bin/env bash
# Fullscreen on a 16:9 screen under a window manager keeps the picture's
# shape: on openbox at 1280 x 720 the menu and the game fill the centred
# 960 x 720 rectangle, dark bars fill the 160 columns on either side, the HUD
# stays inside the picture and the table stands on its card in the middle,
# with the shape it has in the designed 640 x 480 window, 1.5 times larger.
# Both runs film one still frame of the virtual desk, so that the table is
# measured at the same camera place windowed and fullscreen, at the slowest
# game speed, so that a busy machine does not end the game (its balls fall
# off a still desk) before the table is measured.
E2E_SCREEN=1280x720x24
E2E_WM=openbox
. "$(dirname "$0")/e2e_lib.sh"

dark='r+g+b<0.06'
lit='r+g+b>=0.06'
yellow='r>0.8&&g>0.8&&b<0.3'

# The 4:3 picture of a 1280 x 720 screenshot lies in columns 160..1119.
check_bars() {  # screenshot, what
  local shot=$1 what=$2
  [ "$(e2e_count_pixels "$shot" 0 0 160 720 "$lit")" -eq 0 ] || e2e_fail "$what: left bar not dark"
  [ "$(e2e_count_pixels "$shot" 1120 0 160 720 "$lit")" -eq 0 ] || e2e_fail "$what: right bar not dark"
  # The picture reaches both bars: its outermost columns are lit top to bottom.
  [ "$(e2e_count_pixels "$shot" 160 0 2 720 "$dark")" -lt 40 ] || e2e_fail "$what: picture does not start at column 160"
  [ "$(e2e_count_pixels "$shot" 1118 0 2 720 "$dark")" -lt 40 ] || e2e_fail "$what: picture does not end at column 1119"
}

# Takes screenshots with SHOT_COMMAND into FILE, a second apart, until the
# start-of-game picture has gone. It lies over the whole picture and fades
# by the drawn frame: a second or, on a busy machine, many more. Gone when
# the picture's outer sixth (the region x y w h, where only the still desk
# shows) is the same in two shots in a row: under 2 % of its pixels differ
# by more than 10 %. Waits up to about 30 s; the checks that follow judge
# the last shot.
wait_start_picture_gone() {  # shot_command file x y w h
  local shot=$1 file=$2 region="$5x$6+$3+$4" before="$E2E_OUT/strip-before.png"
  local now="$E2E_OUT/strip-now.png" differing
  "$shot" "$file"
  convert "$file" -crop "$region" +repage "$before"
  for try in $(seq 30); do
    sleep 1
    "$shot" "$file"
    convert "$file" -crop "$region" +repage "$now"
    differing=$(compare -metric AE -fuzz 10% "$before" "$now" null: 2>&1)
    [ "${differing%%.*}" -lt $(($5 * $6 / 50)) ] 2>/dev/null && break
    cp "$now" "$before"
  done
}

# Width and height of the table's floor (the bounding box of its blue) in a
# region (x y w h) of a screenshot.
table_box() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx "$E2E_TABLETOP" -trim -format "%w %h" info:
}

export SDL_AUDIODRIVER=dummy
e2e_desk_frames "$E2E_OUT/desk" 1
still="$E2E_OUT/desk/desk-0000.png"
# The designed window first, for the table's size and shape.
e2e_start --windowed --video "$still" --speed 0.25
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window"
sleep 1
e2e_toggle_game
wait_start_picture_gone e2e_window_shot "$E2E_OUT/windowed.png" 0 50 106 430
read -r small_w small_h < <(table_box "$E2E_OUT/windowed.png" 0 50 640 430)
# Height of the "Tracked Markers" text at the top left (8 x 13 font here).
small_text=$(convert "$E2E_OUT/windowed.png" -crop 200x40+0+0 +repage -fx "$yellow" -trim -format "%h" info:)
e2e_key Escape
e2e_wait_exit 20 || e2e_fail "Escape did not end the windowed program"

e2e_start --fullscreen --video "$still" --speed 0.25
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window"
for i in $(seq 100); do
  xdotool getwindowgeometry "$E2E_WINDOW" | grep -q "Geometry: 1280x720" && break
  sleep 0.1
done
geometry=$(xdotool getwindowgeometry "$E2E_WINDOW")
echo "$geometry" | grep -q "Geometry: 1280x720" || e2e_fail "the fullscreen window is not 1280x720: $geometry"
sleep 1
e2e_screenshot "$E2E_OUT/menu.png"
check_bars "$E2E_OUT/menu.png" "menu"

e2e_toggle_game
wait_start_picture_gone e2e_screenshot "$E2E_OUT/game.png" 160 100 160 620
check_bars "$E2E_OUT/game.png" "game"
# The HUD's banner and text across the picture's top, none in the bars.
[ "$(e2e_count_pixels "$E2E_OUT/game.png" 160 0 960 72 "$yellow")" -gt 400 ] || e2e_fail "no HUD text"
[ "$(e2e_count_pixels "$E2E_OUT/game.png" 0 0 160 720 "$yellow")" -eq 0 ] || e2e_fail "HUD text in the left bar"
# At 1.5 times the designed size the HUD takes a larger font.
big_text=$(convert "$E2E_OUT/game.png" -crop 300x60+160+0 +repage -fx "$yellow" -trim -format "%h" info:)
awk -v a="$big_text" -v b="$small_text" 'BEGIN{exit !(a >= 1.3 * b)}' \
  || e2e_fail "HUD text ${big_text} px high fullscreen, ${small_text} px windowed: no larger font"
# The desk's table card lies in the middle of the picture: the table's floor
# covers the middle and none of it strays into the picture's outer sixths.
[ "$(e2e_count_pixels "$E2E_OUT/game.png" 440 180 400 300 "$E2E_TABLETOP")" -gt 8000 ] \
  || e2e_fail "no table over its card in the middle of the picture"
[ "$(e2e_count_pixels "$E2E_OUT/game.png" 160 100 160 620 "$E2E_TABLETOP")" -lt 200 ] \
  || e2e_fail "the table reaches the picture's left edge: stretched?"
[ "$(e2e_count_pixels "$E2E_OUT/game.png" 960 100 160 620 "$E2E_TABLETOP")" -lt 200 ] \
  || e2e_fail "the table reaches the picture's right edge: stretched?"
# The same table about 1.5 times larger, with the same shape; a stretched
# picture would make it 2 times wider and only 1.5 times higher. The
# margins are for the pixels' rounding at the two sizes and for the flippers
# and the ball, which cover different parts of the floor in the two shots.
read -r big_w big_h < <(table_box "$E2E_OUT/game.png" 160 75 960 645)
echo "table floor: ${small_w}x${small_h} windowed, ${big_w}x${big_h} fullscreen"
awk -v a="$big_w" -v b="$small_w" 'BEGIN{exit !(a > 1.3 * b && a < 1.75 * b)}' \
  || e2e_fail "table ${big_w} px wide fullscreen, ${small_w} px windowed: not 1.5 times"
awk -v bw="$big_w" -v bh="$big_h" -v sw="$small_w" -v sh="$small_h" \
  'BEGIN{r = (bw / bh) / (sw / sh); exit !(r > 0.87 && r < 1.15)}' \
  || e2e_fail "table ${big_w}x${big_h} fullscreen, ${small_w}x${small_h} windowed: its shape changed"
e2e_escape_ends
echo "fullscreen: ok"
