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
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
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
