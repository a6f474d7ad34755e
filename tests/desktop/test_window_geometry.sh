#!/usr/bin/env bash
# The main window's stored outer frame is restored exactly on a window
# manager that adds a frame: three starts and quits keep TOP, LEFT, HEIGHT and
# WIDTH as they were, and the window stands where they say. Without a stored
# place it is centred on the screen, frame included. The debug window's title
# bar is on the screen, and a message box shown at start is centred on it.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

# The outer frame of a client window on the screen: "x y w h".
outer_frame() {
  local ext l r t b x y w h
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p')
  IFS=', ' read -r l r t b <<<"$ext"
  [ -n "$b" ] || return 1
  eval "$(xwininfo -id "$1" | awk '
    /Absolute upper-left X/ { print "x=" $NF } /Absolute upper-left Y/ { print "y=" $NF }
    /Width:/ { print "w=" $NF } /Height:/ { print "h=" $NF }')"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
ini_value() { tr -d '\r' <"$ini" | sed -n "s/^$1=//p" | head -n 1; }
# Waits until the window's frame is known and has settled where it will stay.
settled_frame() {
  local last= now= calm=0 deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    now=$(outer_frame "$1") || now=
    if [ -n "$now" ] && [ "$now" = "$last" ]; then
      calm=$((calm + 1))
      [ $calm -ge 3 ] && { echo "$now"; return 0; }
    else
      calm=0
    fi
    last=$now
    sleep 0.1
  done
  echo "$now"
}

desktop_new_profile
ini="$HEDIT_PROFILE/bin/HEdit.Ini"
printf '[WINDOW]\r\nWINSIZE=1\r\nPOSITION=1\r\nTOP=100\r\nLEFT=200\r\nHEIGHT=400\r\nWIDTH=500\r\n' >"$ini"
for run in 1 2 3; do
  desktop_start_editor
  w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "start $run: no main window"
  frame=$(settled_frame "$w")
  [ "$frame" = "200 100 500 400" ] || desktop_fail "start $run: the window's frame is '$frame', not '200 100 500 400'"
  [ $run -eq 1 ] && desktop_screenshot window-restored >/dev/null
  desktop_close_window "$w"
  desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "start $run: the editor did not end"
  stored="$(ini_value TOP)/$(ini_value LEFT)/$(ini_value HEIGHT)/$(ini_value WIDTH)"
  [ "$stored" = "100/200/400/500" ] || desktop_fail "start $run stored $stored"
done

# No stored place: centred on the screen, frame included.
desktop_new_profile
desktop_start_editor
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
read -r x y fw fh <<<"$(settled_frame "$w")"
cx=$(((DESKTOP_WIDTH - fw) / 2)); cy=$(((DESKTOP_HEIGHT - fh) / 2))
[ $((x - cx)) -ge -1 ] && [ $((x - cx)) -le 1 ] && [ $((y - cy)) -ge -1 ] && [ $((y - cy)) -le 1 ] ||
  desktop_fail "centred frame at $x,$y ($fw x $fh), expected $cx,$cy"
desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"

# A stored height below what the window can take (HEIGHT=50): the window is
# as high as it can be made and centred at that height.
desktop_new_profile
ini="$HEDIT_PROFILE/bin/HEdit.Ini"
printf '[WINDOW]\r\nWINSIZE=1\r\nHEIGHT=50\r\nWIDTH=500\r\n' >"$ini"
desktop_start_editor
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
read -r x y fw fh <<<"$(settled_frame "$w")"
cx=$(((DESKTOP_WIDTH - fw) / 2)); cy=$(((DESKTOP_HEIGHT - fh) / 2))
[ "$fh" -gt 50 ] || desktop_fail "the window is $fh high"
[ $((x - cx)) -ge -1 ] && [ $((x - cx)) -le 1 ] && [ $((y - cy)) -ge -1 ] && [ $((y - cy)) -le 1 ] ||
  desktop_fail "HEIGHT=50: the frame is at $x,$y ($fw x $fh), expected $cx,$cy"
desktop_screenshot height-50 >/dev/null
desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"

# The debug window: its frame's top edge is the screen's.
desktop_new_profile
ini="$HEDIT_PROFILE/bin/HEdit.Ini"
printf '[WINDOW]\r\nPOSITION=1\r\nTOP=150\r\nLEFT=260\r\n[MODE]\r\nDEBUG=2\r\n' >"$ini"
desktop_start_editor
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
dw=$(desktop_wait_window '^デバック$' 20) || desktop_fail "no debug window"
read -r x y fw fh <<<"$(settled_frame "$dw")"
[ "$x $y" = "260 0" ] || desktop_fail "the debug window's frame is at $x,$y, not 260,0"
[ "$fw $fh" = "314 167" ] || desktop_fail "the debug window's frame is $fw x $fh, not 314 x 167"
desktop_screenshot debug-window >/dev/null
desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"

# A message box shown before the main window is centred on the screen.
desktop_new_profile
desktop_start_editor "$HEDIT_PROFILE/missing.txt"
b=$(desktop_wait_window '^ファイルが見つかりません。$' 20) || desktop_fail "no message box"
read -r x y fw fh <<<"$(settled_frame "$b")"
cx=$(((DESKTOP_WIDTH - fw) / 2)); cy=$(((DESKTOP_HEIGHT - fh) / 2))
[ $((x - cx)) -ge -1 ] && [ $((x - cx)) -le 1 ] && [ $((y - cy)) -ge -1 ] && [ $((y - cy)) -le 1 ] ||
  desktop_fail "the message box's frame is at $x,$y ($fw x $fh), expected $cx,$cy"
desktop_screenshot startup-message >/dev/null
xdotool windowactivate --sync "$b" key --clearmodifiers Return
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window after the message"
desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"
echo "test_window_geometry: passed"
