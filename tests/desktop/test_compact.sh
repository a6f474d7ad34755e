#!/usr/bin/env bash
# The compact mode on the real desktop: Ctrl+M turns the main window into the
# one-line strip against the bottom of the work area with an icon in the
# panel's tray; the placements of 再配置, dragging the strip's frame, Ctrl+M
# back; starting in the mode; a second instance that cannot use it.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
source "$root/tests/desktop/compact-desktop.sh"
desktop_attach || exit 1

note() { echo "test_compact: $*"; }

read -r wa_x wa_y wa_w wa_h <<<"$(desktop_workarea)"
[ -n "$wa_h" ] || desktop_fail "no work area"
wa_bottom=$((wa_y + wa_h))

desktop_new_profile
doc=$HEDIT_PROFILE/doc.txt
printf 'first line\r\nsecond line\r\n' >"$doc"
desktop_start_editor "$doc"
main=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$main" >/dev/null 2>&1

# ---- Ctrl+M: the main window goes, the strip and the icon come ------------------
xdotool key --clearmodifiers ctrl+m
strip=$(wait_strip 10) || desktop_fail "no strip after Ctrl+M"
_desktop_until 5 _hidden "$main" || desktop_fail "the main window is still shown in the compact mode"
read -r sx sy sw sh <<<"$(geom "$strip")"
note "strip $sx,$sy ${sw}x$sh; work area $wa_x,$wa_y ${wa_w}x$wa_h"
[ "$sh" -le 40 ] || desktop_fail "the strip is $sh pixels high, not one line"
expect_place "entering" "$wa_x" $((wa_bottom - sh)) "$wa_w"
off_task_list "$strip" || desktop_fail "the strip is not kept off the task list"
_desktop_until 10 _find_tray || desktop_fail "no icon in the tray"
read -r tray_id tx ty tw th <<<"$_tray"
note "icon $tx,$ty ${tw}x$th"
shot=$(desktop_screenshot compact-bottom) || desktop_fail "no screenshot"
note "screenshot $shot"

# The icon's right-button menu opens at the pointer (a new popup window of
# the program above the panel) and closes again.
before=$(xdotool search --onlyvisible --class '^hedit$' 2>/dev/null | sort)
xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 3
_menu_open() {
  local id
  for id in $(xdotool search --onlyvisible --class '^hedit$' 2>/dev/null); do
    grep -qx "$id" <<<"$before" && continue
    [ "$id" = "$strip" ] && continue
    _menu=$id; return 0
  done
  return 1
}
_desktop_until 5 _menu_open || desktop_fail "the icon's menu did not open"
read -r mx my mw mh <<<"$(geom "$_menu")"
note "icon menu $mx,$my ${mw}x$mh"
[ $((my + mh)) -le $((ty + th + 2)) ] || desktop_fail "the icon's menu is not above the panel"
shot=$(desktop_screenshot compact-traymenu) || desktop_fail "no screenshot"
note "screenshot $shot"
xdotool key Escape
_desktop_until 5 eval '! _visible "$_menu"' || desktop_fail "the icon's menu did not close"

# Resting the pointer on the text shows the caret hint as a tool tip.
before=$(xdotool search --onlyvisible --class '^hedit$' 2>/dev/null | sort)
xdotool mousemove $((sx + 40)) $((sy + sh / 2)); sleep 0.1; xdotool mousemove $((sx + 41)) $((sy + sh / 2))
_desktop_until 5 _menu_open || desktop_fail "no caret hint on the strip"
shot=$(desktop_screenshot compact-tooltip) || desktop_fail "no screenshot"
note "caret hint shown; screenshot $shot"

# ---- Typing in the strip; the placements of 再配置 -------------------------------
xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)) click 1
sleep 0.2
xdotool key --clearmodifiers ctrl+b
desktop_type "typed in the strip"

place_key() { xdotool key --clearmodifiers "$1"; }
w0=$wa_w
place_key shift+F3; expect_place "左上" "$wa_x" 0 "$w0"
place_key shift+F1; expect_place "上" "$wa_x" 0 "$wa_w"
place_key shift+F2; expect_place "下" "$wa_x" $((wa_bottom - sh)) "$wa_w"

# Dragging the left frame changes only the width.
read -r sx sy sw sh <<<"$(geom "$strip")"
xdotool mousemove $((sx + 1)) $((sy + sh / 2)) mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove $((sx + 1 + step * 50)) $((sy + sh / 2)); sleep 0.03; done
xdotool mouseup 1
_desktop_until 5 eval '[ "$(geom "$strip" | cut -d" " -f1)" -gt $((sx + 300)) ]' || desktop_fail "dragging the left frame: strip at $(geom "$strip")"
read -r nx ny nw nh <<<"$(geom "$strip")"
note "after the left-frame drag: $nx,$ny ${nw}x$nh"
[ "$nh" = "$sh" ] || desktop_fail "the left-frame drag changed the height ($sh -> $nh)"
[ "$ny" = "$sy" ] || desktop_fail "the left-frame drag moved the strip up or down ($sy -> $ny)"
[ $((nx + nw)) = $((sx + sw)) ] || desktop_fail "the left-frame drag moved the right edge"
cw=$nw

place_key shift+F4; expect_place "左下" "$wa_x" $((wa_bottom - sh)) "$cw"
place_key shift+F5; expect_place "右上" $((wa_x + wa_w - cw)) 0 "$cw"
shot=$(desktop_screenshot compact-righttop) || desktop_fail "no screenshot"
note "screenshot $shot"
place_key shift+F6; expect_place "右下" $((wa_x + wa_w - cw)) $((wa_bottom - sh)) "$cw"
place_key shift+F3; expect_place "左上" "$wa_x" 0 "$cw"

# Dragging the top frame moves the strip.
read -r sx sy sw sh <<<"$(geom "$strip")"
xdotool mousemove $((sx + sw / 2)) $((sy + 1)) mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove $((sx + sw / 2 + step * 10)) $((sy + 1 + step * 30)); sleep 0.03; done
xdotool mouseup 1
_desktop_until 5 eval '[ "$(geom "$strip" | cut -d" " -f2)" -gt $((sy + 200)) ]' || desktop_fail "dragging the top frame: strip at $(geom "$strip")"
read -r nx ny nw nh <<<"$(geom "$strip")"
note "after the top-frame drag: $nx,$ny ${nw}x$nh"
[ "$nw" = "$sw" ] && [ "$nh" = "$sh" ] || desktop_fail "the top-frame drag changed the size (${sw}x$sh -> ${nw}x$nh)"
[ "$nx" -gt "$sx" ] || desktop_fail "the top-frame drag did not move the strip sideways"

# 最小化 (Ctrl+W) hides the strip and keeps the icon; a left click on the icon
# brings the strip back where it was.
xdotool mousemove $((nx + nw / 2)) $((ny + nh / 2)) click 1
sleep 0.2
xdotool key --clearmodifiers ctrl+w
_desktop_until 5 _hidden "$strip" || desktop_fail "最小化 did not hide the strip"
_find_tray || desktop_fail "the icon went with the hidden strip"
read -r tray_id tx ty tw th <<<"$_tray"
xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 1
_desktop_until 5 _visible "$strip" || desktop_fail "a click on the icon did not bring the strip back"
[ "$(geom "$strip")" = "$nx $ny $nw $nh" ] || desktop_fail "the strip came back at $(geom "$strip"), not $nx $ny $nw $nh"

# ---- Ctrl+M in the strip: the main window comes back with the text ----------------
xdotool mousemove $((nx + nw / 2)) $((ny + nh / 2)) click 1
sleep 0.2
xdotool key --clearmodifiers ctrl+m
_desktop_until 10 _visible "$main" || desktop_fail "the main window did not come back"
_desktop_until 5 _no_strip || desktop_fail "the strip still shows after leaving"
_desktop_until 5 _no_tray || desktop_fail "the icon stays in the tray after leaving"
desktop_wait_title "$main" "$doc - ひそりエディタ （更新）" 5 || desktop_fail "the main window's title does not show the change"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+s
_desktop_until 10 grep -q "typed in the strip" "$doc" || desktop_fail "the text typed in the strip was not saved: $(cat "$doc")"
grep -q "first line" "$doc" || desktop_fail "the document lost its first line"
desktop_close_window "$main"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"

# ---- Started in the mode with a file; a second instance meanwhile -----------------
ini=$HEDIT_PROFILE/config/hedit/HEdit.Ini
grep -q '^\[OPTION\]' "$ini" || desktop_fail "no settings file at $ini"
sed -i 's/^HMODE=.*/HMODE=1/' "$ini"
grep -q '^HMODE=1' "$ini" || sed -i 's/^\[OPTION\]/[OPTION]\r\nHMODE=1/' "$ini"
printf 'started compact\r\n' >"$HEDIT_PROFILE/start.txt"
desktop_start_editor "$HEDIT_PROFILE/start.txt"
first=$HEDIT_PID
strip=$(wait_strip 20) || desktop_fail "no strip at a compact start"
_desktop_until 10 _find_tray || desktop_fail "no icon at a compact start"
for id in $(xdotool search --name '^ひそりエディタ$' 2>/dev/null); do
  [ "$id" = "$strip" ] && continue
  _visible "$id" && desktop_fail "a main window shows at a compact start"
done
crop=$(mktemp --suffix=.png)
import -window "$strip" "$crop" || desktop_fail "cannot read the strip"
dark=$(convert "$crop" -colorspace Gray -threshold 50% -format '%[fx:int(w*h*(1-mean))]' info:)
rm -f "$crop"
[ "${dark:-0}" -gt 30 ] || desktop_fail "the strip shows no text ($dark dark pixels)"

desktop_start_editor
second=$HEDIT_PID
_second_main() {
  local id
  for id in $(xdotool search --onlyvisible --name '^ひそりエディタ$' 2>/dev/null); do
    [ "$id" = "$strip" ] && continue
    _main2=$id; return 0
  done
  return 1
}
_desktop_until 20 _second_main || desktop_fail "the second instance shows no main window"
xdotool windowactivate --sync "$_main2" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+m
sleep 0.5
_visible "$_main2" || desktop_fail "Ctrl+M hid the second instance's main window"
[ "$(xdotool search --onlyvisible --name '^ひそりエディタ$' | wc -l)" -eq 2 ] || desktop_fail "the second instance entered the mode"
shot=$(desktop_screenshot compact-start) || desktop_fail "no screenshot"
note "screenshot $shot"
desktop_close_window "$_main2"
desktop_wait_exit "$second" 15 || desktop_fail "the second instance did not end"

# Quitting from the strip (Ctrl+Q) ends the first instance.
xdotool mousemove $(geom "$strip" | awk '{print $1 + $3 / 2, $2 + $4 / 2}') click 1
sleep 0.2
xdotool key --clearmodifiers ctrl+q
desktop_wait_exit "$first" 15 || desktop_fail "Ctrl+Q in the strip did not end the program"
note "passed"
