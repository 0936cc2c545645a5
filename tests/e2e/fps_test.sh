#!/usr/bin/env bash
# --fps is taken: a picture played at 15 and at 60 frames a second starts a
# game with the table on its card and ends on Escape; a rate out of range is
# refused naming the option. The paced rate itself is measured on a test
# clock (app_tests, SourcePacing), never against this machine's real time.
. "$(dirname "$0")/e2e_lib.sh"

export SDL_AUDIODRIVER=dummy
e2e_desk_frames "$E2E_OUT/desk" 1

for fps in 0 241 ten; do
  (cd "$QUORVEX_DATA_DIR" && "$QUORVEX_BIN" --video "$E2E_OUT/desk/desk-0000.png" --fps "$fps" \
    --windowed >"$E2E_OUT/stdout" 2>"$E2E_OUT/stderr")
  status=$?
  [ $status = 2 ] || e2e_fail "--fps $fps gave status $status"
  grep -q -- "--fps" "$E2E_OUT/stderr" || e2e_fail "--fps $fps: the message does not name --fps"
done

for fps in 15 60; do
  e2e_start --video "$E2E_OUT/desk/desk-0000.png" --fps "$fps" --windowed
  E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window at --fps $fps"
  e2e_toggle_game Game "--fps $fps"
  e2e_wait_table "$E2E_OUT/fps-$fps.png" || e2e_fail "no table on its card at --fps $fps"
  e2e_escape_ends "--fps $fps"
  echo "--fps $fps: taken"
done
echo "fps: ok"
