# Shared by the scripts in this folder; source it, do not run it.

# The repository root.
quorvex_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# Configures and builds into $1 with the extra CMake arguments that follow.
quorvex_build() {
  local dir=$1; shift
  cmake -S "$(quorvex_root)" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# Starts Xvfb on a free display unless one is reachable, exports DISPLAY and
# sets QUORVEX_XVFB_PID so the caller can stop it.
quorvex_start_display() {
  QUORVEX_XVFB_PID=
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      # -noreset: by default the server resets whenever its last client
      # leaves, and a test that connects during the reset finds no display
      # (seen as "failed to open display" between two GL tests).
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      QUORVEX_XVFB_PID=$!
      export DISPLAY=":$n"
      local tries
      for tries in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
      done
      echo "Xvfb did not start on :$n" >&2
      return 1
    fi
  done
  echo "no free X display number" >&2
  return 1
}

quorvex_stop_display() {
  if [ -n "${QUORVEX_XVFB_PID:-}" ]; then
    kill "$QUORVEX_XVFB_PID" 2>/dev/null || true
    wait "$QUORVEX_XVFB_PID" 2>/dev/null || true
  fi
}

# Points HOME and the XDG base folders at a fresh, empty folder for the rest
# of the caller's run, and sets QUORVEX_RUN_HOME so that the caller removes
# it (quorvex_drop_home). Neither the builds nor Xvfb nor the tests need the
# real home; the player's camera, marker list and best games stay out of
# reach whatever a test does (each test also gets a folder of its own,
# tests/support/own-home).
quorvex_own_home() {
  QUORVEX_RUN_HOME=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-run-home.XXXXXX") || return 1
  export HOME="$QUORVEX_RUN_HOME"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"
}

quorvex_drop_home() {
  if [ -n "${QUORVEX_RUN_HOME:-}" ]; then
    chmod -R u+rwx "$QUORVEX_RUN_HOME" 2>/dev/null
    rm -rf "$QUORVEX_RUN_HOME"
  fi
}
