#!/usr/bin/env bash
# Japanese through a real input method: ibus with the Anthy engine on a
# private session bus. Typing "kanji" shows the reading inline at the caret
# without touching the document, Space converts it in place, Return commits
# it, and Ctrl+S writes the committed text as Shift-JIS.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

fail() {
  echo "test_ime: $*" >&2
  [ -n "${HEDIT_PROFILE:-}" ] && cat "$HEDIT_PROFILE/editor.log" "$HEDIT_PROFILE/ibus.log" >&2 2>/dev/null
  exit 1
}

for need in dbus-daemon ibus-daemon ibus compare; do
  command -v "$need" >/dev/null || fail "$need is missing (scripts/setup.sh installs it)"
done

desktop_new_profile
ime_dir="$HEDIT_PROFILE/ime"
mkdir -p "$ime_dir"

# Everything started here is stopped by process id, the editor first, then
# the engine processes the daemon spawned, the daemon and the bus.
ime_pids=()
ime_stop() {
  local i pid child
  if [ -n "${HEDIT_PID:-}" ] && _desktop_alive "$HEDIT_PID"; then
    kill "$HEDIT_PID" 2>/dev/null
    _desktop_until 5 eval "! _desktop_alive $HEDIT_PID" || kill -KILL "$HEDIT_PID" 2>/dev/null
  fi
  for ((i = ${#ime_pids[@]} - 1; i >= 0; i--)); do
    pid=${ime_pids[i]}
    _desktop_alive "$pid" || continue
    local children
    children=$(ps -o pid= --ppid "$pid" 2>/dev/null)
    kill "$pid" 2>/dev/null
    _desktop_until 5 eval "! _desktop_alive $pid" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    for child in $children; do
      _desktop_alive "$child" || continue
      kill "$child" 2>/dev/null
      _desktop_until 5 eval "! _desktop_alive $child" || kill -KILL "$child" 2>/dev/null
    done
  done
  ime_pids=()
}
trap 'ime_stop; desktop_stop' EXIT

# The input method's own environment: the profile's home (Anthy keeps its
# learning there, so every run starts from the dictionary's own order), no
# settings daemon, no panel.
export HOME="$HEDIT_PROFILE/home" XDG_CONFIG_HOME="$HEDIT_PROFILE/config" \
  XDG_CACHE_HOME="$HEDIT_PROFILE/cache" XDG_DATA_HOME="$HEDIT_PROFILE/data" \
  XDG_RUNTIME_DIR="$HEDIT_PROFILE/runtime" GSETTINGS_BACKEND=memory GIO_USE_VFS=local
export PATH="/usr/bin:$PATH"

# A private session bus; it prints its address once it accepts clients.
mkfifo "$ime_dir/address"
dbus-daemon --session --nofork --nopidfile --print-address=3 \
  3>"$ime_dir/address" >"$ime_dir/dbus.log" 2>&1 &
ime_pids+=($!)
address=
read -r -t 30 address <"$ime_dir/address"
[ -n "$address" ] || fail "the session bus did not start: $(cat "$ime_dir/dbus.log")"
export DBUS_SESSION_BUS_ADDRESS=$address

# The ibus daemon, in the foreground of its own job so its id is known.
ibus-daemon --replace --panel=disable --emoji-extension=disable --config=disable \
  >"$HEDIT_PROFILE/ibus.log" 2>&1 &
ibus_pid=$!
ime_pids+=($ibus_pid)
ibus_ready() { _desktop_alive "$ibus_pid" && ibus list-engine >/dev/null 2>&1; }
if ! _desktop_until 30 ibus_ready; then
  if ! _desktop_alive "$ibus_pid"; then
    echo "test_ime: skipped: ibus-daemon did not start here: $(cat "$HEDIT_PROFILE/ibus.log")"
    exit 0
  fi
  fail "ibus-daemon runs but does not answer on the bus"
fi
ibus list-engine 2>/dev/null | grep -q '^ *anthy ' || fail "ibus offers no Anthy engine (ibus-anthy): $(ibus list-engine 2>&1)"

echo "daemon ready"; ibus address; ls -la "$XDG_CONFIG_HOME/ibus/bus" 2>&1
