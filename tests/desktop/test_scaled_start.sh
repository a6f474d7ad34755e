#!/usr/bin/env bash
# On a desktop scaled by two (QT_SCALE_FACTOR=2), where the main window's
# designed size is more than the work area holds, the first window, frame
# included, lies inside the work area: nothing of it under the panel.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

desktop_new_profile
QT_SCALE_FACTOR=2 desktop_start_editor
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
read -r wa_x wa_y wa_w wa_h <<<"$(desktop_workarea)"

# The outer frame: the client's place and size and the frame the window manager drew.
outer() {
  local x y width height left right top bottom
  x=$(xwininfo -id "$w" | awk '/Absolute upper-left X/{print $4}')
  y=$(xwininfo -id "$w" | awk '/Absolute upper-left Y/{print $4}')
  width=$(xwininfo -id "$w" | awk '/Width:/{print $2}')
  height=$(xwininfo -id "$w" | awk '/Height:/{print $2}')
  read -r left right top bottom <<<"$(xprop -id "$w" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')"
  echo $((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))
}
_inside() {
  local ox oy ow oh
  read -r ox oy ow oh <<<"$(outer)"
  [ -n "$oh" ] && [ "$ox" -ge "$wa_x" ] && [ "$oy" -ge "$wa_y" ] &&
    [ $((ox + ow)) -le $((wa_x + wa_w)) ] && [ $((oy + oh)) -le $((wa_y + wa_h)) ]
}
_desktop_until 10 _inside || desktop_fail "the window's frame $(outer) is not inside the work area $wa_x $wa_y $wa_w $wa_h"
shot=$(desktop_screenshot scaled-start) || desktop_fail "no screenshot"
echo "test_scaled_start: frame $(outer) in the work area $wa_x $wa_y $wa_w $wa_h; screenshot $shot"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"
echo "test_scaled_start: passed"
