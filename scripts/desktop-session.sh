# A private X desktop for the desktop tests: Xvfb (1280x800x24), the icewm
# window manager (its own task bar off) and a tint2 panel, 30 pixels high at
# the bottom, with a task list and a system tray. Each piece is waited for by
# a real condition, and everything started here is stopped by process id.
#
# Source it, then:
#   desktop_attach                 use the session run.sh started (DISPLAY and
#                                  HEDIT_DESKTOP_DIR exported), or start one of
#                                  this shell's own, stopped when it exits
#   desktop_start / desktop_stop   start or stop a session explicitly
#   desktop_new_profile            a fresh private HOME, XDG_CONFIG_HOME,
#                                  XDG_RUNTIME_DIR and a private copy of
#                                  $HEDIT_BIN (so whatever it finds beside itself
#                                  is the test's own); sets HEDIT, HEDIT_PROFILE
#   desktop_start_editor [args]    starts "$HEDIT" in that profile; sets HEDIT_PID
#                                  (QT_QPA_PLATFORM=xcb, or $HEDIT_QPA_PLATFORM;
#                                  empty leaves the choice to the editor)
#   desktop_wait_window REGEX [s]  prints the id of the first visible window
#                                  whose name matches REGEX (default 10 s)
#   desktop_window_name WID        the window's name (_NET_WM_NAME)
#   desktop_wait_title WID TEXT [s] waits until the window's name is TEXT
#   desktop_wait_focus REGEX [s]   waits until the focused window's name matches
#                                  REGEX (default 10 s)
#   desktop_type TEXT              types TEXT into the focused window, Japanese
#                                  included ("\n" is Return); each character
#                                  outside ASCII gets a spare keycode of its own
#                                  (xmodmap) before any key is sent
#   desktop_close_window WID       closes it through the window manager
#                                  (Alt+F4: the window gets WM_DELETE_WINDOW)
#   desktop_wait_exit PID [s]      waits for the process to end; its exit code
#   desktop_screenshot NAME        saves the screen as NAME.png in $HEDIT_SHOTS_DIR
#                                  and prints the path
#   desktop_selection_owner SEL    the window owning an X selection, 0 if none
#   desktop_workarea               _NET_WORKAREA of the first desktop: "x y w h"
#   desktop_panel_at top|bottom [SIZE] [without-tray]
#                                  moves the panel to the top or the bottom edge
#                                  (SIZE pixels high, default 30), with its tray or
#                                  without one: tint2 reads its changed
#                                  configuration and rebuilds itself, tray included
#                                  (its own restart, SIGUSR1); waits until the work
#                                  area and the tray are the new ones. A test that
#                                  changes it gets it back as it was, at the bottom
#                                  with a tray, when it ends (desktop_stop).
#   desktop_bus_start DIR          a private session bus in DIR that activates
#                                  nothing; exports DBUS_SESSION_BUS_ADDRESS,
#                                  sets DESKTOP_BUS_PID for the caller to stop
#   desktop_fail MESSAGE           ends the test with code 1: "NAME: MESSAGE" on
#                                  stderr (NAME is the script's own), then the
#                                  editor's log and ibus's, where there are any
#
# Pictures of one window, kept in the profile (ImageMagick's compare, which
# the test checks for, tells them apart):
#   desktop_snap WID NAME          saves the window's picture as picture NAME
#   desktop_picture NAME           the path of picture NAME
#   desktop_picture_diff A B       how many pixels differ between pictures A and B
#   desktop_wait_redrawn WID BASE NAME [s]
#                                  waits until the window shows something other
#                                  than picture BASE and has settled (two calm
#                                  samples in a row; the caret's blinking alone
#                                  changes a few dozen pixels), keeps that as
#                                  picture NAME (default 20 s)
#
# Japanese through a real input method, ibus with the Anthy engine:
#   desktop_ime_start DIR          a private session bus that activates no
#                                  services and ibus-daemon on it (no panel, no
#                                  settings daemon); exports HOME and the XDG
#                                  folders in DIR (home, config, cache, data,
#                                  runtime: the profile's, so Anthy's learning
#                                  starts afresh), DBUS_SESSION_BUS_ADDRESS and
#                                  QT_IM_MODULE=ibus for the clients started after
#                                  it. Logs go to DESKTOP_IME_DIR (DIR/ime). 0 once
#                                  ibus answers and offers Anthy; 2 when
#                                  ibus-daemon itself cannot start here (skip the
#                                  test); otherwise 1. DESKTOP_IME_ERROR says why.
#   desktop_ime_track PID          a process using that bus, stopped before it
#   desktop_ime_focused            the input context ibus has the focus on
#   desktop_ime_wait_client [s]    waits until a client's input context has the
#                                  focus, not ibus's own idle one (default 20 s)
#   desktop_ime_wait_anthy [s]     switches ibus to Anthy and waits until it is on
#   desktop_ime_stop               stops, by process id, the editor ($HEDIT_PID),
#                                  the tracked processes, the engines the daemon
#                                  spawned, the daemon and the bus; desktop_stop
#                                  calls it first
#
# A screen reader's view, over AT-SPI:
#   desktop_a11y_start DIR         a private session bus (desktop_bus_start) and
#                                  the accessibility bus on it
#                                  (at-spi-bus-launcher; the registry starts on
#                                  that bus); exports DBUS_SESSION_BUS_ADDRESS and
#                                  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for the
#                                  clients started after it (pyatspi finds the
#                                  bus the same way). Logs go to DESKTOP_A11Y_DIR
#                                  (DIR/a11y). 0 once the registry answers;
#                                  otherwise 1, DESKTOP_A11Y_ERROR says why.
#   desktop_a11y_stop              stops, by process id, the editor ($HEDIT_PID),
#                                  the buses and what they started; desktop_stop
#                                  calls it first
#
# A desktop test (tests/desktop/test_*.sh):
#   source "$root/scripts/desktop-session.sh"; desktop_attach || exit 1
#   desktop_new_profile; desktop_start_editor
#   w=$(desktop_wait_window '^ひそりエディタ$') || desktop_fail "no main window"
#   ...; desktop_close_window "$w"; desktop_wait_exit "$HEDIT_PID"
# With the input method, between desktop_new_profile and the editor's start:
#   desktop_ime_start "$HEDIT_PROFILE"
#   case $? in 0) ;; 2) echo "NAME: skipped: $DESKTOP_IME_ERROR"; exit 0 ;;
#     *) desktop_fail "$DESKTOP_IME_ERROR" ;; esac
#   desktop_start_editor; ...; desktop_ime_wait_client && desktop_ime_wait_anthy

DESKTOP_WIDTH=1280
DESKTOP_HEIGHT=800
DESKTOP_PANEL=30

_desktop_pids=()
_desktop_owned_dir=

_desktop_log() { echo "desktop-session: $*" >&2; }

# Polls a condition (a command) until it holds or the timeout (seconds) runs out.
_desktop_until() {
  local timeout=$1; shift
  local deadline=$((SECONDS + timeout))
  until "$@"; do
    if [ $SECONDS -ge $deadline ]; then
      return 1
    fi
    sleep 0.05
  done
}

# X requests the command-line tools do not offer, through libX11.
_desktop_x11() {
  python3 - "$@" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(2)
if sys.argv[1] == "owner":
    print(x.XGetSelectionOwner(d, x.XInternAtom(d, sys.argv[2].encode(), 0)))
PY
}

desktop_selection_owner() {
  _desktop_x11 owner "$1" 2>/dev/null || echo 0
}

_desktop_owned() {
  local owner
  owner=$(desktop_selection_owner "$1")
  [ -n "$owner" ] && [ "$owner" != 0 ]
}

desktop_workarea() {
  xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *//p' | awk -F', *' '{print $1, $2, $3, $4}'
}

_desktop_workarea_shrunk() {
  local x y w h
  read -r x y w h <<<"$(desktop_workarea)"
  [ -n "$h" ] && [ "$h" -lt "$DESKTOP_HEIGHT" ]
}

_desktop_alive() { kill -0 "$1" 2>/dev/null; }

_desktop_panel_moved=

# The work area a panel of that position and height leaves.
_desktop_workarea_is() {
  local x y w h
  read -r x y w h <<<"$(desktop_workarea)"
  case $1 in
    top) [ "$y" = "$2" ] && [ "$h" = $((DESKTOP_HEIGHT - $2)) ] ;;
    bottom) [ "$y" = 0 ] && [ "$h" = $((DESKTOP_HEIGHT - $2)) ] ;;
    *) return 1 ;;
  esac
}

_desktop_no_tray() { ! _desktop_owned _NET_SYSTEM_TRAY_S0; }

desktop_panel_at() {
  local position=$1 size=${2:-$DESKTOP_PANEL} tray=${3:-} items=S pid
  pid=$(cat "$HEDIT_DESKTOP_DIR/tint2.pid" 2>/dev/null)
  if [ -z "$pid" ] || ! _desktop_alive "$pid"; then
    _desktop_log "desktop_panel_at: no panel running"; return 1
  fi
  [ "$tray" = without-tray ] && items=
  _desktop_tint2rc "$position" "$size" "$items"
  if [ "$position" = bottom ] && [ "$size" = "$DESKTOP_PANEL" ] && [ -n "$items" ]; then
    _desktop_panel_moved=
  else
    _desktop_panel_moved=1
  fi
  kill -USR1 "$pid"
  if [ -z "$items" ]; then
    if ! _desktop_until 20 _desktop_no_tray; then
      _desktop_log "desktop_panel_at: the rebuilt panel still has a tray"; return 1
    fi
  fi
  if ! _desktop_until 20 _desktop_workarea_is "$position" "$size"; then
    _desktop_log "desktop_panel_at: the work area is $(desktop_workarea), not that of a $size-pixel panel at the $position"
    return 1
  fi
  if [ -n "$items" ] && ! _desktop_until 20 _desktop_owned _NET_SYSTEM_TRAY_S0; then
    _desktop_log "desktop_panel_at: the rebuilt panel has no tray"; return 1
  fi
}

# Ends one process: TERM, up to 5 s to go, then KILL.
_desktop_end() {
  _desktop_alive "$1" || return 0
  kill "$1" 2>/dev/null
  _desktop_until 5 eval "! _desktop_alive $1" || kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# The panel's configuration: position (top or bottom) and height.
_desktop_tint2rc() {
  mkdir -p "$HEDIT_DESKTOP_DIR/tint2"
  cat >"$HEDIT_DESKTOP_DIR/tint2/tint2rc" <<EOF
# background 1: the panel's own
rounded = 0
border_width = 0
background_color = #3c4650 100
border_color = #000000 0
panel_background_id = 1
panel_items = T${3-S}
panel_size = 100% $2
panel_margin = 0 0
panel_padding = 2 0 2
panel_position = $1 center horizontal
panel_layer = top
panel_monitor = all
strut_policy = follow_size
panel_dock = 0
wm_menu = 0
autohide = 0
taskbar_mode = single_desktop
taskbar_name = 0
task_text = 1
task_icon = 1
task_centered = 0
task_maximum_size = 240 $2
task_font = IPAGothic 9
task_font_color = #ffffff 100
systray_padding = 2 2 2
systray_icon_size = 22
systray_sort = ascending
EOF
}

desktop_start() {
  local need
  for need in Xvfb icewm tint2 xdotool xprop import python3; do
    command -v "$need" >/dev/null || { _desktop_log "$need is missing (scripts/setup.sh installs it)"; return 1; }
  done
  HEDIT_DESKTOP_DIR=$(mktemp -d "${TMPDIR:-/tmp}/hedit-desktop.XXXXXX") || return 1
  _desktop_owned_dir=$HEDIT_DESKTOP_DIR
  export HEDIT_DESKTOP_DIR
  local dir=$HEDIT_DESKTOP_DIR
  # Nothing of the caller's desktop may leak in: no session bus (Qt would
  # put the tray icon there), no other display, no input method.
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM XMODIFIERS QT_IM_MODULE
  export LANG=C.UTF-8 LC_ALL=C.UTF-8

  # Xvfb writes its display number to -displayfd once it accepts clients.
  mkfifo "$dir/displayfd"
  Xvfb -displayfd 3 -screen 0 "${DESKTOP_WIDTH}x${DESKTOP_HEIGHT}x24" -nolisten tcp \
    3>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 &
  _desktop_pids+=($!)
  local number=
  read -r -t 30 number <"$dir/displayfd"
  if [ -z "$number" ]; then
    _desktop_log "Xvfb did not start:"; cat "$dir/xvfb.log" >&2; desktop_stop; return 1
  fi
  export DISPLAY=":$number"

  # The window manager, with its own task bar off; it is ready when it owns WM_S0.
  mkdir -p "$dir/icewm"
  cat >"$dir/icewm/preferences" <<'EOF'
ShowTaskBar=0
TaskBarAutoHide=0
TitleFontNameXft="IPAGothic:size=10"
MenuFontNameXft="IPAGothic:size=10"
EOF
  ICEWM_PRIVCFG="$dir/icewm" HOME="$dir" icewm >"$dir/icewm.log" 2>&1 &
  _desktop_pids+=($!)
  if ! _desktop_until 20 _desktop_owned WM_S0; then
    _desktop_log "icewm did not take WM_S0:"; cat "$dir/icewm.log" >&2; desktop_stop; return 1
  fi

  # The panel: task list and tray at the bottom; it reserves its strip.
  _desktop_tint2rc bottom "$DESKTOP_PANEL"
  HOME="$dir" XDG_CONFIG_HOME="$dir" tint2 -c "$dir/tint2/tint2rc" >"$dir/tint2.log" 2>&1 &
  _desktop_pids+=($!)
  # Kept for the tests' shells, which move the panel (desktop_panel_at).
  echo $! >"$dir/tint2.pid"
  if ! _desktop_until 20 _desktop_owned _NET_SYSTEM_TRAY_S0; then
    _desktop_log "tint2 did not take the tray:"; cat "$dir/tint2.log" >&2; desktop_stop; return 1
  fi
  if ! _desktop_until 20 _desktop_workarea_shrunk; then
    _desktop_log "the work area did not shrink: $(desktop_workarea)"; desktop_stop; return 1
  fi
  export HEDIT_DESKTOP_READY=1
  _desktop_log "display $DISPLAY ready, work area $(desktop_workarea)"
}

desktop_stop() {
  local i
  desktop_a11y_stop
  desktop_ime_stop
  # A panel this shell moved goes back for the tests that follow.
  if [ -n "$_desktop_panel_moved" ]; then
    desktop_panel_at bottom "$DESKTOP_PANEL" || _desktop_log "the panel did not come back to the bottom"
  fi
  # The last started first: editors, panel, window manager, X server.
  for ((i = ${#_desktop_pids[@]} - 1; i >= 0; i--)); do
    _desktop_end "${_desktop_pids[i]}"
  done
  _desktop_pids=()
  if [ -n "$_desktop_owned_dir" ]; then
    rm -rf "$_desktop_owned_dir"
    _desktop_owned_dir=
  fi
  unset HEDIT_DESKTOP_READY
}

desktop_attach() {
  # Whatever this shell starts is stopped when it exits, also when it is
  # interrupted or killed by timeout.
  trap desktop_stop EXIT
  trap 'exit 143' TERM HUP INT
  if [ -n "${HEDIT_DESKTOP_READY:-}" ] && [ -n "${DISPLAY:-}" ] && [ -d "${HEDIT_DESKTOP_DIR:-}" ]; then
    unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM XMODIFIERS QT_IM_MODULE
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    return 0
  fi
  desktop_start
}

desktop_new_profile() {
  : "${HEDIT_BIN:?HEDIT_BIN names the editor to test}"
  HEDIT_PROFILE=$(mktemp -d "$HEDIT_DESKTOP_DIR/profile.XXXXXX") || return 1
  mkdir -p "$HEDIT_PROFILE/home" "$HEDIT_PROFILE/config" "$HEDIT_PROFILE/cache" \
    "$HEDIT_PROFILE/data" "$HEDIT_PROFILE/runtime" "$HEDIT_PROFILE/bin"
  chmod 700 "$HEDIT_PROFILE/runtime"
  cp "$HEDIT_BIN" "$HEDIT_PROFILE/bin/hedit"
  # The help file, when the build has one beside the program.
  local helpFile
  for helpFile in "$(dirname "$HEDIT_BIN")"/Hedit.hlp; do
    [ -f "$helpFile" ] && cp "$helpFile" "$HEDIT_PROFILE/bin/"
  done
  HEDIT=$HEDIT_PROFILE/bin/hedit
  export HEDIT HEDIT_PROFILE
}

desktop_start_editor() {
  HOME="$HEDIT_PROFILE/home" XDG_CONFIG_HOME="$HEDIT_PROFILE/config" \
    XDG_CACHE_HOME="$HEDIT_PROFILE/cache" XDG_DATA_HOME="$HEDIT_PROFILE/data" \
    XDG_RUNTIME_DIR="$HEDIT_PROFILE/runtime" QT_QPA_PLATFORM=${HEDIT_QPA_PLATFORM-xcb} \
    "$HEDIT" "$@" >>"$HEDIT_PROFILE/editor.log" 2>&1 &
  HEDIT_PID=$!
  _desktop_pids+=($HEDIT_PID)
}

_desktop_found=
_desktop_search() {
  _desktop_found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
  [ -n "$_desktop_found" ]
}

desktop_wait_window() {
  if _desktop_until "${2:-10}" _desktop_search "$1"; then
    echo "$_desktop_found"
  else
    _desktop_log "no visible window named /$1/"
    return 1
  fi
}

desktop_window_name() {
  xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME([^)]*) = "\(.*\)"$/\1/p'
}

_desktop_title_is() { [ "$(desktop_window_name "$1")" = "$2" ]; }

desktop_wait_title() {
  _desktop_until "${3:-10}" _desktop_title_is "$1" "$2" && return 0
  _desktop_log "window $1 is named '$(desktop_window_name "$1")', not '$2'"
  return 1
}

_desktop_focus_is() { xdotool getwindowfocus getwindowname 2>/dev/null | grep -q -- "$1"; }

desktop_wait_focus() {
  _desktop_until "${2:-10}" _desktop_focus_is "$1" && return 0
  _desktop_log "the focused window is '$(xdotool getwindowfocus getwindowname 2>/dev/null)', not /$1/"
  return 1
}

# Keycodes given to characters outside ASCII, kept for the shell's life so
# that a key already sent never changes its meaning.
declare -A _desktop_keycode_of=()
_desktop_spare_keycodes=()
_desktop_spare_loaded=

desktop_type() {
  local text=$1 i ch code sym
  if [ -z "$_desktop_spare_loaded" ]; then
    # Free keycodes, and those of multimedia keys no test presses.
    mapfile -t _desktop_spare_keycodes < <(xmodmap -pke | awk '
      { free = 1; for (i = 4; i <= NF; i++) if ($i != "NoSymbol" && $i !~ /^XF86/) free = 0 }
      free { print $2 }')
    _desktop_spare_loaded=1
  fi
  local mapping=()
  for ((i = 0; i < ${#text}; i++)); do
    ch=${text:i:1}
    [[ $ch == [[:print:]] && $(printf '%d' "'$ch") -lt 128 ]] && continue
    [[ $ch == $'\n' ]] && continue
    [ -n "${_desktop_keycode_of[$ch]:-}" ] && continue
    if [ ${#_desktop_spare_keycodes[@]} -eq 0 ]; then
      _desktop_log "desktop_type: no spare keycode left for '$ch'"; return 1
    fi
    code=${_desktop_spare_keycodes[0]}
    _desktop_spare_keycodes=("${_desktop_spare_keycodes[@]:1}")
    _desktop_keycode_of[$ch]=$code
    mapping+=(-e "keycode $code = $(printf 'U%04X' "'$ch")")
  done
  if [ ${#mapping[@]} -gt 0 ]; then
    xmodmap "${mapping[@]}" || return 1
  fi
  for ((i = 0; i < ${#text}; i++)); do
    ch=${text:i:1}
    if [[ $ch == $'\n' ]]; then
      xdotool key --clearmodifiers Return
    elif [ -n "${_desktop_keycode_of[$ch]:-}" ]; then
      xdotool key --clearmodifiers "$(printf 'U%04X' "'$ch")"
    else
      xdotool type --clearmodifiers -- "$ch"
    fi || return 1
  done
}

desktop_close_window() {
  xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
}

desktop_wait_exit() {
  local pid=$1
  if ! _desktop_until "${2:-10}" eval "! _desktop_alive $pid"; then
    _desktop_log "process $pid did not end"
    return 124
  fi
  wait "$pid"
}

desktop_screenshot() {
  local shots=${HEDIT_SHOTS_DIR:-$(dirname "$HEDIT_BIN")/../desktop-shots}
  mkdir -p "$shots"
  shots=$(cd "$shots" && pwd)
  import -window root "$shots/$1.png" && echo "$shots/$1.png"
}

desktop_picture() { echo "$HEDIT_PROFILE/pictures/$1.png"; }

desktop_snap() {
  mkdir -p "$HEDIT_PROFILE/pictures"
  import -window "$1" "$(desktop_picture "$2")"
}

desktop_picture_diff() {
  compare -metric AE "$(desktop_picture "$1")" "$(desktop_picture "$2")" null: 2>&1 |
    awk '{ printf "%d", $1 }'
}

DESKTOP_CARET_NOISE=60

desktop_wait_redrawn() {
  local wid=$1 base=$2 name=$3 calm=0 deadline=$((SECONDS + ${4:-20})) n=0
  desktop_snap "$wid" "$name.0"
  while [ $SECONDS -lt $deadline ]; do
    sleep 0.15
    n=$((n + 1))
    desktop_snap "$wid" "$name.$n"
    if [ "$(desktop_picture_diff "$name.$((n - 1))" "$name.$n")" -le $DESKTOP_CARET_NOISE ]; then
      calm=$((calm + 1))
    else
      calm=0
    fi
    if [ $calm -ge 2 ] && [ "$(desktop_picture_diff "$base" "$name.$n")" -gt $DESKTOP_CARET_NOISE ]; then
      cp "$(desktop_picture "$name.$n")" "$(desktop_picture "$name")"
      return 0
    fi
  done
  return 1
}

desktop_fail() {
  echo "$(basename "$0" .sh): $*" >&2
  [ -n "${HEDIT_PROFILE:-}" ] && cat "$HEDIT_PROFILE/editor.log" >&2 2>/dev/null
  [ -n "${DESKTOP_IME_DIR:-}" ] && cat "$DESKTOP_IME_DIR/ibus.log" >&2 2>/dev/null
  exit 1
}

# A private session bus that activates no services (nothing is started that
# the test does not know of), listening in the folder DIR; it prints its
# address once it accepts clients. Exports DBUS_SESSION_BUS_ADDRESS and sets
# DESKTOP_BUS_PID (the caller stops it); 1, with DESKTOP_BUS_ERROR, when it
# did not start.
desktop_bus_start() {
  local dir=$1 address
  DESKTOP_BUS_ERROR=
  cat >"$dir/bus.conf" <<BUSCONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUSCONF
  rm -f "$dir/address"
  mkfifo "$dir/address"
  dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile --print-address=3 \
    3>"$dir/address" >"$dir/dbus.log" 2>&1 &
  DESKTOP_BUS_PID=$!
  address=
  read -r -t 30 address <"$dir/address"
  [ -n "$address" ] ||
    { DESKTOP_BUS_ERROR="the session bus did not start: $(cat "$dir/dbus.log")"; return 1; }
  export DBUS_SESSION_BUS_ADDRESS=$address
}

_desktop_ime_pids=()
_desktop_ime_idle=

desktop_ime_start() {
  local base=$1 need address
  DESKTOP_IME_ERROR=
  # The system's ibus and Python (with its gi bindings), not any other first on PATH.
  export PATH="/usr/bin:$PATH"
  for need in dbus-daemon ibus-daemon ibus; do
    command -v "$need" >/dev/null ||
      { DESKTOP_IME_ERROR="$need is missing (scripts/setup.sh installs it)"; return 1; }
  done
  python3 -c 'import gi; gi.require_version("IBus", "1.0")' 2>/dev/null ||
    { DESKTOP_IME_ERROR="python3-gi with the IBus typelib is missing (scripts/setup.sh installs them)"; return 1; }

  DESKTOP_IME_DIR=$base/ime
  export DESKTOP_IME_DIR
  local dir=$DESKTOP_IME_DIR
  mkdir -p "$dir" "$base/home" "$base/config" "$base/cache" "$base/data" "$base/runtime"
  chmod 700 "$base/runtime"
  # The input method's own environment: the profile's home (Anthy keeps its
  # learning there, so every run starts from the dictionary's own order), no
  # settings daemon, no panel.
  export HOME="$base/home" XDG_CONFIG_HOME="$base/config" XDG_CACHE_HOME="$base/cache" \
    XDG_DATA_HOME="$base/data" XDG_RUNTIME_DIR="$base/runtime" \
    GSETTINGS_BACKEND=memory GIO_USE_VFS=local

  desktop_bus_start "$dir"
  local started=$?
  _desktop_ime_pids+=($DESKTOP_BUS_PID)
  [ $started -eq 0 ] || { DESKTOP_IME_ERROR=$DESKTOP_BUS_ERROR; return 1; }

  # The ibus daemon, in the foreground of its own job so its id is known.
  ibus-daemon --panel=disable --emoji-extension=disable --config=disable \
    >"$dir/ibus.log" 2>&1 &
  _desktop_ime_daemon=$!
  _desktop_ime_pids+=($_desktop_ime_daemon)
  if ! _desktop_until 30 _desktop_ime_ready; then
    if ! _desktop_alive "$_desktop_ime_daemon"; then
      DESKTOP_IME_ERROR="ibus-daemon did not start here: $(cat "$dir/ibus.log")"
      return 2
    fi
    DESKTOP_IME_ERROR="ibus-daemon runs but does not answer on the bus"
    return 1
  fi
  ibus list-engine 2>/dev/null | grep -q '^ *anthy ' ||
    { DESKTOP_IME_ERROR="ibus offers no Anthy engine (ibus-anthy): $(ibus list-engine 2>&1)"; return 1; }
  # Its own input context, focused while no client has the focus.
  _desktop_ime_idle=$(desktop_ime_focused)
  export QT_IM_MODULE=ibus
  unset XMODIFIERS
}

_desktop_ime_ready() { _desktop_alive "$_desktop_ime_daemon" && ibus list-engine >/dev/null 2>&1; }

desktop_ime_track() { _desktop_ime_pids+=("$1"); }

desktop_ime_focused() {
  python3 -c 'import gi; gi.require_version("IBus", "1.0")
from gi.repository import IBus
print(IBus.Bus().current_input_context() or "")' 2>/dev/null
}

_desktop_ime_client_focused() {
  local c
  c=$(desktop_ime_focused)
  [ -n "$c" ] && [ "$c" != "$_desktop_ime_idle" ]
}

desktop_ime_wait_client() { _desktop_until "${1:-20}" _desktop_ime_client_focused; }

# "ibus engine NAME" answers 1 even when it switched: its effect is what counts.
_desktop_ime_anthy_on() {
  ibus engine anthy >>"$DESKTOP_IME_DIR/engine.log" 2>&1
  [ "$(ibus engine 2>/dev/null)" = anthy ]
}

desktop_ime_wait_anthy() { _desktop_until "${1:-20}" _desktop_ime_anthy_on; }

desktop_ime_stop() {
  [ ${#_desktop_ime_pids[@]} -gt 0 ] || return 0
  # The daemon's engines are its children, not this shell's.
  _desktop_end_clients_and "${_desktop_ime_pids[@]}"
  _desktop_ime_pids=()
}

# Stops the editor ($HEDIT_PID), a client of the buses, first; then the given
# processes, the last first, each with every process it started.
_desktop_end_clients_and() {
  local i pid child children pids=("$@")
  [ -n "${HEDIT_PID:-}" ] && _desktop_end "$HEDIT_PID"
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    _desktop_alive "$pid" || continue
    children=$(_desktop_descendants "$pid")
    _desktop_end "$pid"
    for child in $children; do
      _desktop_end "$child"
    done
  done
}

# The process and all it started, deepest first.
_desktop_descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    _desktop_descendants "$child"
    echo "$child"
  done
}

# ---- A screen reader's view over AT-SPI -------------------------------------------

_desktop_a11y_pids=()
_desktop_a11y_launcher=

desktop_a11y_start() {
  local base=$1 dir started
  DESKTOP_A11Y_ERROR=
  # The system's Python with its AT-SPI bindings, not any other first on PATH.
  export PATH="/usr/bin:$PATH"
  command -v dbus-daemon >/dev/null ||
    { DESKTOP_A11Y_ERROR="dbus-daemon is missing (scripts/setup.sh installs it)"; return 1; }
  [ -x /usr/libexec/at-spi-bus-launcher ] ||
    { DESKTOP_A11Y_ERROR="at-spi-bus-launcher is missing (scripts/setup.sh installs at-spi2-core)"; return 1; }
  python3 -c 'import pyatspi' 2>/dev/null ||
    { DESKTOP_A11Y_ERROR="python3-pyatspi is missing (scripts/setup.sh installs it)"; return 1; }
  DESKTOP_A11Y_DIR=$base/a11y
  export DESKTOP_A11Y_DIR
  dir=$DESKTOP_A11Y_DIR
  mkdir -p "$dir"
  desktop_bus_start "$dir"
  started=$?
  _desktop_a11y_pids+=($DESKTOP_BUS_PID)
  [ $started -eq 0 ] || { DESKTOP_A11Y_ERROR=$DESKTOP_BUS_ERROR; return 1; }
  # The launcher owns org.a11y.Bus on the session bus and runs the
  # accessibility bus, which starts the registry when first asked. Without
  # DISPLAY it leaves the X server's root window alone: the other tests share it.
  env -u DISPLAY /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/launcher.log" 2>&1 &
  _desktop_a11y_launcher=$!
  _desktop_a11y_pids+=($_desktop_a11y_launcher)
  _desktop_until 30 _desktop_a11y_ready ||
    { DESKTOP_A11Y_ERROR="the accessibility registry does not answer: $(cat "$dir/launcher.log")"; return 1; }
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

_desktop_a11y_ready() {
  _desktop_alive "$_desktop_a11y_launcher" &&
    timeout 10 python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' >/dev/null 2>&1
}

desktop_a11y_stop() {
  [ ${#_desktop_a11y_pids[@]} -gt 0 ] || return 0
  # The accessibility bus and the registry are the launcher's, not this shell's.
  _desktop_end_clients_and "${_desktop_a11y_pids[@]}"
  _desktop_a11y_pids=()
}
