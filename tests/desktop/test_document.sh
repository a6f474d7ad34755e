#!/usr/bin/env bash
# A real Shift-JIS document: moving keys leave it clean, typing marks it
# modified in the caption, Ctrl+S writes exactly the expected bytes, and a
# clean window closes without asking.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

desktop_new_profile
doc="$HEDIT_PROFILE/表.txt"
# 表示 (the trail byte of 表 is a backslash), CR LF, half-width kana, no final break.
printf '\x95\x5c\x8e\xa6\r\n\xb1\xb2\xb3 end' > "$doc"
desktop_start_editor "$doc"
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no window titled ひそりエディタ"
xdotool windowactivate --sync "$w" >/dev/null 2>&1

# Moving around and F5 never mark the document modified.
xdotool key --window "$w" --delay 30 Right Down Next Left Up Prior F5
sleep 0.3
[ "$(desktop_window_name "$w")" = "ひそりエディタ" ] || desktop_fail "moving keys changed the caption to '$(desktop_window_name "$w")'"

# A typed letter marks it modified.
xdotool key --window "$w" ctrl+t
xdotool type --window "$w" --delay 30 'abc'
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" || desktop_fail "caption after typing is '$(desktop_window_name "$w")'"
desktop_screenshot document-modified >/dev/null

xdotool key --window "$w" ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "caption after saving is '$(desktop_window_name "$w")'"
expected=$(printf 'abc\x95\x5c\x8e\xa6\r\n\xb1\xb2\xb3 end' | od -An -tx1)
actual=$(od -An -tx1 < "$doc")
[ "$actual" = "$expected" ] || desktop_fail "saved bytes differ: $actual"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15
code=$?
[ $code -eq 0 ] || desktop_fail "the editor ended with code $code"
echo "test_document: passed"
