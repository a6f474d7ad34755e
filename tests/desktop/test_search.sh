#!/usr/bin/env bash
# Find through the real dialog: the found text is selected in the editor, F3
# goes on to the next occurrence, and typing replaces exactly that text.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

wait_focus() { # waits until the focused window's name matches $1
  local deadline=$((SECONDS + 10))
  until xdotool getwindowfocus getwindowname 2>/dev/null | grep -q -- "$1"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

desktop_new_profile
doc="$HEDIT_PROFILE/doc.txt"
printf 'alpha beta gamma\r\n\x93\xfa\x96\x7b beta\r\n' > "$doc"   # 日本 beta
desktop_start_editor "$doc"
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$w" >/dev/null 2>&1

xdotool key ctrl+f
wait_focus '^検索$' || desktop_fail "the find dialog did not take the focus"
xdotool type --delay 30 'beta'
xdotool key Return          # 検索: the first occurrence
xdotool key F3              # 次を検索: the second one, on the Japanese line
sleep 0.3
desktop_screenshot search-found >/dev/null
xdotool key Escape          # the dialog hides; the main window gets the focus back
wait_focus 'ひそりエディタ' || desktop_fail "the main window did not get the focus back"
xdotool type --delay 30 'X'
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" || desktop_fail "typing over the selection did not modify the document"
xdotool key ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "the save did not finish"
expected=$(printf 'alpha beta gamma\r\n\x93\xfa\x96\x7b X\r\n' | od -An -tx1)
[ "$(od -An -tx1 < "$doc")" = "$expected" ] || desktop_fail "saved bytes differ: $(od -An -tx1 < "$doc")"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"
echo "test_search: passed"
