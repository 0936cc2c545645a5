# Helpers for the end-to-end tests: start the real program under the X
# display of the test run, find its windows, press keys, take screenshots.
# Source it; expects QUORVEX_BIN and QUORVEX_DATA_DIR in the environment.
set -uo pipefail

E2E_OUT=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-e2e.XXXXXX")
E2E_PID=

e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
    # SDL turns SIGTERM into a quit request that a message box never reads.
    kill -9 "$E2E_PID" 2>/dev/null
  fi
  echo "--- windows on the display"; xwininfo -root -tree 2>/dev/null | grep -E '^ +0x' | head -n 20
  echo "--- program stdout"; cat "$E2E_OUT/stdout" 2>/dev/null | head -c 4000; echo
  echo "--- program stderr"; cat "$E2E_OUT/stderr" 2>/dev/null | tail -n 40
  exit 1
}

# Starts the program with the given options, data/ as working directory.
e2e_start() {
  (cd "$QUORVEX_DATA_DIR" && exec "$QUORVEX_BIN" "$@" >"$E2E_OUT/stdout" 2>"$E2E_OUT/stderr" </dev/null) &
  E2E_PID=$!
}

# The id of the newest top-level window named exactly $1. xwininfo reads the
# UTF-8 names that SDL's message boxes carry, which xdotool's search misses.
e2e_find_window() {
  local id
  id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": " | tail -n 1 | awk '{print $1}')
  if [ -z "$id" ]; then
    id=$(xdotool search --name "^$(printf '%s' "$1" | sed 's/[][?.*^$+()|{}\\]/\\&/g')\$" 2>/dev/null | tail -n 1)
  fi
  echo "$id"
}

# Waits up to $2 seconds (default 20) for a window named exactly $1; prints its id.
e2e_wait_window() {
  local name=$1 limit=${2:-20} id i
  for i in $(seq $((limit * 10))); do
    id=$(e2e_find_window "$name")
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    if ! kill -0 "$E2E_PID" 2>/dev/null; then
      echo "the program ended while waiting for the window \"$name\"" >&2
      return 1
    fi
    sleep 0.1
  done
  return 1
}

# Waits until the program's window has the title $1.
e2e_wait_title() {
  local title=$1 limit=${2:-20} i
  for i in $(seq $((limit * 10))); do
    [ "$(xdotool getwindowname "$E2E_WINDOW" 2>/dev/null)" = "$title" ] && return 0
    sleep 0.1
  done
  return 1
}

# Key press and release on the program's window (focus first: no window
# manager runs under Xvfb).
e2e_key() {
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || xdotool windowfocus "$E2E_WINDOW"
  xdotool key --delay 60 "$@"
}
e2e_keydown() { xdotool windowfocus "$E2E_WINDOW"; xdotool keydown "$1"; }
e2e_keyup() { xdotool windowfocus "$E2E_WINDOW"; xdotool keyup "$1"; }

# Waits for the program to end; sets E2E_STATUS.
e2e_wait_exit() {
  local limit=${1:-20} i
  for i in $(seq $((limit * 10))); do
    if ! kill -0 "$E2E_PID" 2>/dev/null; then
      wait "$E2E_PID"; E2E_STATUS=$?; return 0
    fi
    sleep 0.1
  done
  return 1
}

# Clicks at a point given as fractions of a window's width and height.
e2e_click_in() {
  local id=$1 fx=$2 fy=$3 w h
  read -r w h < <(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
  xdotool mousemove --window "$id" "$(awk -v w="$w" -v f="$fx" 'BEGIN{print int(w*f)}')" \
    "$(awk -v h="$h" -v f="$fy" 'BEGIN{print int(h*f)}')" click 1
}

e2e_screenshot() { import -window root "$1" 2>/dev/null; }

# A screenshot of the screen cut to the program's window (no window manager
# places it, so it sits wherever SDL put it).
e2e_window_shot() {
  local x y w h
  read -r x y w h < <(xwininfo -id "$E2E_WINDOW" |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$1" 2>/dev/null
}

# Prints "R G B" (0-255) of the pixel at x,y of a picture.
e2e_pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}
