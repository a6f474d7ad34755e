#!/usr/bin/env bash
# Nothing typed is lost when the program dies: text typed into the main
# editor or the strip, into a named or a new document, survives kill -9 a
# second after the last key; the next start asks 「編集の復元」, はい brings
# the document back modified without touching the file, and 上書き保存
# writes what was typed. SIGTERM, or the display lost, right after a key
# keeps the journal too.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
source "$root/tests/desktop/compact-desktop.sh"
desktop_attach || exit 1

note() { echo "test_recovery: $*"; }
bytes() { od -An -tx1 < "$1" | tr -s ' \n' ' '; }
hex() { printf "$1" | od -An -tx1 | tr -s ' \n' ' '; }

# Starts the editor again in the same profile and answers はい to the question.
restart_and_restore() {
  local name=$1 box
  desktop_start_editor
  box=$(desktop_wait_window '^編集の復元$' 20) || desktop_fail "no recovery question ($name)"
  sleep 0.3 # the box settles its size before it takes keys
  desktop_screenshot "recovery-question-$name" >/dev/null
  xdotool windowactivate --sync "$box" key --clearmodifiers Return >/dev/null 2>&1
  _desktop_until 10 eval '! xdotool search --onlyvisible --name "^編集の復元$" >/dev/null 2>&1' \
    || desktop_fail "the question stayed ($name)"
}

# Saves with Ctrl+S in the focused window; a new document is named in the
# save dialog.
save_as_typed() {
  local name=$1 path=$2 dialog
  xdotool key --clearmodifiers ctrl+s
  if [ -n "$path" ]; then
    dialog=$(desktop_wait_window '^名前を付けて保存$' 20) || desktop_fail "no save dialog ($name)"
    xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
    sleep 0.3
    xdotool type --clearmodifiers --delay 20 "$path"
    xdotool key --clearmodifiers Return
  fi
}

# The next start restores a new document's edits in the main window; saved
# under NAME.txt, it holds TEXT.
restore_new_document_and_save() {
  local name=$1 text=$2 main file=$HEDIT_PROFILE/$1.txt
  restart_and_restore "$name"
  _desktop_until 20 eval '[ -n "$(xdotool search --onlyvisible --name "（更新）$" 2>/dev/null | head -n 1)" ]' \
    || desktop_fail "no modified main window after the restore ($name)"
  main=$(xdotool search --onlyvisible --name "（更新）$" | head -n 1)
  xdotool windowactivate --sync "$main" >/dev/null 2>&1
  save_as_typed "$name" "$file"
  _desktop_until 10 eval '[ "$(cat "$file" 2>/dev/null)" = "$text" ]' \
    || desktop_fail "the file holds '$(cat "$file" 2>/dev/null)', not '$text' ($name)"
  desktop_close_window "$main"
  desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end ($name)"
}

# One case: where the text is typed (main or strip), a named or a new document.
run_case() {
  local where=$1 kind=$2 name="$1-$2" doc='' saved_as='' main strip typed expect
  desktop_new_profile
  if [ "$kind" = named ]; then
    doc=$HEDIT_PROFILE/doc.txt
    printf 'disk line\r\n' >"$doc"
    desktop_start_editor "$doc"
  else
    saved_as=$HEDIT_PROFILE/new.txt
    desktop_start_editor
  fi
  main=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window ($name)"
  xdotool windowactivate --sync "$main" >/dev/null 2>&1
  if [ "$where" = strip ]; then
    xdotool key --clearmodifiers ctrl+m
    strip=$(wait_strip 10) || desktop_fail "no strip ($name)"
    focus_strip
    xdotool key --clearmodifiers ctrl+t # the document's start
    desktop_type "strip 字 "
    typed='strip \x8e\x9a '
  else
    xdotool key --clearmodifiers ctrl+t
    desktop_type $'main 字\n'
    typed='main \x8e\x9a\r\n'
  fi
  [ "$kind" = named ] && expect="${typed}disk line\r\n" || expect=$typed
  sleep 1.2
  desktop_screenshot "recovery-typed-$name" >/dev/null
  kill -KILL "$HEDIT_PID"
  wait "$HEDIT_PID" 2>/dev/null

  restart_and_restore "$name"
  if [ "$where" = strip ]; then
    strip=$(wait_strip 10) || desktop_fail "the strip did not come back ($name)"
    focus_strip
  else
    _desktop_until 20 eval '[ -n "$(xdotool search --onlyvisible --name "（更新）$" 2>/dev/null | head -n 1)" ]' \
      || desktop_fail "no modified main window after the restore ($name)"
    main=$(xdotool search --onlyvisible --name "（更新）$" | head -n 1)
    title=$(desktop_window_name "$main")
    if [ "$kind" = named ]; then
      [ "$title" = "$doc - ひそりエディタ （更新）" ] || desktop_fail "the restored window is named '$title' ($name)"
    else
      [ "$title" = "新規作成 - ひそりエディタ （更新）" ] || desktop_fail "the restored window is named '$title' ($name)"
    fi
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
  fi
  desktop_screenshot "recovery-restored-$name" >/dev/null
  if [ "$kind" = named ]; then
    [ "$(bytes "$doc")" = "$(hex 'disk line\r\n')" ] || desktop_fail "the file was written before a save ($name)"
  fi
  save_as_typed "$name" "$saved_as"
  local target=${doc:-$saved_as}
  _desktop_until 10 eval '[ -f "$target" ] && [ "$(bytes "$target")" = "$(hex "$expect")" ]' \
    || desktop_fail "the saved file holds '$( [ -f "$target" ] && bytes "$target")', not '$(hex "$expect")' ($name)"
  # Saved: the journal has ended, and nothing is offered again.
  _desktop_until 5 eval '[ -z "$(ls "$HEDIT_PROFILE/home/.local/state/hedit/" 2>/dev/null | grep journal)" ]' \
    || desktop_fail "a journal is left after the save ($name)"
  kill -TERM "$HEDIT_PID"
  desktop_wait_exit "$HEDIT_PID" 15
  note "$name: restored and saved"
}

run_case main named
run_case main new
run_case strip named
run_case strip new

# ---- SIGTERM right after the last key ----------------------------------------
desktop_new_profile
desktop_start_editor
main=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window (term)"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
desktop_type "at once"
_desktop_until 10 eval '[[ "$(desktop_window_name "$main")" == *"（更新）" ]]' || desktop_fail "typing did not mark the document (term)"
kill -TERM "$HEDIT_PID"
desktop_wait_exit "$HEDIT_PID" 15
code=$?
[ $code -eq 143 ] || desktop_fail "SIGTERM ended the editor with code $code"
restore_new_document_and_save term "at once"
note "SIGTERM: restored and saved"

# ---- The display lost right after the last key ---------------------------------
# On an X server of its own, which is then killed: the editor ends, and its
# journal holds every key.
desktop_new_profile
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$HEDIT_PROFILE/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 10 -u "$displayfd" own_display || desktop_fail "the second X server did not start"
exec {displayfd}>&-
main_display=$DISPLAY
DISPLAY=:$own_display desktop_start_editor
_own_window() { DISPLAY=:$own_display xdotool search --onlyvisible --name '^ひそりエディタ$' >/dev/null 2>&1; }
_desktop_until 20 _own_window || { kill "$xvfb"; desktop_fail "no main window on the second display"; }
own=$(DISPLAY=:$own_display xdotool search --onlyvisible --name '^ひそりエディタ$' | head -n 1)
DISPLAY=:$own_display xdotool windowfocus --sync "$own" type --delay 20 "display gone" >/dev/null 2>&1
kill -KILL "$xvfb"
wait "$xvfb" 2>/dev/null
desktop_wait_exit "$HEDIT_PID" 15
code=$?
[ $code -ne 124 ] || desktop_fail "the editor did not end when its display went"
DISPLAY=$main_display
restore_new_document_and_save display "display gone"
note "display lost: restored and saved"

echo "test_recovery: passed"
