#!/usr/bin/env bash
# The text control alone with a real input method: ibus with the Anthy
# engine. Typing "kanji", Space and Return shows the composition inline and
# commits 感じ; the control reports the input-method key (229) on key-down.
# Needs the probe program built beside the editor (bin/richedit_ime_probe).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

probe=${HEDIT_IME_PROBE:-$(dirname "${HEDIT_BIN:-$root/build/bin/hedit}")/richedit_ime_probe}
if [ ! -x "$probe" ]; then
  echo "test_richedit_ime: no input-method probe at $probe (build the tests)" >&2
  exit 1
fi
for need in ibus-daemon ibus dbus-daemon xdotool gsettings; do
  command -v "$need" >/dev/null || { echo "test_richedit_ime: $need is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x /usr/libexec/ibus-engine-anthy ] || { echo "test_richedit_ime: the Anthy engine is missing" >&2; exit 1; }

dir=$(mktemp -d "$HEDIT_DESKTOP_DIR/richedit-ime.XXXXXX") || exit 1
mkdir -p "$dir/home" "$dir/config" "$dir/cache" "$dir/runtime" "$dir/out"
chmod 700 "$dir/runtime"
export HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache XDG_RUNTIME_DIR=$dir/runtime
export PATH=/usr/bin:$PATH
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
  done
  desktop_stop
}
trap cleanup EXIT
fail() {
  echo "test_richedit_ime: $*" >&2
  for f in "$dir"/*.log "$dir"/out/*; do [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
  exit 1
}
until_true() { # seconds, command...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

# A session bus of our own, then ibus on it with Anthy as the only engine.
mkfifo "$dir/bus"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$dir/bus" >"$dir/dbus.log" 2>&1 &
pids+=($!)
read -r -t 20 address <"$dir/bus" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$address
gsettings set org.freedesktop.ibus.general preload-engines "['anthy']" 2>/dev/null
gsettings set org.freedesktop.ibus.general engines-order "['anthy']" 2>/dev/null
ibus-daemon --replace --xim --panel=disable --emoji-extension=disable >"$dir/ibus.log" 2>&1 &
pids+=($!)
until_true 20 sh -c 'ibus address >/dev/null 2>&1' || fail "ibus did not start"
until_true 20 sh -c 'ibus list-engine 2>/dev/null | grep -q anthy' || fail "ibus does not list Anthy"

QT_IM_MODULE=ibus QT_QPA_PLATFORM=xcb "$probe" "$dir/out" >"$dir/probe.log" 2>&1 &
pids+=($!)
w=$(desktop_wait_window '^richedit-ime-probe$' 20) || fail "the probe window did not appear"
xdotool windowactivate --sync "$w" >/dev/null 2>&1
ibus engine anthy >"$dir/engine.log" 2>&1
sleep 0.5

# Ctrl+J: Anthy to hiragana input.
xdotool key --window "$w" ctrl+j
sleep 0.3
xdotool type --window "$w" --delay 80 kanji
until_true 10 grep -q 'かんじ' "$dir/out/preedit.txt" 2>/dev/null || fail "the composition かんじ never reached the control"
desktop_screenshot richedit-ime-composition >/dev/null
[ ! -s "$dir/out/text.txt" ] || fail "composition text went into the document: $(cat "$dir/out/text.txt")"

xdotool key --window "$w" space
until_true 10 grep -q '感' "$dir/out/preedit.txt" || fail "Space did not convert (composition: $(tail -n 1 "$dir/out/preedit.txt"))"
desktop_screenshot richedit-ime-conversion >/dev/null
xdotool key --window "$w" Return
until_true 10 grep -q '感じ' "$dir/out/text.txt" 2>/dev/null || fail "感じ was not committed"
text=$(cat "$dir/out/text.txt")
[ "$text" = "感じ" ] || fail "the text is '$text', not 感じ"
grep -qx 229 "$dir/out/keys.txt" || fail "no key-down with the input-method code 229"
desktop_screenshot richedit-ime-committed >/dev/null
echo "test_richedit_ime: passed"
