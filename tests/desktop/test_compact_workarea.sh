#!/usr/bin/env bash
# The strip always lies inside the work area: entering the mode with a free
# (任意) place stored under a top panel or half below the work area brings it
# out, and a corner placement after a full-width one is never wider than the
# work area, also when the screen shrinks under it (xrandr on the X server).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
source "$root/tests/desktop/compact-desktop.sh"
desktop_attach || exit 1

note() { echo "test_compact_workarea: $*"; }

# A settings file in the user's configuration directory with a free place.
write_ini() { # top left width
  mkdir -p "$HEDIT_PROFILE/config/hedit"
  printf '[H-MODE]\r\nMODEPOS=6\r\nHTOP=%s\r\nHLEFT=%s\r\nHWIDTH=%s\r\n' "$1" "$2" "$3" \
    >"$HEDIT_PROFILE/config/hedit/HEdit.Ini"
}

enter_with_free_place() { # position top left width
  desktop_panel_at "$1" || desktop_fail "the panel did not move to the $1"
  read_workarea
  desktop_new_profile
  write_ini "$2" "$3" "$4"
  printf 'free place\r\n' >"$HEDIT_PROFILE/doc.txt"
  desktop_start_editor "$HEDIT_PROFILE/doc.txt"
  main=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
  xdotool windowactivate --sync "$main" >/dev/null 2>&1
  xdotool key --clearmodifiers ctrl+m
  strip=$(wait_strip 20) || desktop_fail "no strip after Ctrl+M"
  read -r sx sy sw sh <<<"$(geom "$strip")"
}

leave_and_quit() {
  focus_strip
  xdotool key --clearmodifiers ctrl+q
  desktop_wait_exit "$HEDIT_PID" 20 || desktop_fail "Ctrl+Q in the strip did not end the program"
}

# ---- 任意 under a top panel: the strip comes just below it --------------------
enter_with_free_place top 5 100 400
expect_place "任意 at y = 5 under a top panel" 100 "$wa_y" 400
note "任意 at y = 5, panel at the top: strip at $(geom "$strip"); screenshot $(desktop_screenshot workarea-free-top-panel)"
leave_and_quit

# ---- 任意 at y = 765 over a bottom panel: the whole strip above it -------------
enter_with_free_place bottom 765 100 400
expect_place "任意 at y = 765 over a bottom panel" 100 $((wa_bottom - sh)) 400
note "任意 at y = 765, panel at the bottom: strip at $(geom "$strip"); screenshot $(desktop_screenshot workarea-free-bottom-panel)"

# ---- 下 then 右上, then a smaller screen: no wider than the work area ---------
focus_strip
xdotool key --clearmodifiers shift+F2
expect_place "下" "$wa_x" $((wa_bottom - sh)) "$wa_w"
xdotool key --clearmodifiers shift+F5
expect_place "右上 after 下" "$wa_x" "$wa_y" "$wa_w"

command -v xrandr >/dev/null || desktop_fail "xrandr is missing (scripts/setup.sh installs x11-xserver-utils)"
output=$(xrandr | awk '/ connected/{print $1; exit}')
[ -n "$output" ] || desktop_fail "xrandr names no output"
restore_screen() {
  xrandr --output "$output" --mode "${DESKTOP_WIDTH}x${DESKTOP_HEIGHT}" >/dev/null 2>&1
}
trap 'restore_screen; desktop_stop' EXIT
if ! xrandr | grep -q '^ *1024x700 '; then
  xrandr --newmode 1024x700 40 1024 1064 1168 1312 700 701 704 730 >/dev/null 2>&1
  xrandr --addmode "$output" 1024x700 || desktop_fail "the X server takes no 1024x700 mode"
fi
xrandr --output "$output" --mode 1024x700 || desktop_fail "the screen did not shrink"
_small() { read_workarea; [ "$wa_w" = 1024 ] && [ "$wa_bottom" -le 700 ]; }
_desktop_until 20 _small || desktop_fail "the work area did not follow the screen: $(desktop_workarea)"
expect_place "右上 on a 1024x700 screen" "$wa_x" "$wa_y" "$wa_w"
# The caret at the end of a long line stays on the screen.
focus_strip
xdotool key --clearmodifiers ctrl+b End
xdotool type --delay 10 -- "$(printf 'long line %.0s' $(seq 1 14))end"
sleep 0.5
note "右上 on a 1024x700 screen: strip at $(geom "$strip"); screenshot $(desktop_screenshot workarea-small-screen)"

restore_screen
_large() { read_workarea; [ "$wa_w" = "$DESKTOP_WIDTH" ]; }
_desktop_until 20 _large || desktop_fail "the work area did not come back: $(desktop_workarea)"
# The width the strip had stays (the user may widen it again).
expect_place "右上 back on the large screen" $((wa_x + wa_w - 1024)) "$wa_y" 1024
focus_strip
xdotool key --clearmodifiers ctrl+m
_desktop_until 20 _visible "$main" || desktop_fail "the main window did not come back"
desktop_close_window "$main"
prompt=$(desktop_wait_window '^セーブしますか？$' 10) && xdotool windowactivate --sync "$prompt" key --clearmodifiers alt+n
desktop_wait_exit "$HEDIT_PID" 20 || desktop_fail "the editor did not end"
note "passed"
