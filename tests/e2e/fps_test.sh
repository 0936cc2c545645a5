#!/usr/bin/env bash
# Game time follows the clock, not the frame rate: the same still desk (all
# six cards, one picture) played at 15 and at 60 frames a second (--fps), a
# game started and left alone, loses its first ball after the same real time
# within 25 %. Each rate is run three times, a fresh program each time (so the
# ball starts at the same place), and the middle times are compared.
. "$(dirname "$0")/e2e_lib.sh"

export SDL_AUDIODRIVER=dummy
e2e_desk_frames "$E2E_OUT/desk" 1

# Seconds from the release of m to the first "ball is out!" the program
# writes after it.
time_to_first_loss() {
  local from t0 t1 i
  from=$(stat -c %s "$E2E_OUT/stdout")
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || xdotool windowfocus "$E2E_WINDOW"
  xdotool keydown m
  t0=$(date +%s.%N)
  xdotool keyup m
  for i in $(seq 1000); do
    if tail -c +$((from + 1)) "$E2E_OUT/stdout" | grep -q "ball is out!"; then
      t1=$(date +%s.%N)
      awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }'
      return 0
    fi
    sleep 0.01
  done
  return 1
}

# The middle of three numbers.
middle() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

declare -A loss
for fps in 15 60; do
  times=()
  for run in 1 2 3; do
    e2e_start --video "$E2E_OUT/desk/desk-0000.png" --fps "$fps" --windowed
    E2E_WINDOW=$(e2e_wait_window "Quorvex") || e2e_fail "no window at --fps $fps"
    sleep 1
    t=$(time_to_first_loss) || e2e_fail "no ball lost at --fps $fps (run $run)"
    times+=("$t")
    e2e_key Escape
    e2e_wait_exit 20 || e2e_fail "Escape did not end the program at --fps $fps"
  done
  loss[$fps]=$(middle "${times[@]}")
  echo "--fps $fps: first ball lost after ${times[*]} s (middle ${loss[$fps]} s)"
done

awk -v a="${loss[15]}" -v b="${loss[60]}" 'BEGIN {
  lo = a < b ? a : b; hi = a < b ? b : a
  exit !(lo > 0 && hi <= 1.25 * lo) }' ||
  e2e_fail "the first ball is lost after ${loss[15]} s at 15 fps and ${loss[60]} s at 60 fps"
echo "fps: ok"
