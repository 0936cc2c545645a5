# Helpers for the end-to-end tests: start the real program on an X display
# of the test's own, find its windows, press keys, take screenshots.
# Source it; expects QUORVEX_BIN, QUORVEX_DATA_DIR and QUORVEX_WINDOW_LIST in
# the environment.
#
# Sourcing starts a private Xvfb (screen E2E_SCREEN, default 1024x768x24) on a
# display number the server picks itself, and openbox on it when E2E_WM=openbox,
# so that tests running in parallel never see each other's windows or keys.
# Whatever way the script ends, the program, the window manager and the
# server are stopped.
set -uo pipefail

E2E_OUT=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-e2e.XXXXXX")
# The game keeps its best games under XDG_DATA_HOME: the test's own folder,
# never the tester's list.
export XDG_DATA_HOME="$E2E_OUT/data-home"
E2E_PID=
E2E_XVFB_PID=
E2E_WM_PID=

e2e_cleanup() {
  local status=$?
  if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
    kill -9 "$E2E_PID" 2>/dev/null
    wait "$E2E_PID" 2>/dev/null
  fi
  [ -n "$E2E_WM_PID" ] && kill "$E2E_WM_PID" 2>/dev/null
  if [ -n "$E2E_XVFB_PID" ]; then
    kill "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
  fi
  # Keep the output of a failed run for a look; drop a passed one's.
  [ "$status" = 0 ] && rm -rf "$E2E_OUT"
  return "$status"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts Xvfb on a free display: the server writes the number it took to the
# pipe given with -displayfd, so parallel tests never race for a number.
e2e_start_display() {
  local fifo="$E2E_OUT/displayfd" number= tries
  mkfifo "$fifo"
  # -noreset: by default the server resets when its last client leaves, and
  # a program that connects during the reset finds no display; the check
  # below is such a client.
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp -noreset \
    3>"$fifo" >"$E2E_OUT/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  read -r -t 20 number <"$fifo"
  rm -f "$fifo"
  [ -n "$number" ] || { echo "FAIL: Xvfb did not start" >&2; cat "$E2E_OUT/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$number"
  # The number comes before the server takes connections on a loaded
  # machine; a program started then finds no display and SDL falls back to
  # its offscreen driver. So wait until a client gets in (30 s at most).
  local ready=
  for tries in $(seq 600); do
    if xdpyinfo >/dev/null 2>&1; then ready=1; break; fi
    kill -0 "$E2E_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$ready" ]; then
    echo "FAIL: Xvfb on $DISPLAY does not accept connections" >&2
    cat "$E2E_OUT/xvfb.log" >&2
    exit 1
  fi
  if [ "${E2E_WM:-}" = openbox ]; then
    openbox --sm-disable >"$E2E_OUT/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    # openbox owns the WM_S0 selection once it manages the screen.
    for tries in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.05
    done
  fi
}
e2e_start_display

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "--- windows on the display"; xwininfo -root -tree 2>/dev/null | grep -E '^ +0x' | head -n 20
  echo "--- program stdout"; cat "$E2E_OUT/stdout" 2>/dev/null | head -c 4000; echo
  echo "--- program stderr"; cat "$E2E_OUT/stderr" 2>/dev/null | tail -n 40
  echo "--- kept in $E2E_OUT"
  exit 1
}

# Starts the program with the given options, data/ as working directory.
e2e_start() {
  (cd "$QUORVEX_DATA_DIR" && exec "$QUORVEX_BIN" "$@" >"$E2E_OUT/stdout" 2>"$E2E_OUT/stderr" </dev/null) &
  E2E_PID=$!
}

# The id of the newest window of the program whose name is exactly $1. The X
# server says which process created each window (e2e-window-list), so this
# finds SDL's message boxes too, which carry no _NET_WM_PID.
e2e_find_window() {
  [ -n "$E2E_PID" ] || return 0
  "$QUORVEX_WINDOW_LIST" "$E2E_PID" 2>/dev/null | awk -v name="$1" '
    { id = $1; sub(/^[^ ]+ /, ""); if ($0 == name) found = id }
    END { if (found != "") print found }'
}

# Whether any client on the test's display has a window named exactly $1
# (for windows a process may leave behind after it ended).
e2e_display_has_window() {
  xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\": "
}

# A window's name (UTF-8 _NET_WM_NAME when set, else WM_NAME).
e2e_window_name() {
  local name
  name=$(xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME([^)]*) = "\(.*\)"$/\1/p')
  [ -n "$name" ] || name=$(xdotool getwindowname "$1" 2>/dev/null)
  printf '%s' "$name"
}

# Waits up to $2 seconds (default 60: a busy machine starts the program
# slowly; the wait ends as soon as the window is there) for a window named
# exactly $1; prints its id.
e2e_wait_window() {
  local name=$1 limit=${2:-60} id i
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

# Waits up to $2 seconds (default 60) until the program's window has the title $1.
e2e_wait_title() {
  local title=$1 limit=${2:-60} i
  for i in $(seq $((limit * 10))); do
    [ "$(e2e_window_name "$E2E_WINDOW")" = "$title" ] && return 0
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

# Pixels of a region (x y w h) of picture $1 whose colour passes the fx test $6.
e2e_count_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx "$6" -format "%[fx:int(mean*w*h+0.5)]" info:
}
# The table's blue floor; the desk is tan and the hand is not blue.
E2E_TABLETOP='b>r+0.08'
# Tabletop pixels where the table card lies in a 640 x 480 window shot of the
# virtual desk: about 20000 when the table is drawn on it, more than
# E2E_TABLE_SHOWN.
e2e_table_pixels() { e2e_count_pixels "$1" 200 140 240 200 "$E2E_TABLETOP"; }
E2E_TABLE_SHOWN=2000

# Takes window shots into $1 until the table shows on its card, for up to
# about ten seconds (the start-of-game fade takes a second, longer on a busy
# machine).
e2e_wait_table() {
  local try
  for try in $(seq 20); do
    e2e_window_shot "$1"
    [ "$(e2e_table_pixels "$1")" -gt $E2E_TABLE_SHOWN ] && return 0
    sleep 0.5
  done
  return 1
}

# m starts a game (or ends one: $1 "GUI"); fails unless the title follows.
# $2 names the step in the failure.
e2e_toggle_game() {
  local title=${1:-Game} what=${2:+$2: }
  e2e_key m
  e2e_wait_title "$title" || e2e_fail "${what}m did not $([ "$title" = Game ] && echo start || echo end) a game"
}

# Escape ends the program with status 0; $1 names the step in a failure.
e2e_escape_ends() {
  local what=${1:+$1: }
  e2e_key Escape
  e2e_wait_exit 20 || e2e_fail "${what}Escape did not end the program"
  [ "$E2E_STATUS" = 0 ] || e2e_fail "${what}status $E2E_STATUS after Escape"
}

# OK on message box $1 ends the program with status $2; $3 names the case.
e2e_box_ends() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  xdotool key Return
  e2e_wait_exit 20 || e2e_fail "$3: OK did not end the program"
  [ "$E2E_STATUS" = "$2" ] || e2e_fail "$3: status $E2E_STATUS, expected $2"
}

# $2 frames of the virtual desk written as pictures into folder $1.
e2e_desk_frames() {
  mkdir -p "$1"
  "$QUORVEX_DESK_FRAMES" "$QUORVEX_DATA_DIR/marker.cfg" "$1" "$2" || e2e_fail "no desk frames in $1"
}
