#!/usr/bin/env bash
# tests/support/own-home on its own: the home it gives, what it passes on,
# that the folder goes whatever way the command ends, and that a command it
# cannot give a home to is not run. Usage: launcher_test.sh PATH/TO/own-home
set -uo pipefail
launcher=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-own-home-test.XXXXXX") || exit 1
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
own_home() { TMPDIR="$work/tmp" /bin/sh "$launcher" "$@"; }
mkdir "$work/tmp"
# The caller's own home: a file that must stay as it is.
mkdir -p "$work/caller/.config/quorvex"
echo "the caller's camera" >"$work/caller/.config/quorvex/camera.yml"
export HOME="$work/caller" XDG_CONFIG_HOME="$work/caller/.config"
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME MESA_SHADER_CACHE_DIR

# What the command sees: HOME a fresh, empty folder; the XDG folders inside
# it, not made yet. It writes the camera file where the game would.
seen="$work/seen"
own_home /bin/sh -c '
  { echo "$HOME"; echo "$XDG_CONFIG_HOME"; echo "$XDG_DATA_HOME"; echo "$XDG_CACHE_HOME"
    echo "$XDG_STATE_HOME"; ls -A "$HOME" | wc -l; } >"$1"
  mkdir -p "$XDG_CONFIG_HOME/quorvex" && echo written >"$XDG_CONFIG_HOME/quorvex/camera.yml"' \
  sh "$seen" || fail "the command failed"
{ read -r home; read -r config; read -r data; read -r cache; read -r state; read -r entries; } <"$seen"
case $home in
  "$work/tmp/"?*) ;;
  *) fail "HOME=$home is not a new folder in TMPDIR" ;;
esac
[ "$config" = "$home/.config" ] || fail "XDG_CONFIG_HOME=$config"
[ "$data" = "$home/.local/share" ] || fail "XDG_DATA_HOME=$data"
[ "$cache" = "$home/.cache" ] || fail "XDG_CACHE_HOME=$cache"
[ "$state" = "$home/.local/state" ] || fail "XDG_STATE_HOME=$state"
[ "$entries" = 0 ] || fail "HOME held $entries entries at start"
[ ! -e "$home" ] || fail "HOME $home is still there after the run"
[ "$(cat "$work/caller/.config/quorvex/camera.yml")" = "the caller's camera" ] \
  || fail "the caller's camera file changed"
[ "$HOME" = "$work/caller" ] || fail "the caller's HOME changed"

# Each run a folder of its own.
first=$(own_home /bin/sh -c 'echo "$HOME"')
second=$(own_home /bin/sh -c 'echo "$HOME"')
[ -n "$first" ] && [ "$first" != "$second" ] || fail "two runs shared HOME $first"

# The arguments arrive as given.
args=$(own_home /bin/sh -c 'for a in "$@"; do printf "[%s]" "$a"; done' sh "a b" "" '*' "-x")
[ "$args" = '[a b][][*][-x]' ] || fail "arguments arrived as $args"

# Mesa's shader cache: the folder given for every run, made when missing; a
# folder the caller named already is kept; none given, none set.
cache=$(own_home --shader-cache "$work/shaders" /bin/sh -c 'echo "$MESA_SHADER_CACHE_DIR"')
[ "$cache" = "$work/shaders" ] || fail "--shader-cache gave MESA_SHADER_CACHE_DIR=$cache"
[ -d "$work/shaders" ] || fail "--shader-cache did not make its folder"
cache=$(MESA_SHADER_CACHE_DIR=/callers own_home --shader-cache "$work/shaders" /bin/sh -c 'echo "$MESA_SHADER_CACHE_DIR"')
[ "$cache" = /callers ] || fail "the caller's MESA_SHADER_CACHE_DIR became $cache"
cache=$(own_home /bin/sh -c 'echo "${MESA_SHADER_CACHE_DIR-unset}"')
[ "$cache" = unset ] || fail "without --shader-cache MESA_SHADER_CACHE_DIR=$cache"

# The command's status is the launcher's; a command killed by a signal
# ends the launcher with that signal (so that CTest reports a crash).
for status in 0 1 3 125; do
  own_home /bin/sh -c "exit $status"
  got=$?
  [ "$got" = "$status" ] || fail "exit $status came back as $got"
done
for signal in SEGV ABRT KILL TERM; do
  got=$(/usr/bin/python3 -c 'import subprocess, sys
print(-subprocess.run(sys.argv[1:]).returncode)' \
    env TMPDIR="$work/tmp" /bin/sh "$launcher" /bin/sh -c "kill -$signal \$\$" 2>/dev/null)
  want=$(kill -l "$signal")
  [ "$got" = "$want" ] || fail "a command killed by SIG$signal: the launcher ended by signal $got"
done

# The folder goes also when the command failed, or left folders it cannot
# write to.
locked=$(own_home /bin/sh -c 'mkdir -p "$HOME/locked/in" && touch "$HOME/locked/in/file" &&
  chmod 0 "$HOME/locked/in" "$HOME/locked"; echo "$HOME"; exit 4')
[ -n "$locked" ] && [ ! -e "$locked" ] || fail "a home with folders it cannot write to stayed: $locked"
# Stopped as CTest or Ctrl-C stops it: the signal goes to the launcher and
# the command alike (a process group of their own here). TERM, as a
# background job ignores INT.
setsid /bin/sh -c 'TMPDIR="$1/tmp" exec /bin/sh "$2" /bin/sh -c "echo \$HOME >\"\$1/started\"; sleep 60" sh "$1"' \
  sh "$work" "$launcher" &
group=$!
for _ in $(seq 200); do [ -s "$work/started" ] && break; sleep 0.1; done
if [ -s "$work/started" ]; then
  kill -TERM -- "-$group"
  wait "$group"
  got=$?
  [ "$got" = 143 ] || fail "a stopped launcher ended with $got"
  [ ! -e "$(cat "$work/started")" ] || fail "a stopped run left its home"
else
  fail "the command to stop did not start"
  kill -KILL -- "-$group" 2>/dev/null
fi
# Killed outright, as CTest kills a test past its time: no trap runs, the
# folder stays; the next run removes it. A folder whose launcher still runs
# is left alone.
/bin/sh -c 'TMPDIR="$1/tmp" exec /bin/sh "$2" /bin/sh -c "echo \$\$ >\"\$1/command\"; echo \$HOME >\"\$1/killed\"; exec sleep 60" sh "$1"' \
  sh "$work" "$launcher" &
killed=$!
for _ in $(seq 200); do [ -s "$work/killed" ] && break; sleep 0.1; done
kill -KILL "$killed" "$(cat "$work/command")"
wait "$killed" 2>/dev/null
killed_home=$(cat "$work/killed")
mkdir -p "$work/tmp/quorvex-home.$$.alive"
if [ -d "$killed_home" ]; then
  own_home /bin/true
  [ ! -e "$killed_home" ] || fail "the home of a killed run stayed after the next run"
  [ -d "$work/tmp/quorvex-home.$$.alive" ] || fail "the next run removed a running launcher's home"
else
  fail "a killed launcher's home was not there to clear: $killed_home"
fi
rmdir "$work/tmp/quorvex-home.$$.alive"
left=$(ls -A "$work/tmp")
[ -z "$left" ] || fail "homes left behind: $left"

# No folder can be made: the command does not run (it would run on the
# caller's home).
TMPDIR="$work/missing" /bin/sh "$launcher" /bin/sh -c "touch '$work/ran'" 2>/dev/null
got=$?
[ "$got" = 125 ] || fail "without a folder the launcher ended with $got"
[ ! -e "$work/ran" ] || fail "the command ran without a home of its own"

[ "$failures" = 0 ] && echo "own-home: all checks passed"
exit $((failures > 0))
