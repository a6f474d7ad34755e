#!/usr/bin/env bash
# Typing into the real program under a private X desktop (Xvfb + icewm,
# scripts/desktop-session.sh): a 55 MB CP932 file and a 10 MB single line,
# with wrapping on and off, 200 keys each (bench/desktop/typing_probe.py:
# CPU of the whole process per key, the median time from a key to the first
# paint after it, the X damage area per key, and the idle CPU per second with
# the caret blinking). FeatherPad and kwrite, where they are installed, are
# measured the same way in the same run, with their own default wrapping.
# Usage: bench/desktop-typing.sh [path to hedit] (default build-release/bin/hedit:
# measure a Release build; scripts/test.sh makes build/ a Debug one)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
HEDIT_BIN=$(realpath "${1:-$root/build-release/bin/hedit}")
export HEDIT_BIN
[ -x "$HEDIT_BIN" ] || { echo "desktop-typing: no editor at $HEDIT_BIN" >&2; exit 1; }
KEYS=${KEYS:-200}
probe=$here/desktop/typing_probe.py
# The probe needs Debian's python3 with python3-xlib (scripts/setup.sh).
python=/usr/bin/python3

# shellcheck source=../scripts/desktop-session.sh
source "$root/scripts/desktop-session.sh"
trap desktop_stop EXIT
trap 'exit 143' TERM HUP INT
desktop_start || { echo "desktop-typing: the X session did not start" >&2; exit 1; }
docs=$HEDIT_DESKTOP_DIR/documents
mkdir -p "$docs"
"$python" "$here/desktop/make_documents.py" "$docs" || exit 1

cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# Until the process has used no CPU for a second (its document is open).
wait_calm() {
  local pid=$1 before after calm=0 i
  before=$(cpu_ticks "$pid") || return 1
  for ((i = 0; i < 240 && calm < 2; i++)); do
    sleep 0.5
    after=$(cpu_ticks "$pid") || return 1
    if [ $((after - before)) -le 1 ]; then calm=$((calm + 1)); else calm=0; fi
    before=$after
  done
}
# The largest visible window of a process.
window_of() {
  local pid=$1 w best= area=0 geometry width height i
  for ((i = 0; i < 120; i++)); do
    for w in $(xdotool search --all --onlyvisible --pid "$pid" --name '' 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')
      width=${geometry%x*}; height=${geometry#*x}
      [ -n "$width" ] && [ $((width * height)) -gt $area ] && { area=$((width * height)); best=$w; }
    done
    [ -n "$best" ] && { echo "$best"; return 0; }
    sleep 0.5
  done
  return 1
}

# measure LABEL PROGRAM FILE [WORDWRAP]: one program on one file.
measure() {
  local label=$1 program=$2 file=$3 wrap=${4:-} window result
  desktop_new_profile
  if [ -n "$wrap" ]; then
    mkdir -p "$HEDIT_PROFILE/config/hedit"
    printf '[OPTION]\r\nWORDWRAP=%s\r\n' "$wrap" >"$HEDIT_PROFILE/config/hedit/HEdit.Ini"
  fi
  [ "$program" = hedit ] || HEDIT=$program
  desktop_start_editor "$file"
  window=$(window_of "$HEDIT_PID") || { echo "$label: no window"; return; }
  xdotool windowsize --sync "$window" 900 650 >/dev/null 2>&1
  xdotool windowmove --sync "$window" 0 0 >/dev/null 2>&1
  wait_calm "$HEDIT_PID"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool mousemove --window "$window" 300 300 >/dev/null 2>&1
  sleep 1
  result=$("$python" "$probe" "$window" "$HEDIT_PID" --keys "$KEYS")
  echo "$label $result"
  [ -n "${HEDIT_SHOTS_DIR:-}" ] && mkdir -p "$HEDIT_SHOTS_DIR" \
    && import -window root "$HEDIT_SHOTS_DIR/typing-${label// /-}.png" 2>/dev/null
  kill "$HEDIT_PID" 2>/dev/null
  desktop_wait_exit "$HEDIT_PID" 10 >/dev/null 2>&1 || kill -9 "$HEDIT_PID" 2>/dev/null
}

for doc in ${DOCS:-large line}; do
  measure "hedit $doc wrap-on" hedit "$docs/$doc.txt" 1
  measure "hedit $doc wrap-off" hedit "$docs/$doc.txt" 0
  for peer in ${PEERS-featherpad kwrite}; do
    command -v "$peer" >/dev/null && measure "$peer $doc" "$(command -v "$peer")" "$docs/$doc.txt"
  done
done
