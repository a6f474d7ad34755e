#!/usr/bin/env bash
# Japanese through a real input method (ibus with Anthy) at the length limit:
# with room for one character left, a commit of several is refused whole,
# with the message a paste over the limit gets, and nothing of it reaches
# the document.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

desktop_new_profile
desktop_ime_start "$HEDIT_PROFILE"
case $? in
  0) ;;
  2) echo "test_ime_limit: skipped: $DESKTOP_IME_ERROR"; exit 0 ;;
  *) desktop_fail "$DESKTOP_IME_ERROR" ;;
esac

# An empty document: its limit for typing is 512,000 characters. Another
# editor puts 511,999 characters on the clipboard, which are pasted.
doc="$HEDIT_PROFILE/doc.txt"
: >"$doc"
big="$HEDIT_PROFILE/big.txt"
python3 -c 'import sys; open(sys.argv[1], "wb").write(b"a" * 511999)' "$big"

desktop_start_editor "$big"
source_pid=$HEDIT_PID
source_window=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no window for the clipboard's text"
xdotool windowactivate --sync "$source_window" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+a ctrl+c
_copied() { [ "$(desktop_selection_owner CLIPBOARD)" != 0 ]; }
_desktop_until 10 _copied || desktop_fail "Ctrl+C put nothing on the clipboard"

desktop_start_editor "$doc"
_second() { for id in $(xdotool search --onlyvisible --name '^ひそりエディタ$' 2>/dev/null); do [ "$id" != "$source_window" ] && w=$id && return 0; done; return 1; }
_desktop_until 20 _second || desktop_fail "no window for the document"
xdotool windowactivate --sync "$w" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+v
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" 30 || desktop_fail "the paste of 511,999 characters did not arrive"

desktop_ime_wait_client || desktop_fail "the focused editor has no ibus input context"
desktop_ime_wait_anthy || desktop_fail "ibus did not switch to the Anthy engine"
xdotool key ctrl+j          # Anthy: hiragana
sleep 0.3
xdotool type --delay 80 'nihongo'
sleep 0.5
desktop_screenshot ime-limit-reading >/dev/null
xdotool key Return          # commits にほんご: four characters, room for one
box=$(desktop_wait_window '^貼り付け中断$' 10) || {
  shot=$(desktop_screenshot ime-limit-no-box)
  desktop_fail "a commit over the limit was taken without a word (screenshot $shot)"
}
sleep 0.3
desktop_screenshot ime-limit-refused >/dev/null
xdotool windowactivate --sync "$box" key --clearmodifiers Return >/dev/null 2>&1
_gone() { ! xwininfo -id "$box" 2>/dev/null | grep -q IsViewable; }
_desktop_until 5 _gone || desktop_fail "the message did not close"

xdotool windowactivate --sync "$w" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" 30 || desktop_fail "the save did not finish"
size=$(stat -c %s "$doc")
[ "$size" = 511999 ] || desktop_fail "the document holds $size bytes, not the 511,999 pasted: part of the commit went in ($(tail -c 8 "$doc" | od -An -tx1))"
[ -z "$(tr -d a <"$doc" | head -c 8)" ] || desktop_fail "the document holds more than the pasted text: $(tr -d a <"$doc" | od -An -tx1 | head -n 1)"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"
kill "$source_pid" 2>/dev/null
echo "test_ime_limit: passed"
