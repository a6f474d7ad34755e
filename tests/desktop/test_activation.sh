#!/usr/bin/env bash
# The check for a file changed by another program, made when the user comes
# back to the editor from another window: いいえ is an answer (the question
# comes again only at the next return from outside, never because the box
# itself closed), and はい then キャンセル at the save question is one too.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

question='^ロードをしますか？$'

# Another program's window to switch to: a small xmessage box.
other_window() {
  xmessage -geometry +700+100 -title 'other program' 'other program' >/dev/null 2>&1 &
  other_pid=$!
  _desktop_pids+=("$other_pid")
  other=$(desktop_wait_window '^other program$' 10) || desktop_fail "no second window"
}

# Goes to the other window and back to the editor's main window.
switch_away_and_back() {
  xdotool windowactivate --sync "$other" >/dev/null 2>&1
  desktop_wait_focus '^other program$' || desktop_fail "the other window did not take the focus"
  [ -n "${1:-}" ] && "$1"
  # A user's stay elsewhere: longer than the moment in which the toolkit
  # waits for the focus to come back before the program counts as left.
  sleep 1
  xdotool windowactivate --sync "$w" >/dev/null 2>&1
}

# No question box shows up within two seconds.
no_question() {
  local deadline=$((SECONDS + 2))
  while [ $SECONDS -lt $deadline ]; do
    if xdotool search --onlyvisible --name "$question" >/dev/null 2>&1; then
      desktop_screenshot "activation-$1" >/dev/null
      desktop_fail "$1: the question came again without a return from another window"
    fi
    sleep 0.1
  done
}

answer() { # answers the box named by REGEX $1 with the key $2
  local box
  box=$(desktop_wait_window "$1" 10) || { desktop_screenshot activation-no-box >/dev/null; desktop_fail "no box /$1/ ($3)"; }
  xdotool windowactivate --sync "$box" >/dev/null 2>&1
  sleep 0.2
  [ -n "${4:-}" ] && desktop_screenshot "$4" >/dev/null
  xdotool key --clearmodifiers "$2"
  _desktop_until 5 eval "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" ||
    desktop_fail "the box /$1/ did not close ($3)"
}

desktop_new_profile
doc="$HEDIT_PROFILE/doc.txt"
printf 'first\r\n' > "$doc"
desktop_start_editor "$doc"
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$w" >/dev/null 2>&1
other_window

# Another program changes the size while the editor is in the background.
grow() { printf 'first, longer\r\n' > "$doc"; }
switch_away_and_back grow
answer "$question" n "first return" activation-question
no_question "after いいえ"
# The next return from outside asks again; はい loads the other program's text.
switch_away_and_back
answer "$question" y "second return"
desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "no clean caption after the reload"
no_question "after はい"

# With unsaved edits: はい, then キャンセル at the save question, keeps the
# edits and asks nothing more until the next return.
xdotool key --clearmodifiers ctrl+t
xdotool type --delay 30 'X'
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" || desktop_fail "typing did not modify the document"
same_size() { # the same number of bytes, a later time
  printf 'FIRST, LONGER\r\n' > "$doc"
  touch -d '+5 seconds' "$doc"
}
switch_away_and_back same_size
answer "$question" y "return after a change of the same size"
answer '^セーブしますか？$' Escape "the save question"
no_question "after はい and キャンセル"
[ "$(desktop_window_name "$w")" = "$doc - ひそりエディタ （更新）" ] || desktop_fail "the edits are gone: '$(desktop_window_name "$w")'"
[ "$(cat "$doc")" = "$(printf 'FIRST, LONGER\r\n')" ] || desktop_fail "the other program's file was overwritten"

# The program's own dialogs are no activation either: the about box opens and
# closes without the question.
xdotool key --clearmodifiers alt+h
sleep 0.3
xdotool key --clearmodifiers a
answer '^バージョン情報$' Escape "the about box"
no_question "after the about box"

# And a return from outside still asks: いいえ keeps the edits.
switch_away_and_back
answer "$question" n "third return"
no_question "after the last いいえ"

kill "$other_pid" 2>/dev/null
xdotool windowactivate --sync "$w" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+q
answer '^セーブしますか？$' n "the save question at the end"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"
echo "test_activation: passed"
