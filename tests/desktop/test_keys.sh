#!/usr/bin/env bash
# Real keys in the main editor: a Shift selection shrunk by one, typed over;
# Insert switches to overwriting; the saved bytes show both.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

desktop_new_profile
doc="$HEDIT_PROFILE/keys.txt"
printf '0123456789' > "$doc"
desktop_start_editor "$doc"
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$w" >/dev/null 2>&1

xdotool key --delay 40 ctrl+t Right shift+Right shift+Right shift+Right shift+Left
desktop_screenshot keys-selection >/dev/null   # the status shows the selection's end: 3文字目
xdotool type --delay 40 'Y'                      # replaces "12"
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" || desktop_fail "typing did not modify the document"
xdotool key --delay 40 Insert
desktop_screenshot keys-overwrite >/dev/null   # the indicator reads 上書き
xdotool type --delay 40 'Z'                      # overwrites "3"
xdotool key ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "the save did not finish"
[ "$(cat "$doc")" = "0YZ456789" ] || desktop_fail "saved text is '$(cat "$doc")'"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"
echo "test_keys: passed"
