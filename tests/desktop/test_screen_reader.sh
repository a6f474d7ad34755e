#!/usr/bin/env bash
# The document as a screen reader sees it over AT-SPI, in the main editor and
# in the strip: the text object holds the document, is editable, follows the
# caret both ways, and an insertion through it marks the document modified
# and is saved; the menus read their captions without the shortcut text.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
source "$root/tests/desktop/compact-desktop.sh"
desktop_attach || exit 1

note() { echo "test_screen_reader: $*"; }
reader() { timeout 30 python3 "$root/tests/desktop/screen_reader.py" "$HEDIT_PID" "$@"; }
# One field of what the reader reads of the main editor's or the strip's
# text, as JSON (text keeps its final break).
field() { python3 -c 'import json, sys; print(json.dumps(json.loads(sys.argv[1])[sys.argv[2]], ensure_ascii=False))' "$1" "$2"; }
_read() { seen=$(reader "$1" read 2>/dev/null) && [ -n "$seen" ]; }
# Waits until the reader finds FIELD of the text object to be VALUE.
_field_is() {
  _read "$1" &&
    python3 -c 'import json, sys; sys.exit(str(json.loads(sys.argv[1])[sys.argv[2]]) != sys.argv[3])' "$seen" "$2" "$3"
}
expect_field() {
  _desktop_until 10 _field_is "$1" "$2" "$3" ||
    desktop_fail "the $1 text's $2 is $(field "${seen:-"{}"}" "$2" 2>/dev/null), not '$3'"
}
has_state() { grep -q "\"$2\"" <<<"$(field "$seen" states)" || desktop_fail "the $1 text is not $2: $(field "$seen" states)"; }
lacks_state() { ! grep -q "\"$2\"" <<<"$(field "$seen" states)" || desktop_fail "the $1 text is $2: $(field "$seen" states)"; }
file_is() { [ "$(cat "$doc")" = "$1" ]; }

desktop_new_profile
desktop_a11y_start "$HEDIT_PROFILE" || desktop_fail "$DESKTOP_A11Y_ERROR"
doc=$HEDIT_PROFILE/doc.txt
printf '日本語のテキスト\nsecond line\n' >"$doc"
desktop_start_editor "$doc"
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$w" >/dev/null 2>&1

# ---- The main editor ------------------------------------------------------------
_desktop_until 20 _read main || desktop_fail "no editable text object in the main window"
note "main editor: $seen"
[ "$(field "$seen" role)" = '"text"' ] || desktop_fail "the main editor's role is $(field "$seen" role)"
expect_field main text $'日本語のテキスト\nsecond line\n'
expect_field main name "ひそりエディタ"
expect_field main caret 0
has_state main editable
has_state main "multi line"
has_state main focused

# An insertion through the reader is an edit like typing: the caption says so.
reader main insert 0 "追加" || desktop_fail "the reader could not insert"
expect_field main text $'追加日本語のテキスト\nsecond line\n'
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" ||
  desktop_fail "the caption after the reader's insertion is '$(desktop_window_name "$w")'"
expect_field main name "$doc - ひそりエディタ （更新）"

# The reader moves the caret, and a typed key lands there.
reader main caret 10 || desktop_fail "the reader could not move the caret"
expect_field main caret 10
xdotool type --window "$w" --delay 30 '!'
expect_field main text $'追加日本語のテキスト!\nsecond line\n'
expect_field main caret 11
# The caret moved by a key is the reader's caret too.
xdotool key --window "$w" ctrl+End
expect_field main caret 24
xdotool key --window "$w" Up
expect_field main line $'second line\n'
shot=$(desktop_screenshot screen-reader-main) || desktop_fail "no screenshot"
note "screenshot $shot"

# The menus: a caption without the shortcut, the shortcut as the item's key binding.
menus=$(reader main menus) || desktop_fail "the reader could not read the menus"
grep -qF '["上書き保存(S)", "Ctrl+S"]' <<<"$menus" || desktop_fail "the menus as a reader hears them: $menus"

xdotool key --window "$w" ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "the caption after saving is '$(desktop_window_name "$w")'"
_desktop_until 10 file_is $'追加日本語のテキスト!\nsecond line' ||
  desktop_fail "saved: $(od -c "$doc" | head -5)"

# ---- The strip ------------------------------------------------------------------
xdotool key --clearmodifiers ctrl+m
strip=$(wait_strip 10) || desktop_fail "no strip after Ctrl+M"
_desktop_until 20 _read strip || desktop_fail "no editable text object in the strip"
note "strip: $seen"
expect_field strip text $'追加日本語のテキスト!\nsecond line\n'
has_state strip editable
lacks_state strip "multi line"
expect_field strip name "$doc - ひそりエディタ"

reader strip insert 11 "末尾" || desktop_fail "the reader could not insert into the strip"
expect_field strip text $'追加日本語のテキスト!末尾\nsecond line\n'
expect_field strip name "$doc - ひそりエディタ （更新）"
shot=$(desktop_screenshot screen-reader-strip) || desktop_fail "no screenshot"
note "screenshot $shot"
focus_strip
xdotool key --clearmodifiers ctrl+s
_desktop_until 10 file_is $'追加日本語のテキスト!末尾\nsecond line' ||
  desktop_fail "saved from the strip: $(od -c "$doc" | head -5)"

xdotool key --clearmodifiers ctrl+m
_desktop_until 10 _visible "$w" || desktop_fail "the main window did not come back"
desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15
code=$?
[ $code -eq 0 ] || desktop_fail "the editor ended with code $code"
echo "test_screen_reader: passed"
