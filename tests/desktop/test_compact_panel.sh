#!/usr/bin/env bash
# The compact mode on a desktop that changes under it, once with the panel at
# the bottom and once at the top. Leaving the strip gives the main window the
# strip's caret: its status, a search "from the caret", and a view that shows
# it on line 399,999 of a large document. The top placements sit below a top
# panel as the bottom ones sit above a bottom panel. Moving and resizing the
# panel while the strip shows takes the strip along, and its icon comes back
# into the rebuilt tray; with no tray at all at entering, the icon comes once
# a tray does. Windows opened from the strip stay off the task list.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
source "$root/tests/desktop/compact-desktop.sh"
desktop_attach || exit 1

note() { echo "test_compact_panel: $*"; }

# The document: one, two, three, 399,996 lines without an o, and "zzz o":
# 400,000 lines.
write_document() {
  python3 - "$1" <<'PY'
import sys
lines = ["one", "two", "three"] + ["line %d" % i for i in range(4, 400000)] + ["zzz o"]
open(sys.argv[1], "wb").write("\r\n".join(lines).encode())
PY
}

# Sets a key of the settings file (in the user's configuration directory:
# none was beside the program).
set_ini() { # section key value
  local ini=$HEDIT_PROFILE/config/hedit/HEdit.Ini
  [ -f "$ini" ] || desktop_fail "no settings file at $ini"
  if grep -q "^$2=" "$ini"; then
    sed -i "s/^$2=.*/$2=$3\r/" "$ini"
  else
    sed -i "s/^\[$1\].*/[$1]\r\n$2=$3\r/" "$ini"
  fi
  grep -q "^$2=$3" "$ini" || desktop_fail "cannot set $2 in $ini"
}

round() {
  local position=$1 other
  [ "$position" = top ] && other=bottom || other=top
  desktop_panel_at "$position" || desktop_fail "the panel did not move to the $position"
  read_workarea
  note "panel at the $position, work area $wa_x,$wa_y ${wa_w}x$wa_h"

  desktop_new_profile
  doc=$HEDIT_PROFILE/doc.txt
  write_document "$doc"
  desktop_start_editor "$doc"
  main=$(desktop_wait_window '^ひそりエディタ$' 30) || desktop_fail "no main window"
  xdotool windowactivate --sync "$main" >/dev/null 2>&1

  # ---- Leaving shows the caret: line 399,999 of 400,000 ------------------------
  xdotool key --clearmodifiers ctrl+m
  strip=$(wait_strip 20) || desktop_fail "no strip after Ctrl+M"
  read -r sx sy sw sh <<<"$(geom "$strip")"
  expect_place "entering ($position)" "$wa_x" $((wa_bottom - sh)) "$wa_w"
  focus_strip
  xdotool key --clearmodifiers ctrl+b Up
  xdotool key --clearmodifiers ctrl+m
  _desktop_until 20 _visible "$main" || desktop_fail "the main window did not come back"
  sleep 0.5
  shot=$(desktop_screenshot "panel-$position-left-at-the-end") || desktop_fail "no screenshot"
  note "left with the caret on line 399,999; screenshot $shot"
  # A click in the middle of the main window's text puts a mark on the line
  # shown there: it must be one of the document's last lines.
  read -r mx my mw mh <<<"$(geom "$main")"
  xdotool mousemove $((mx + mw / 2)) $((my + mh / 2)) click 1
  sleep 0.2
  xdotool type --clearmodifiers '#'

  # ---- Leaving keeps the caret model: a search from the caret ------------------
  xdotool key --clearmodifiers ctrl+m
  strip=$(wait_strip 20) || desktop_fail "no strip after the second Ctrl+M"
  focus_strip
  xdotool key --clearmodifiers ctrl+t Down Down End
  xdotool key --clearmodifiers ctrl+m
  _desktop_until 20 _visible "$main" || desktop_fail "the main window did not come back"
  desktop_wait_focus 'ひそりエディタ' || desktop_fail "the main window has not the focus after leaving"
  sleep 0.5
  shot=$(desktop_screenshot "panel-$position-left-after-three") || desktop_fail "no screenshot"
  note "left with the caret after three (the status reads 3行目 6文字目); screenshot $shot"
  xdotool key --clearmodifiers ctrl+f
  desktop_wait_focus '^検索$' || desktop_fail "the find dialog did not take the focus"
  xdotool type --delay 30 'o'
  xdotool key Return          # 検索 from the caret, downward
  sleep 0.3
  xdotool key Escape
  desktop_wait_focus 'ひそりエディタ' || desktop_fail "the main window did not get the focus back"
  xdotool type --clearmodifiers 'Q'
  desktop_wait_title "$main" "$doc - ひそりエディタ （更新）" 10 || desktop_fail "typing did not modify the document"
  xdotool key --clearmodifiers ctrl+s
  desktop_wait_title "$main" "$doc - ひそりエディタ" 20 || desktop_fail "the save did not finish"
  [ "$(head -n 1 "$doc")" = $'one\r' ] || desktop_fail "the search from the caret went to the first line: $(head -n 3 "$doc" | tr -d '\r')"
  [ "$(tail -n 1 "$doc")" = "zzz Q" ] || desktop_fail "the search from the caret did not find the o of the last line: $(tail -n 1 "$doc")"
  local marked
  marked=$(grep -n '#' "$doc" | cut -d: -f1)
  note "the mark went onto line $marked"
  [ -n "$marked" ] && [ "$marked" -ge 399950 ] || desktop_fail "after leaving the view was not at the caret: the click landed on line ${marked:-none}"

  # ---- The placements keep to the work area, also as the panel moves -----------
  xdotool key --clearmodifiers ctrl+m
  strip=$(wait_strip 20) || desktop_fail "no strip after the third Ctrl+M"
  read -r sx sy sw sh <<<"$(geom "$strip")"
  expect_place "entering again ($position)" "$wa_x" $((wa_bottom - sh)) "$wa_w"
  _desktop_until 10 _find_tray || desktop_fail "no icon in the tray"
  focus_strip
  xdotool key --clearmodifiers shift+F1
  expect_place "上 ($position)" "$wa_x" "$wa_y" "$wa_w"
  xdotool key --clearmodifiers shift+F3
  expect_place "左上 ($position)" "$wa_x" "$wa_y" "$wa_w"
  xdotool key --clearmodifiers shift+F5
  expect_place "右上 ($position)" "$wa_x" "$wa_y" "$wa_w"
  shot=$(desktop_screenshot "panel-$position-strip-top") || desktop_fail "no screenshot"
  note "右上 at $(geom "$strip"); screenshot $shot"

  desktop_panel_at "$other" || desktop_fail "the panel did not move to the $other"
  read_workarea
  expect_place "右上 after the panel moved to the $other" "$wa_x" "$wa_y" "$wa_w"
  _desktop_until 10 _find_tray || desktop_fail "the icon did not come back into the moved panel's tray"
  shot=$(desktop_screenshot "panel-$position-moved-$other") || desktop_fail "no screenshot"
  note "panel moved to the $other: strip at $(geom "$strip"), icon at $_tray; screenshot $shot"
  xdotool key --clearmodifiers shift+F2
  expect_place "下 (panel at the $other)" "$wa_x" $((wa_bottom - sh)) "$wa_w"
  desktop_panel_at "$position" 44 || desktop_fail "the panel did not grow"
  read_workarea
  expect_place "下 after the panel came back to the $position, 44 high" "$wa_x" $((wa_bottom - sh)) "$wa_w"
  shot=$(desktop_screenshot "panel-$position-44") || desktop_fail "no screenshot"
  note "panel at the $position, 44 high: strip at $(geom "$strip"); screenshot $shot"
  desktop_panel_at "$position" || desktop_fail "the panel did not shrink"
  read_workarea
  expect_place "下 after the panel shrank" "$wa_x" $((wa_bottom - sh)) "$wa_w"
  xdotool key --clearmodifiers shift+F1
  expect_place "上 at the end ($position)" "$wa_x" "$wa_y" "$wa_w"

  # The find dialog opened from the strip has no task-list entry of its own.
  xdotool key --clearmodifiers ctrl+k
  finder=$(desktop_wait_window '^検索$' 10) || desktop_fail "Ctrl+K in the strip opened no find dialog"
  off_task_list "$finder" || desktop_fail "the find dialog opened from the strip is on the task list"
  shot=$(desktop_screenshot "panel-$position-find-from-strip") || desktop_fail "no screenshot"
  note "the find dialog from the strip, no task-list entry; screenshot $shot"
  xdotool key Escape
  _desktop_until 5 _hidden "$finder" || desktop_fail "the find dialog did not close"
  # Nor has the settings dialog, opened from the icon's menu (環境設定(&O)).
  _find_tray || desktop_fail "no icon for its menu"
  read -r tray_id tx ty tw th <<<"$_tray"
  xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 3
  sleep 0.5
  xdotool key o
  settings=$(desktop_wait_window '^環境設定$' 10) || desktop_fail "環境設定 in the icon's menu opened no settings dialog"
  off_task_list "$settings" || desktop_fail "the settings dialog opened from the strip is on the task list"
  xdotool key Escape
  _desktop_until 5 _hidden "$settings" || desktop_fail "the settings dialog did not close"

  focus_strip
  xdotool key --clearmodifiers ctrl+m
  _desktop_until 20 _visible "$main" || desktop_fail "the main window did not come back"
  desktop_close_window "$main"
  desktop_wait_exit "$HEDIT_PID" 20 || desktop_fail "the editor did not end"

  # ---- A start in the mode at 上: the whole strip below a top panel ------------
  set_ini OPTION HMODE 1
  set_ini H-MODE MODEPOS 1
  printf 'started at the top\r\n' >"$HEDIT_PROFILE/start.txt"
  desktop_start_editor "$HEDIT_PROFILE/start.txt"
  strip=$(wait_strip 20) || desktop_fail "no strip at a compact start"
  read -r sx sy sw sh <<<"$(geom "$strip")"
  expect_place "a compact start at 上 ($position)" "$wa_x" "$wa_y" "$wa_w"
  _desktop_until 10 _find_tray || desktop_fail "no icon at a compact start"
  shot=$(desktop_screenshot "panel-$position-start-top") || desktop_fail "no screenshot"
  note "compact start at 上: strip at $(geom "$strip"); screenshot $shot"

  # The save prompt of quitting from the strip has no task-list entry either.
  focus_strip
  xdotool type --clearmodifiers 'x'
  xdotool key --clearmodifiers ctrl+q
  prompt=$(desktop_wait_window '^セーブしますか？$' 10) || desktop_fail "no save prompt on quitting from the strip"
  off_task_list "$prompt" || desktop_fail "the save prompt shown from the strip is on the task list"
  xdotool key --clearmodifiers alt+n
  desktop_wait_exit "$HEDIT_PID" 20 || desktop_fail "the editor did not end after いいえ"
}

round bottom
round top

# ---- No tray at entering: the icon comes once a tray does ---------------------
desktop_panel_at bottom "$DESKTOP_PANEL" without-tray || desktop_fail "the panel did not lose its tray"
read_workarea
desktop_new_profile
printf 'no tray yet\r\n' >"$HEDIT_PROFILE/doc.txt"
desktop_start_editor "$HEDIT_PROFILE/doc.txt"
main=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+m
strip=$(wait_strip 20) || desktop_fail "no strip without a tray"
# The refusal is told in a box, itself off the task list.
_box() {
  local id
  for id in $(xdotool search --onlyvisible --name '^ひそりエディタ$' 2>/dev/null); do
    [ "$id" = "$strip" ] && continue
    _boxid=$id; return 0
  done
  return 1
}
_desktop_until 10 _box || desktop_fail "no message that the icon cannot be registered"
off_task_list "$_boxid" || desktop_fail "the message shown for the strip is on the task list"
shot=$(desktop_screenshot "no-tray-message") || desktop_fail "no screenshot"
note "no tray: the message; screenshot $shot"
xdotool windowactivate --sync "$_boxid" key Return >/dev/null 2>&1
_desktop_until 5 _hidden "$_boxid" || desktop_fail "the message did not close"
_no_tray || desktop_fail "an icon without a tray"
desktop_panel_at bottom || desktop_fail "the panel's tray did not come back"
_desktop_until 10 _find_tray || desktop_fail "the icon did not come when the tray did"
read -r tray_id tx ty tw th <<<"$_tray"
shot=$(desktop_screenshot "no-tray-then-tray") || desktop_fail "no screenshot"
note "the tray came: icon at $tx,$ty; screenshot $shot"
# 最小化 works now, and the icon brings the strip back.
focus_strip
xdotool key --clearmodifiers ctrl+w
_desktop_until 5 _hidden "$strip" || desktop_fail "最小化 did not hide the strip once the icon was there"
xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 1
_desktop_until 5 _visible "$strip" || desktop_fail "a click on the late icon did not bring the strip back"
focus_strip
xdotool key --clearmodifiers ctrl+q
desktop_wait_exit "$HEDIT_PID" 20 || desktop_fail "Ctrl+Q in the strip did not end the program"
note "passed"
