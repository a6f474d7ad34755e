#!/usr/bin/env bash
# The text control alone with a real input method: ibus with the Anthy
# engine. Typing "kanji", Space and Return shows the composition inline and
# commits 感じ; the control reports the input-method key (229) on key-down.
# Needs the probe program built beside the editor (bin/textedit_ime_probe).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

probe=${HEDIT_IME_PROBE:-$(dirname "${HEDIT_BIN:-$root/build/bin/hedit}")/textedit_ime_probe}
if [ ! -x "$probe" ]; then
  echo "test_textedit_ime: no input-method probe at $probe (build the tests)" >&2
  exit 1
fi
dir=$(mktemp -d "$HEDIT_DESKTOP_DIR/textedit-ime.XXXXXX") || exit 1
mkdir -p "$dir/out"
fail() {
  echo "test_textedit_ime: $*" >&2
  for f in "$dir"/*.log "$dir"/ime/*.log "$dir"/out/*; do [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
  exit 1
}

desktop_ime_start "$dir"
case $? in
  0) ;;
  2) echo "test_textedit_ime: skipped: $DESKTOP_IME_ERROR"; exit 0 ;;
  *) fail "$DESKTOP_IME_ERROR" ;;
esac

QT_QPA_PLATFORM=xcb "$probe" "$dir/out" >"$dir/probe.log" 2>&1 &
desktop_ime_track $!
w=$(desktop_wait_window '^textedit-ime-probe$' 20) || fail "the probe window did not appear"
xdotool windowactivate --sync "$w" >/dev/null 2>&1
desktop_ime_wait_client || fail "the focused probe has no ibus input context"
desktop_ime_wait_anthy || fail "ibus did not switch to the Anthy engine (now '$(ibus engine 2>&1)')"

# Ctrl+J: Anthy to hiragana input.
xdotool key --window "$w" ctrl+j
sleep 0.3
xdotool type --window "$w" --delay 80 kanji
_desktop_until 10 grep -q 'かんじ' "$dir/out/preedit.txt" 2>/dev/null || fail "the composition かんじ never reached the control"
desktop_screenshot textedit-ime-composition >/dev/null
[ ! -s "$dir/out/text.txt" ] || fail "composition text went into the document: $(cat "$dir/out/text.txt")"

xdotool key --window "$w" space
_desktop_until 10 grep -q '感' "$dir/out/preedit.txt" || fail "Space did not convert (composition: $(tail -n 1 "$dir/out/preedit.txt"))"
desktop_screenshot textedit-ime-conversion >/dev/null
xdotool key --window "$w" Return
_desktop_until 10 grep -q '感じ' "$dir/out/text.txt" 2>/dev/null || fail "感じ was not committed"
text=$(cat "$dir/out/text.txt")
[ "$text" = "感じ" ] || fail "the text is '$text', not 感じ"
grep -qx 229 "$dir/out/keys.txt" || fail "no key-down with the input-method code 229"
desktop_screenshot textedit-ime-committed >/dev/null
echo "test_textedit_ime: passed"
