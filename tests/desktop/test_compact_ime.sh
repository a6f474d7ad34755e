#!/usr/bin/env bash
# Japanese committed through a real input method in the compact strip (ibus
# with Anthy on a private session bus) marks the document modified: leaving
# the mode shows the changed title, and Ctrl+S writes the committed text.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

for need in compare convert iconv; do
  command -v "$need" >/dev/null || desktop_fail "$need is missing (scripts/setup.sh installs it)"
done

desktop_new_profile
desktop_ime_start "$HEDIT_PROFILE"
case $? in
  0) ;;
  2) echo "test_compact_ime: skipped: $DESKTOP_IME_ERROR"; exit 0 ;;
  *) desktop_fail "$DESKTOP_IME_ERROR" ;;
esac

# A Shift-JIS document, so that the saved bytes show what was committed.
doc="$HEDIT_PROFILE/ime.txt"
printf '\x95\x5c\x8e\xa6\r\n' > "$doc"   # 表示
desktop_start_editor "$doc"
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no window titled ひそりエディタ"
xdotool windowactivate --sync "$w" >/dev/null 2>&1
desktop_ime_wait_client ||
  desktop_fail "the focused editor has no ibus input context (is Qt's ibus plugin loaded? QT_IM_MODULE=$QT_IM_MODULE)"
desktop_ime_wait_anthy ||
  desktop_fail "ibus did not switch to the Anthy engine (now '$(ibus engine 2>&1)'): $(tail -n 3 "$DESKTOP_IME_DIR/engine.log")"

# Into the compact mode; a click gives the strip the keyboard focus.
xdotool key --clearmodifiers ctrl+m
_strip_of() {
  local id X Y WIDTH HEIGHT
  for id in $(xdotool search --onlyvisible --name '^ひそりエディタ$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    [ "${HEIGHT:-999}" -lt 60 ] && { strip=$id; sx=$X; sy=$Y; sw=$WIDTH; sh=$HEIGHT; return 0; }
  done
  return 1
}
_desktop_until 10 _strip_of || desktop_fail "no strip after Ctrl+M"
xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)) click 1
desktop_ime_wait_client || desktop_fail "the strip has no ibus input context"
desktop_ime_wait_anthy || desktop_fail "ibus did not switch to the Anthy engine in the strip"


xdotool key --clearmodifiers ctrl+t
desktop_snap "$strip" start
xdotool key ctrl+j
prev=start
for k in k a n j i; do
  xdotool key $k
  desktop_wait_redrawn "$strip" $prev "key-$k" || desktop_fail "typing '$k' changed nothing in the strip"
  prev=key-$k
done
xdotool key space
desktop_wait_redrawn "$strip" $prev converted || desktop_fail "Space did not convert the reading"
xdotool key Return
desktop_wait_redrawn "$strip" converted committed || desktop_fail "Return did not commit the conversion"
desktop_screenshot compact-ime-committed >/dev/null

# Back in the main window the title tells of the change made in the strip.
xdotool key --clearmodifiers ctrl+m
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" 10 ||
  desktop_fail "text committed by the input method in the strip did not mark the document modified"
xdotool windowactivate --sync "$w" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" 20 || desktop_fail "the save did not finish"
expected=$(printf '\x8a\xb4\x82\xb6\x95\x5c\x8e\xa6\r\n' | od -An -tx1)
actual=$(od -An -tx1 < "$doc")
[ "$actual" = "$expected" ] ||
  desktop_fail "saved bytes differ: $actual ($(iconv -f CP932 -t UTF-8 < "$doc" 2>/dev/null | head -n 1))"
echo "test_compact_ime: passed"
