#!/usr/bin/env bash
# Files as the file system has them, through the real program: a FIFO on the
# command line is refused with a message and nothing waits; a name that is
# not UTF-8 opens, saves and stays in the history; a copy of old bytes that
# a killed save left is named at the start; the settings file of a copy in
# a bin folder goes to the configuration directory.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1
source "$root/tests/desktop/locale.sh"

# The width of a window: the main window is far wider than a message box.
width() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
# The first visible window of the program as wide as the main window
# (wide) or narrower (narrow); its id in _found.
_found=
_window_of_width() {
  local id
  for id in $(xdotool search --onlyvisible --name '^ひそりエディタ$' 2>/dev/null); do
    if [ "$(width "$id")" "$1" 600 ]; then _found=$id; return 0; fi
  done
  return 1
}
_wide_window() { _window_of_width -ge && _wide=$_found; }
_narrow_window() { _window_of_width -lt && _narrow=$_found; }
# Waits for the message box at the start, looks at it, answers it, and
# waits for the main window behind it.
answer_box_then_main() {
  _desktop_until 20 _narrow_window || desktop_fail "no message box at the start ($1)"
  sleep 0.3 # the box settles its size before it takes keys
  desktop_screenshot "files-$1" >/dev/null
  local try
  for try in 1 2 3 4 5; do
    _narrow_window || break
    xdotool windowactivate --sync "$_narrow" key Return >/dev/null 2>&1
    _desktop_until 4 _wide_window && return 0
  done
  _desktop_until 10 _wide_window || desktop_fail "the main window did not come after the box ($1)"
}
close_and_wait() {
  desktop_close_window "$1"
  desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end ($2)"
}

# ---- A FIFO on the command line ---------------------------------------------
desktop_new_profile
mkfifo "$HEDIT_PROFILE/pipe"
desktop_start_editor "$HEDIT_PROFILE/pipe"
answer_box_then_main fifo
main=$_wide
[ "$(desktop_window_name "$main")" = "ひそりエディタ" ] || desktop_fail "the main window reads '$(desktop_window_name "$main")'"
close_and_wait "$main" fifo
[ -e "$HEDIT_PROFILE/bin/HEdit.Ini" ] && desktop_fail "the settings file was written beside the program"
grep -q '^\[OPTION\]' "$HEDIT_PROFILE/config/hedit/HEdit.Ini" || desktop_fail "no settings file in the configuration directory"

# ---- A name that is not UTF-8 --------------------------------------------------
doc=$(printf '%s/caf\xe9.txt' "$HEDIT_PROFILE")
printf 'old' > "$doc"
desktop_start_editor "$doc"
_desktop_until 20 _wide_window || desktop_fail "no main window for the name that is not UTF-8"
main=$_wide
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --window "$main" ctrl+t
xdotool type --window "$main" --delay 30 'new '
_desktop_until 10 eval '[[ "$(desktop_window_name "$main")" == *"（更新）" ]]' || desktop_fail "typing did not mark the document"
xdotool key --window "$main" ctrl+s
_desktop_until 10 eval '[ "$(cat "$doc")" = "new old" ]' || desktop_fail "the file holds '$(cat "$doc")'"
desktop_screenshot files-not-utf8 >/dev/null
close_and_wait "$main" not-utf8
grep -aq "$(printf 'caf\xe9.txt')" "$HEDIT_PROFILE/config/hedit/HEdit.Ini" || desktop_fail "the name is not in the history"

# ---- A copy of old bytes left by a killed save ----------------------------------
saves=$HEDIT_PROFILE/cache/hedit/saves
mkdir -p "$saves"
kept=$HEDIT_PROFILE/kept-copy
printf 'the old bytes' > "$kept"
printf 'hedit-save-1\0%s\0copy\0%s\0' "$HEDIT_PROFILE/lost.txt" "$kept" > "$saves/record-test"
desktop_start_editor
answer_box_then_main kept-copy
close_and_wait "$_wide" kept-copy
[ -f "$kept" ] || desktop_fail "the kept copy was removed"

echo "test_files: passed"
