#!/usr/bin/env bash
# SIGTERM and SIGINT end the program at any moment: while a message box waits
# for OK the process (and the box) are gone within a second, with status
# 128 + the signal; in play a signal ends the program like closing the window.
. "$(dirname "$0")/e2e_lib.sh"

export SDL_AUDIODRIVER=dummy

# Milliseconds since the epoch.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits up to $1 ms for the program to end; sets E2E_STATUS and took (ms).
ended_within() {
  local limit=$1 start
  start=$(now_ms)
  while kill -0 "$E2E_PID" 2>/dev/null; do
    [ $(($(now_ms) - start)) -gt "$limit" ] && return 1
    sleep 0.02
  done
  took=$(($(now_ms) - start))
  wait "$E2E_PID"; E2E_STATUS=$?
}

# A message box: the video cannot be opened. Each signal in turn.
for signal in TERM INT; do
  e2e_start --windowed --video "$E2E_OUT/no-such-video.mp4"
  box=$(e2e_wait_window "Quorvex") || { wait "$E2E_PID"; e2e_fail "no message box for a missing video (status $?)"; }
  sleep 0.5
  kill -s "$signal" "$E2E_PID"
  ended_within 1000 || e2e_fail "SIG$signal during the message box: still running after 1 s"
  case $signal in TERM) expected=143 ;; INT) expected=130 ;; esac
  [ "$E2E_STATUS" = "$expected" ] || e2e_fail "SIG$signal during the box: status $E2E_STATUS, expected $expected"
  # The box runs in a child process of SDL's; it goes with the program. Once
  # the program is gone the child is no longer its own, so look at the whole
  # display (it is this test's alone).
  for i in $(seq 10); do
    e2e_display_has_window "Quorvex" || break
    sleep 0.1
  done
  ! e2e_display_has_window "Quorvex" || e2e_fail "the message box stayed after SIG$signal"
  grep -q "no-such-video.mp4" "$E2E_OUT/stderr" || e2e_fail "the message is not on standard error"
  echo "SIG$signal during the message box: ended in $took ms"
done

# In play: like closing the window, a clean teardown and status 0.
for signal in TERM INT; do
  e2e_start --virtual --windowed
  E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no game window"
  sleep 1
  e2e_toggle_game Game "SIG$signal"
  kill -s "$signal" "$E2E_PID"
  # The loop ends after the pass it is in: on a busy machine a pass of the
  # software-rendered game takes seconds. Ending is what is checked.
  ended_within 20000 || e2e_fail "SIG$signal in play: still running after 20 s"
  [ "$E2E_STATUS" = 0 ] || e2e_fail "SIG$signal in play: status $E2E_STATUS, expected 0"
  echo "SIG$signal in play: ended in $took ms"
done
echo "signals: ok"
