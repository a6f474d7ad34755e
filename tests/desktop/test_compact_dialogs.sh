#!/usr/bin/env bash
# The go-to-line (指定行) and marks (マークジャンプ) dialogs opened from the main
# window go away with it when the compact mode is entered: neither on the
# screen nor in the task list while the strip stands for the program; both
# come back, where they were, when the mode is left.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
source "$root/tests/desktop/compact-desktop.sh"
desktop_attach || exit 1

note() { echo "test_compact_dialogs: $*"; }

# The task list's entries: the windows the panel lists (_NET_CLIENT_LIST
# without those that ask to be left out).
listed() { # window id
  xprop -root _NET_CLIENT_LIST | grep -qiw "$(printf '0x%x' "$1")" && ! off_task_list "$1"
}

desktop_new_profile
doc=$HEDIT_PROFILE/doc.txt
printf 'one\r\ntwo\r\nthree\r\n' >"$doc"
desktop_start_editor "$doc"
main=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$main" >/dev/null 2>&1

xdotool key --clearmodifiers ctrl+j
jump=$(desktop_wait_window '^指定行$' 10) || desktop_fail "Ctrl+J opened no 指定行 dialog"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers alt+s
sleep 0.3
xdotool key --clearmodifiers m
marks=$(desktop_wait_window '^マークジャンプ$' 10) || desktop_fail "no マークジャンプ dialog"
sleep 0.3
jump_at=$(geom "$jump"); marks_at=$(geom "$marks")
note "指定行 at $jump_at, マークジャンプ at $marks_at"

xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+m
strip=$(wait_strip 10) || desktop_fail "no strip after Ctrl+M"
_desktop_until 5 _hidden "$main" || desktop_fail "the main window is still shown"
sleep 0.5
shot=$(desktop_screenshot compact-dialogs-entered)
_hidden "$jump" || desktop_fail "指定行 stays on the screen in the compact mode ($shot)"
_hidden "$marks" || desktop_fail "マークジャンプ stays on the screen in the compact mode ($shot)"
for id in $jump $marks; do
  listed "$id" && desktop_fail "window $id ($(desktop_window_name "$id")) stays in the task list in the compact mode"
done
note "entered: both dialogs gone; screenshot $shot"

focus_strip
xdotool key --clearmodifiers ctrl+m
_desktop_until 10 _visible "$main" || desktop_fail "the main window did not come back"
_desktop_until 5 _visible "$jump" || desktop_fail "指定行 did not come back after leaving"
_desktop_until 5 _visible "$marks" || desktop_fail "マークジャンプ did not come back after leaving"
sleep 0.3
[ "$(geom "$jump")" = "$jump_at" ] || desktop_fail "指定行 came back at $(geom "$jump"), not $jump_at"
[ "$(geom "$marks")" = "$marks_at" ] || desktop_fail "マークジャンプ came back at $(geom "$marks"), not $marks_at"
note "left: both back; screenshot $(desktop_screenshot compact-dialogs-left)"
desktop_wait_focus '^ひそりエディタ$' || desktop_fail "the main window has not the focus after leaving"

# A dialog closed before entering stays closed after leaving.
xdotool windowactivate --sync "$jump" >/dev/null 2>&1
xdotool key --clearmodifiers Escape
_desktop_until 5 _hidden "$jump" || desktop_fail "Escape did not close 指定行"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+m
strip=$(wait_strip 10) || desktop_fail "no strip after the second Ctrl+M"
_desktop_until 5 _hidden "$marks" || desktop_fail "マークジャンプ stays on the screen the second time"
focus_strip
xdotool key --clearmodifiers ctrl+m
_desktop_until 10 _visible "$main" || desktop_fail "the main window did not come back the second time"
_desktop_until 5 _visible "$marks" || desktop_fail "マークジャンプ did not come back the second time"
sleep 0.5
_hidden "$jump" || desktop_fail "指定行, closed before entering, came back"

desktop_close_window "$main"
desktop_wait_exit "$HEDIT_PID" 20 || desktop_fail "the editor did not end"
note "passed"
