#!/usr/bin/env bash
# Without an audio device the program warns once on standard error and plays
# on silently.
. "$(dirname "$0")/e2e_lib.sh"

export SDL_AUDIODRIVER=nosuchdriver
e2e_start --windowed --virtual
E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window without an audio device"
sleep 1
e2e_toggle_game
sleep 1
e2e_key u i m
e2e_wait_title "GUI" || e2e_fail "m did not stop the game"
e2e_escape_ends
warnings=$(grep -c "^Warning: Couldn't set 44100 Hz 16-bit audio$" "$E2E_OUT/stderr")
[ "$warnings" = 1 ] || e2e_fail "$warnings audio warnings"
grep -q $'^\t\t\t   - Reason: ' "$E2E_OUT/stderr" || e2e_fail "no reason line"
echo "silent: ok"
