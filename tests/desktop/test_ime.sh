#!/usr/bin/env bash
# Japanese through a real input method: ibus with the Anthy engine on a
# private session bus. Typing "kanji" shows the reading inline at the caret
# without touching the document, Space converts it in place, Return commits
# it, and Ctrl+S writes the committed text as Shift-JIS.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1
# The system's ibus and Python (with its gi bindings), not any other first on PATH.
export PATH="/usr/bin:$PATH"

fail() {
  echo "test_ime: $*" >&2
  [ -n "${HEDIT_PROFILE:-}" ] && cat "$HEDIT_PROFILE/editor.log" "$HEDIT_PROFILE/ime/ibus.log" >&2 2>/dev/null
  exit 1
}

for need in dbus-daemon dbus-monitor ibus-daemon ibus compare convert iconv; do
  command -v "$need" >/dev/null || fail "$need is missing (scripts/setup.sh installs it)"
done
python3 -c 'import gi; gi.require_version("IBus", "1.0")' 2>/dev/null ||
  fail "python3-gi with the IBus typelib is missing (scripts/setup.sh installs them)"

desktop_new_profile
ime_dir="$HEDIT_PROFILE/ime"
mkdir -p "$ime_dir"

# Everything started here is stopped by process id, the editor first, then
# the bus watcher, the engine processes the daemon spawned, the daemon and
# the bus.
ime_pids=()
ime_stop() {
  local i pid child
  if [ -n "${HEDIT_PID:-}" ] && _desktop_alive "$HEDIT_PID"; then
    kill "$HEDIT_PID" 2>/dev/null
    _desktop_until 5 eval "! _desktop_alive $HEDIT_PID" || kill -KILL "$HEDIT_PID" 2>/dev/null
  fi
  for ((i = ${#ime_pids[@]} - 1; i >= 0; i--)); do
    pid=${ime_pids[i]}
    _desktop_alive "$pid" || continue
    local children
    children=$(ps -o pid= --ppid "$pid" 2>/dev/null)
    kill "$pid" 2>/dev/null
    _desktop_until 5 eval "! _desktop_alive $pid" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    for child in $children; do
      _desktop_alive "$child" || continue
      kill "$child" 2>/dev/null
      _desktop_until 5 eval "! _desktop_alive $child" || kill -KILL "$child" 2>/dev/null
    done
  done
  ime_pids=()
}
trap 'ime_stop; desktop_stop' EXIT

# The input method's own environment: the profile's home (Anthy keeps its
# learning there, so every run starts from the dictionary's own order), no
# settings daemon, no panel.
export HOME="$HEDIT_PROFILE/home" XDG_CONFIG_HOME="$HEDIT_PROFILE/config" \
  XDG_CACHE_HOME="$HEDIT_PROFILE/cache" XDG_DATA_HOME="$HEDIT_PROFILE/data" \
  XDG_RUNTIME_DIR="$HEDIT_PROFILE/runtime" GSETTINGS_BACKEND=memory GIO_USE_VFS=local

# A private session bus that activates no services (nothing is started that
# this script does not know of); it prints its address once it accepts clients.
cat >"$ime_dir/bus.conf" <<BUSCONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$ime_dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUSCONF
mkfifo "$ime_dir/address"
dbus-daemon --config-file="$ime_dir/bus.conf" --nofork --nopidfile --print-address=3 \
  3>"$ime_dir/address" >"$ime_dir/dbus.log" 2>&1 &
ime_pids+=($!)
address=
read -r -t 30 address <"$ime_dir/address"
[ -n "$address" ] || fail "the session bus did not start: $(cat "$ime_dir/dbus.log")"
export DBUS_SESSION_BUS_ADDRESS=$address

# The ibus daemon, in the foreground of its own job so its id is known.
ibus-daemon --panel=disable --emoji-extension=disable --config=disable \
  >"$ime_dir/ibus.log" 2>&1 &
ibus_pid=$!
ime_pids+=($ibus_pid)
ibus_ready() { _desktop_alive "$ibus_pid" && ibus list-engine >/dev/null 2>&1; }
if ! _desktop_until 30 ibus_ready; then
  if ! _desktop_alive "$ibus_pid"; then
    echo "test_ime: skipped: ibus-daemon did not start here: $(cat "$ime_dir/ibus.log")"
    exit 0
  fi
  fail "ibus-daemon runs but does not answer on the bus"
fi
ibus list-engine 2>/dev/null | grep -q '^ *anthy ' || fail "ibus offers no Anthy engine (ibus-anthy): $(ibus list-engine 2>&1)"

# The input context ibus has the focus on (its own one while no client has).
ibus_focused() {
  python3 -c 'import gi; gi.require_version("IBus", "1.0")
from gi.repository import IBus
print(IBus.Bus().current_input_context() or "")' 2>/dev/null
}
idle_context=$(ibus_focused)

# A Shift-JIS document, so that the saved bytes show what was committed.
doc="$HEDIT_PROFILE/ime.txt"
printf '\x95\x5c\x8e\xa6\r\n' > "$doc"   # 表示
export QT_IM_MODULE=ibus
unset XMODIFIERS
desktop_start_editor "$doc"
w=$(desktop_wait_window '^ひそりエディタ$' 20) || fail "no window titled ひそりエディタ"
xdotool windowactivate --sync "$w" >/dev/null 2>&1
editor_focused() { local c; c=$(ibus_focused); [ -n "$c" ] && [ "$c" != "$idle_context" ]; }
_desktop_until 20 editor_focused ||
  fail "the focused editor has no ibus input context (is Qt's ibus plugin loaded? QT_IM_MODULE=$QT_IM_MODULE)"
# "ibus engine NAME" answers 1 even when it switched: its effect is what counts.
anthy_on() { ibus engine anthy >>"$ime_dir/engine.log" 2>&1; [ "$(ibus engine 2>/dev/null)" = anthy ]; }
_desktop_until 20 anthy_on ||
  fail "ibus did not switch to the Anthy engine (now '$(ibus engine 2>&1)'): $(tail -n 3 "$ime_dir/engine.log")"

# The window's picture; the caret's blinking alone changes a few dozen pixels.
snap() { import -window "$w" "$ime_dir/$1.png"; }
changed() { compare -metric AE "$ime_dir/$1.png" "$ime_dir/$2.png" null: 2>&1 | awk '{ printf "%d", $1 }'; }
caret_noise=60
# Waits until the window shows something other than picture $1 and has
# settled (two calm samples in a row); keeps it as picture $2.
settled_after() {
  local base=$1 name=$2 calm=0 deadline=$((SECONDS + 20)) n=0
  snap "$name.0"
  while [ $SECONDS -lt $deadline ]; do
    sleep 0.15
    n=$((n + 1))
    snap "$name.$n"
    if [ "$(changed "$name.$((n - 1))" "$name.$n")" -le $caret_noise ]; then
      calm=$((calm + 1))
    else
      calm=0
    fi
    if [ $calm -ge 2 ] && [ "$(changed "$base" "$name.$n")" -gt $caret_noise ]; then
      cp "$ime_dir/$name.$n.png" "$ime_dir/$name.png"
      return 0
    fi
  done
  return 1
}
# The box around the pixels that differ between two pictures: "W H X Y".
changed_box() {
  convert "$ime_dir/$1.png" "$ime_dir/$2.png" -compose difference -composite \
    -threshold 10% -format '%@' info: | sed 's/[x+]/ /g'
}
clean_title="ひそりエディタ"
still_clean() {
  local t; t=$(desktop_window_name "$w")
  [ "$t" = "$clean_title" ] || fail "$1: the document changed while composing (title '$t')"
}

# What ibus tells the editor, read off the input method's own bus: its
# readings ("preedit TEXT") and its commits ("commit TEXT"), in order; and
# where the editor tells ibus its caret is.
dbus-monitor --address "$(ibus address)" "type='signal',interface='org.freedesktop.IBus.InputContext'" \
  "type='method_call',interface='org.freedesktop.IBus.InputContext',member='SetCursorLocation'" \
  "type='method_call',path='/org/freedesktop/IBus'" >"$ime_dir/bus-watch.log" 2>&1 &
ime_pids+=($!)
watching() { ibus engine >/dev/null 2>&1; grep -q 'GlobalEngine' "$ime_dir/bus-watch.log"; }
_desktop_until 20 watching || fail "cannot watch the ibus bus: $(head -n 3 "$ime_dir/bus-watch.log")"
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
  fail "ibus did not send the editor '$1'; it sent: '$(ibus_said | tail -n +$((said_before + 1)) | tr '\n' '|')'"
}

snap start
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
  settled_after $prev "key-$k" || fail "the editor did not draw the reading '${step#*:}'"
  still_clean "the reading '${step#*:}'"
  prev=key-$k
done
cp "$ime_dir/key-i.png" "$ime_dir/reading.png"
read -r bw bh bx by <<<"$(changed_box start reading)"
[ "${bh:-999}" -le 40 ] ||
  fail "the reading is not drawn inline in the line: the changed area is ${bw}x${bh}+${bx}+${by}"
desktop_screenshot ime-reading >/dev/null

mark_ibus
xdotool key space
await_ibus "preedit 感じ"   # Anthy's first candidate for かんじ
settled_after reading converted || fail "the editor did not draw the converted clause 感じ"
still_clean "the conversion"
read -r cw ch cx cy <<<"$(changed_box start converted)"
[ "${ch:-999}" -le 40 ] && [ "${cx:-999}" -le $((bx + 4)) ] && [ "${cy:-999}" -le $((by + 4)) ] ||
  fail "the converted clause is not drawn inline at the caret: ${cw}x${ch}+${cx}+${cy}, the reading was at ${bw}x${bh}+${bx}+${by}"
# The editor puts the caret the input method places its candidates by at
# the converted clause, where Anthy's cursor is: the clause's left edge.
read -r lx ly lw lh <<<"$(caret_told)"
eval "$(xdotool getwindowgeometry --shell "$w")"
[ -n "${lh:-}" ] && [ $((lx - X - cx)) -ge -3 ] && [ $((lx - X - cx)) -le 3 ] &&
  [ "$ly" -lt $((Y + cy + ch)) ] && [ $((ly + lh)) -gt $((Y + cy)) ] ||
  fail "the caret the editor gives the input method (${lx:-?},${ly:-?} ${lw:-?}x${lh:-?}) is not at the converted clause ($((X + cx)),$((Y + cy)) ${cw}x${ch})"
desktop_screenshot ime-converted >/dev/null

mark_ibus
xdotool key Return
await_ibus "commit 感じ"
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" 20 || fail "Return did not commit the conversion"
settled_after converted committed || fail "the committed text is not drawn"
desktop_screenshot ime-committed >/dev/null

xdotool key ctrl+s
desktop_wait_title "$w" "$doc - ひそりエディタ" 20 || fail "the save did not finish"
# 感じ, Anthy's first candidate for かんじ, in front of the document's text.
expected=$(printf '\x8a\xb4\x82\xb6\x95\x5c\x8e\xa6\r\n' | od -An -tx1)
actual=$(od -An -tx1 < "$doc")
[ "$actual" = "$expected" ] ||
  fail "saved bytes differ: $actual ($(iconv -f CP932 -t UTF-8 < "$doc" 2>/dev/null | head -n 1))"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15
code=$?
[ $code -eq 0 ] || fail "the editor ended with code $code"
echo "test_ime: passed"
