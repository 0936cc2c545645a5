#!/usr/bin/env bash
# scripts/play stays in the player's folder: a --video path relative to where
# it was started is found there, and the game still gets the source tree's
# media and marker list (it builds first; the build is up to date here).
. "$(dirname "$0")/e2e_lib.sh"

export SDL_AUDIODRIVER=dummy
e2e_desk_frames "$E2E_OUT/player/mine/desk" 30
(cd "$E2E_OUT/player" &&
  exec "$QUORVEX_SOURCE_DIR/scripts/play" --video mine/desk --windowed --speed 0.25 \
    >"$E2E_OUT/stdout" 2>"$E2E_OUT/stderr" </dev/null) &
E2E_PID=$!
# The script builds before it starts the game in its own process (exec).
E2E_WINDOW=$(e2e_wait_window "Quorvex" 300) || e2e_fail "no window from scripts/play"
grep -q "Could not open" "$E2E_OUT/stderr" && e2e_fail "the relative path was not found"
sleep 1
e2e_toggle_game
sleep 2
e2e_window_shot "$E2E_OUT/game.png"
blue=$(e2e_table_pixels "$E2E_OUT/game.png")
[ "$blue" -gt $E2E_TABLE_SHOWN ] || e2e_fail "no table on the marker ($blue blue pixels)"
e2e_escape_ends
! grep -q "could not load" "$E2E_OUT/stderr" || e2e_fail "media missing: $(cat "$E2E_OUT/stderr")"
echo "scripts/play --video relative to the player's folder: ok"
