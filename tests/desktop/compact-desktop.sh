# What the desktop tests of the compact mode share (sourced after
# scripts/desktop-session.sh): the strip, the main window and the icon as the
# X server shows them.

# Geometry of a window as the X server has it (outer, frameless): "x y w h".
geom() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
  echo "$X $Y $WIDTH $HEIGHT"
}

# The visible windows of the program named ひそりエディタ that are one line high
# (the strip) or taller (main windows).
_strip=
_find_strip() {
  local id g
  _strip=
  for id in $(xdotool search --onlyvisible --name '^ひそりエディタ$' 2>/dev/null); do
    g=$(geom "$id") || continue
    set -- $g
    if [ "$4" -lt 60 ]; then _strip=$id; return 0; fi
  done
  return 1
}
wait_strip() { _desktop_until "${1:-10}" _find_strip && echo "$_strip"; }
_no_strip() { ! _find_strip; }

_visible() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
_hidden() { ! _visible "$1"; }

# The program's icon in the panel's tray: a small window of class hedit in
# the panel's strip, outside the work area (above or below it); "id x y w h".
_tray=
_find_tray() {
  local id g wx wy ww wh
  _tray=
  read -r wx wy ww wh <<<"$(desktop_workarea)"
  for id in $(xdotool search --class '^hedit$' 2>/dev/null); do
    _visible "$id" || continue
    g=$(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/{x=$4}/Absolute upper-left Y/{y=$4}/Width/{w=$2}/Height/{h=$2}END{print x, y, w, h}')
    set -- $g
    if [ "$3" -le 32 ] && [ "$4" -le 32 ] && { [ "$2" -ge $((wy + wh)) ] || [ $(($2 + $4)) -le "$wy" ]; }; then
      _tray="$id $1 $2 $3 $4"; return 0
    fi
  done
  return 1
}
_no_tray() { ! _find_tray; }

# Expects the strip ($strip) at the outer geometry "x y w" (height unchanged).
expect_place() {
  local what=$1 ex=$2 ey=$3 ew=$4
  _desktop_until 5 eval '[ "$(geom "$strip" | cut -d" " -f1-3)" = "$ex $ey $ew" ]' && return 0
  desktop_fail "$what: strip at $(geom "$strip"), expected x=$ex y=$ey w=$ew"
}

# _NET_WM_STATE of a window holds _NET_WM_STATE_SKIP_TASKBAR: no task-list entry.
off_task_list() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_TASKBAR; }

# The work area as the window manager reports it: wa_x, wa_y, wa_w, wa_h and
# wa_bottom (the first row below it).
read_workarea() {
  read -r wa_x wa_y wa_w wa_h <<<"$(desktop_workarea)"
  [ -n "$wa_h" ] || desktop_fail "no work area"
  wa_bottom=$((wa_y + wa_h))
}

# A click in the middle of the strip ($strip) gives it the keyboard focus.
focus_strip() {
  local g
  g=$(geom "$strip") || desktop_fail "the strip is gone"
  set -- $g
  xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
  sleep 0.2
}
