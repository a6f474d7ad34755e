#!/usr/bin/env bash
# Japanese through a real input method: ibus with the Anthy engine on a
# private session bus. Typing "kanji" shows the reading inline at the caret
# without touching the document, Space converts it in place, Return commits
# it, and Ctrl+S writes the committed text as Shift-JIS.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

for need in dbus-monitor compare convert iconv; do
  command -v "$need" >/dev/null || desktop_fail "$need is missing (scripts/setup.sh installs it)"
done

desktop_new_profile
desktop_ime_start "$HEDIT_PROFILE"
case $? in
  0) ;;
  2) echo "test_ime: skipped: $DESKTOP_IME_ERROR"; exit 0 ;;
  *) desktop_fail "$DESKTOP_IME_ERROR" ;;
esac
ime_dir=$DESKTOP_IME_DIR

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

# The box around the pixels that differ between two pictures: "W H X Y".
changed_box() {
  convert "$(desktop_picture "$1")" "$(desktop_picture "$2")" -compose difference -composite \
    -threshold 10% -format '%@' info: | sed 's/[x+]/ /g'
}
clean_title="ひそりエディタ"
still_clean() {
  local t; t=$(desktop_window_name "$w")
  [ "$t" = "$clean_title" ] || desktop_fail "$1: the document changed while composing (title '$t')"
}

# What ibus tells the editor, read off the input method's own bus: its
# readings ("preedit TEXT") and its commits ("commit TEXT"), in order; and
# where the editor tells ibus its caret is.
dbus-monitor --address "$(ibus address)" "type='signal',interface='org.freedesktop.IBus.InputContext'" \
  "type='method_call',interface='org.freedesktop.IBus.InputContext',member='SetCursorLocation'" \
  "type='method_call',path='/org/freedesktop/IBus'" >"$ime_dir/bus-watch.log" 2>&1 &
desktop_ime_track $!
watching() { ibus engine >/dev/null 2>&1; grep -q 'GlobalEngine' "$ime_dir/bus-watch.log"; }
_desktop_until 20 watching || desktop_fail "cannot watch the ibus bus: $(head -n 3 "$ime_dir/bus-watch.log")"
ibus_said() {
  awk '/member=UpdatePreeditText/ { what = "preedit"; next }
       /member=CommitText/ { what = "commit"; next }
       what != "" && /^ *string "/ && !/"IBus(Text|AttrList|Attribute)"$/ {
         sub(/^ *string "/, ""); sub(/"$/, ""); print what " " $0; what = "" }' "$ime_dir/bus-watch.log"
}
# The caret rectangle the editor last gave ibus (for its candidate window),
# in screen coordinates: "X Y W H".
caret_told() {
  awk '/member=/ { told = 0 } /member=SetCursorLocation/ { told = 1; n = 0; next }
       told && /^ *int32 / { v[n++] = $2; if (n == 4) { last = v[0] " " v[1] " " v[2] " " v[3]; told = 0 } }
       END { print last }' "$ime_dir/bus-watch.log"
}
said_before=0
mark_ibus() { said_before=$(ibus_said | wc -l); }
said_since_mark() { ibus_said | tail -n +$((said_before + 1)) | grep -qxF -- "$1"; }
# Waits until ibus has told the editor $1 (e.g. "preedit かんじ") since mark_ibus.
await_ibus() {
  _desktop_until 20 said_since_mark "$1" && return 0
  still_clean "ibus did not send the editor '$1', and the key went into the document"
  desktop_fail "ibus did not send the editor '$1'; it sent: '$(ibus_said | tail -n +$((said_before + 1)) | tr '\n' '|')'"
}

desktop_snap "$w" start
# Ctrl+J turns Anthy from its first mode, direct Latin input, to hiragana.
xdotool key ctrl+j
# Key by key: each one gets its reading from Anthy (k, か, かn, かんj, かんじ),
# which the editor then draws, before the next is sent.
prev=start
for step in k:k a:か n:かn j:かんj i:かんじ; do
  k=${step%%:*}
  mark_ibus
  xdotool key "$k"
  await_ibus "preedit ${step#*:}"
  desktop_wait_redrawn "$w" $prev "key-$k" || desktop_fail "the editor did not draw the reading '${step#*:}'"
  still_clean "the reading '${step#*:}'"
  prev=key-$k
done
cp "$(desktop_picture key-i)" "$(desktop_picture reading)"
read -r bw bh bx by <<<"$(changed_box start reading)"
[ "${bh:-999}" -le 40 ] ||
  desktop_fail "the reading is not drawn inline in the line: the changed area is ${bw}x${bh}+${bx}+${by}"
desktop_screenshot ime-reading >/dev/null

mark_ibus
xdotool key space
await_ibus "preedit 感じ"   # Anthy's first candidate for かんじ
desktop_wait_redrawn "$w" reading converted || desktop_fail "the editor did not draw the converted clause 感じ"
still_clean "the conversion"
read -r cw ch cx cy <<<"$(changed_box start converted)"
[ "${ch:-999}" -le 40 ] && [ "${cx:-999}" -le $((bx + 4)) ] && [ "${cy:-999}" -le $((by + 4)) ] ||
  desktop_fail "the converted clause is not drawn inline at the caret: ${cw}x${ch}+${cx}+${cy}, the reading was at ${bw}x${bh}+${bx}+${by}"
# The editor puts the caret the input method places its candidates by at
# the converted clause, where Anthy's cursor is: the clause's left edge.
read -r lx ly lw lh <<<"$(caret_told)"
eval "$(xdotool getwindowgeometry --shell "$w")"
[ -n "${lh:-}" ] && [ $((lx - X - cx)) -ge -3 ] && [ $((lx - X - cx)) -le 3 ] &&
  [ "$ly" -lt $((Y + cy + ch)) ] && [ $((ly + lh)) -gt $((Y + cy)) ] ||
  desktop_fail "the caret the editor gives the input method (${lx:-?},${ly:-?} ${lw:-?}x${lh:-?}) is not at the converted clause ($((X + cx)),$((Y + cy)) ${cw}x${ch})"
desktop_screenshot ime-converted >/dev/null

mark_ibus
xdotool key Return
await_ibus "commit 感じ"
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" 20 || desktop_fail "Return did not commit the conversion"
desktop_wait_redrawn "$w" converted committed || desktop_fail "the committed text is not drawn"
desktop_screenshot ime-committed >/dev/null

xdotool key ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" 20 || desktop_fail "the save did not finish"
# 感じ, Anthy's first candidate for かんじ, in front of the document's text.
expected=$(printf '\x8a\xb4\x82\xb6\x95\x5c\x8e\xa6\r\n' | od -An -tx1)
actual=$(od -An -tx1 < "$doc")
[ "$actual" = "$expected" ] ||
  desktop_fail "saved bytes differ: $actual ($(iconv -f CP932 -t UTF-8 < "$doc" 2>/dev/null | head -n 1))"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15
code=$?
[ $code -eq 0 ] || desktop_fail "the editor ended with code $code"
echo "test_ime: passed"
