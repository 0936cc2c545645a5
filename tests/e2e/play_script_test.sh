#!/usr/bin/env bash
# scripts/play stays in the player's folder: a --video path relative to where
# it was started is found there, and the game still gets the source tree's
# media and marker list (it builds first; the build is up to date here).
. "$(dirname "$0")/e2e_lib.sh"

export SDL_AUDIODRIVER=dummy
mkdir -p "$E2E_OUT/player/mine/desk"
"$QUORVEX_DESK_FRAMES" "$QUORVEX_DATA_DIR/marker.cfg" "$E2E_OUT/player/mine/desk" 30 ||
  e2e_fail "no desk frames"
(cd "$E2E_OUT/player" &&
  exec "$QUORVEX_SOURCE_DIR/scripts/play" --video mine/desk --windowed \
    >"$E2E_OUT/stdout" 2>"$E2E_OUT/stderr" </dev/null) &
E2E_PID=$!
# The script builds before it starts the game in its own process (exec).
E2E_WINDOW=$(e2e_wait_window "Quorvex" 300) || e2e_fail "no window from scripts/play"
grep -q "Could not open" "$E2E_OUT/stderr" && e2e_fail "the relative path was not found"
sleep 1
e2e_key m
e2e_wait_title "Game" || e2e_fail "m did not start a game"
sleep 2
e2e_window_shot "$E2E_OUT/game.png"
blue=$(convert "$E2E_OUT/game.png" -crop 240x200+200+140 +repage -fx 'b>r+0.08' \
  -format "%[fx:int(mean*w*h+0.5)]" info:)
[ "$blue" -gt 2000 ] || e2e_fail "no table on the marker ($blue blue pixels)"
e2e_key Escape
e2e_wait_exit 20 || e2e_fail "Escape did not end the game"
[ "$E2E_STATUS" = 0 ] || e2e_fail "status $E2E_STATUS after Escape"
! grep -q "could not load" "$E2E_OUT/stderr" || e2e_fail "media missing: $(cat "$E2E_OUT/stderr")"
echo "scripts/play --video relative to the player's folder: ok"
