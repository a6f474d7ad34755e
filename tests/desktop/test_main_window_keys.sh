#!/usr/bin/env bash
# Real keys in the main window: Enter and a paste in an LF script add LF
# breaks; Shift+Insert pastes without switching the insert/overwrite
# indicator; with word wrap off the horizontal scroll bar appears as soon as a
# typed line is wider than the window.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

# Mean brightness (0..1) of a band of rows of a picture: "FROM_BOTTOM HEIGHT".
band_brightness() {
  local h
  h=$(identify -format '%h' "$1")
  convert "$1" -crop "x$3+0+$((h - $2))" +repage -colorspace Gray -format '%[fx:mean]' info:
}

desktop_new_profile
printf '[OPTION]\r\nWORDWRAP=0\r\n' >"$HEDIT_PROFILE/bin/HEdit.Ini"
doc="$HEDIT_PROFILE/script.sh"
printf '#!/bin/sh\necho one\n' >"$doc"
desktop_start_editor "$doc"
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$w" >/dev/null 2>&1

# The LF script: a typed line and Enter end in LF, as the file's own lines do.
xdotool key --delay 40 ctrl+b
xdotool type --delay 30 'echo two'
xdotool key --delay 40 Return
xdotool type --delay 30 'x'
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" || desktop_fail "typing did not modify the document"
xdotool key ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "the save did not finish"
expected=$(printf '#!/bin/sh\necho one\necho two\nx' | od -An -tx1)
actual=$(od -An -tx1 <"$doc")
[ "$actual" = "$expected" ] || desktop_fail "saved bytes are $actual"

# Shift+Insert pastes; typing still inserts, and the indicator still reads 挿入.
xdotool key --delay 40 ctrl+t shift+Right ctrl+Insert ctrl+b shift+Insert
xdotool type --delay 30 'V'
desktop_screenshot keys-shift-insert >/dev/null   # the indicator reads 挿入
xdotool key --delay 40 Insert                       # now overwriting: 上書き
xdotool key --delay 40 ctrl+t
xdotool type --delay 30 'W'
desktop_screenshot keys-insert-after-paste >/dev/null
xdotool key ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "the second save did not finish"
expected=$(printf 'W!/bin/sh\necho one\necho two\nx#V' | od -An -tx1)
actual=$(od -An -tx1 <"$doc")
[ "$actual" = "$expected" ] || desktop_fail "after Shift+Insert and Insert the saved bytes are $actual"
xdotool key --delay 40 Insert                       # back to inserting

# No bar while every line fits; one as soon as a typed line is wider.
desktop_snap "$w" narrow
xdotool key --delay 40 ctrl+b Return
xdotool type --delay 5 "$(printf 'w%.0s' $(seq 1 130))"
desktop_wait_redrawn "$w" narrow wide || desktop_fail "the window did not change while typing"
desktop_screenshot keys-horizontal-bar >/dev/null
# The band just above the status bar: the editor's white background without
# a bar, the bar's grey with one.
before=$(band_brightness "$(desktop_picture narrow)" 40 14)
after=$(band_brightness "$(desktop_picture wide)" 40 14)
awk -v b="$before" -v a="$after" 'BEGIN { exit !(b > 0.95 && a < b - 0.02) }' ||
  desktop_fail "no horizontal scroll bar appeared (band brightness $before -> $after)"

# A pasted break takes the script's kind as well.
xdotool key --delay 40 ctrl+t shift+Down ctrl+c ctrl+b ctrl+v
xdotool key ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "the last save did not finish"
expected=$(printf 'W!/bin/sh\necho one\necho two\nx#V\n%sW!/bin/sh\n' "$(printf 'w%.0s' $(seq 1 130))" | od -An -tx1)
actual=$(od -An -tx1 <"$doc")
[ "$actual" = "$expected" ] || desktop_fail "after pasting two lines the saved bytes are $actual"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"
echo "test_main_window_keys: passed"
