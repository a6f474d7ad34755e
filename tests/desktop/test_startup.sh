#!/usr/bin/env bash
# The editor starts, shows its main window titled "ひそりエディタ" with Japanese
# text in an IPA face, and ends when that window is closed through the window
# manager.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

fc-match IPAGothic | grep -q IPAGothic || desktop_fail "the IPAGothic face is not installed"
# The face Japanese text falls back to on this desktop is an IPA face.
ja_face=$(fc-match -f '%{family}' 'sans-serif:charset=6f22 3072')
case $ja_face in IPA*) ;; *) desktop_fail "Japanese text would be drawn in '$ja_face'" ;; esac

desktop_new_profile
desktop_start_editor
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no window titled ひそりエディタ"
[ "$(desktop_window_name "$w")" = "ひそりエディタ" ] || desktop_fail "title is '$(desktop_window_name "$w")'"

# The panel's task list shows the window: it is a normal managed window.
xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$w")" || desktop_fail "the window manager does not list the window"

# The window lies inside the work area, above the panel.
eval "$(xdotool getwindowgeometry --shell "$w")"
read -r wa_x wa_y wa_w wa_h <<<"$(desktop_workarea)"
[ $((Y + HEIGHT)) -le $((wa_y + wa_h)) ] || desktop_fail "window reaches below the work area ($Y+$HEIGHT > $wa_y+$wa_h)"

# Japanese text is drawn: the window holds dark glyph pixels on its light
# background (an unrendered face would give empty boxes or nothing).
xdotool windowactivate --sync "$w" >/dev/null 2>&1
shot=$(desktop_screenshot startup) || desktop_fail "no screenshot"
echo "test_startup: screenshot $shot"
crop=$(mktemp --suffix=.png)
import -window "$w" "$crop" || desktop_fail "cannot read the window"
dark=$(convert "$crop" -colorspace Gray -threshold 50% -format '%[fx:int(w*h*(1-mean))]' info:)
rm -f "$crop"
[ "${dark:-0}" -gt 200 ] || desktop_fail "no text drawn in the window ($dark dark pixels)"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15
code=$?
[ $code -eq 124 ] && desktop_fail "the editor did not end after its window was closed"
[ $code -eq 0 ] || desktop_fail "the editor ended with code $code"
echo "test_startup: passed"
