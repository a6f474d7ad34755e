#!/usr/bin/env bash
# Find and replace through the real dialogs: Enter in the find dialog goes on
# to the next occurrence, F3 after Escape goes on again, and typing replaces
# exactly the selected text; Enter in the replace dialog replaces the next
# occurrence each time, never the same one again.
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
printf 'alpha beta gamma\r\n\x93\xfa\x96\x7b beta\r\nbeta end\r\n' > "$doc"   # 日本 beta
desktop_start_editor "$doc"
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$w" >/dev/null 2>&1

saved_is() { # the document's bytes equal printf "$1"
  [ "$(od -An -tx1 < "$doc")" = "$(printf "$1" | od -An -tx1)" ]
}

xdotool key ctrl+f
wait_focus '^検索$' || desktop_fail "the find dialog did not take the focus"
xdotool type --delay 30 'beta'
xdotool key Return          # 検索: the first occurrence
xdotool key Return          # 次を検索: the second one, on the Japanese line
sleep 0.3
desktop_screenshot search-found >/dev/null
xdotool key Escape          # the dialog hides; the main window gets the focus back
wait_focus 'ひそりエディタ' || desktop_fail "the main window did not get the focus back"
xdotool key F3              # and F3 goes on to the third
sleep 0.3
xdotool type --delay 30 'X'
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" || desktop_fail "typing over the selection did not modify the document"
xdotool key ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "the save did not finish"
saved_is 'alpha beta gamma\r\n\x93\xfa\x96\x7b beta\r\nX end\r\n' \
  || desktop_fail "find: saved bytes differ: $(od -An -tx1 < "$doc")"

# The replace dialog through its menu (Ctrl+R is 復帰), from the top of the
# text, without confirmation: Enter, Enter.
xdotool key ctrl+t
xdotool key alt+s
sleep 0.3
xdotool key r
wait_focus '^置換$' || desktop_fail "the replace dialog did not take the focus"
xdotool type --delay 30 'beta'
xdotool key Tab
xdotool type --delay 30 'betabeta'
xdotool key Tab Tab Tab space   # 置換え確認メッセージを表示する off
xdotool key Return          # 置換: the first occurrence
xdotool key Return          # 次を置換: the second, not the first again
sleep 0.3
desktop_screenshot search-replaced >/dev/null
xdotool key Escape
wait_focus 'ひそりエディタ' || desktop_fail "the main window did not get the focus back after replacing"
xdotool key ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "the save after replacing did not finish"
saved_is 'alpha betabeta gamma\r\n\x93\xfa\x96\x7b betabeta\r\nX end\r\n' \
  || desktop_fail "replace: saved bytes differ: $(od -An -tx1 < "$doc")"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"
echo "test_search: passed"
