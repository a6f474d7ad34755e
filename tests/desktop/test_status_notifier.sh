#!/usr/bin/env bash
# The compact mode's icon where the desktop's tray is a StatusNotifierItem
# host on the session bus (KDE Plasma, GNOME's AppIndicator extension,
# waybar), not an X11 tray: on a private session bus with Debian's
# status-notifier-watcher and a host that registers with it, and a panel
# without an X11 tray, Ctrl+M puts the icon there with its tip and picture,
# no error box comes, the icon's activation brings a strip hidden by 最小化
# back, and leaving the mode takes the icon out again.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
source "$root/tests/desktop/compact-desktop.sh"
desktop_attach || exit 1
export PATH="/usr/bin:$PATH" # the system's Python with its gi bindings

command -v status-notifier-watcher >/dev/null ||
  desktop_fail "status-notifier-watcher is missing (scripts/setup.sh installs it)"
desktop_panel_at bottom "$DESKTOP_PANEL" without-tray || desktop_fail "the panel kept its X11 tray"
desktop_new_profile
bus=$HEDIT_PROFILE/bus
mkdir -p "$bus"

desktop_bus_start "$bus"
started=$?
_desktop_pids+=($DESKTOP_BUS_PID)
[ $started -eq 0 ] || desktop_fail "$DESKTOP_BUS_ERROR"

status-notifier-watcher >"$bus/watcher.log" 2>&1 &
_desktop_pids+=($!)

# sni.py host: stands in for the panel, registered with the watcher while it
# runs. sni.py ask WHAT: hostRegistered, items (one per line), tip and icon
# (of the first item), activate (the first item, as a left click does).
cat >"$bus/sni.py" <<'PY'
import os, sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
W = ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher")

def call(dest, path, iface, method, args=None):
    return bus.call_sync(dest, path, iface, method, args, None, 0, 5000, None).unpack()

def prop(dest, path, iface, name):
    return call(dest, path, "org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (iface, name)))[0]

def items():
    return prop(*W, "RegisteredStatusNotifierItems")

def first():
    entry = items()[0]
    # "service/path" or a bare service whose item sits at the usual path
    service, slash, path = entry.partition("/")
    return service, "/" + path if slash else "/StatusNotifierItem"

if sys.argv[1] == "host":
    name = "org.kde.StatusNotifierHost-%d" % os.getpid()
    def owned(*_):
        call(*W, "RegisterStatusNotifierHost", GLib.Variant("(s)", (name,)))
    Gio.bus_own_name_on_connection(bus, name, 0, owned, None)
    GLib.MainLoop().run()
what = sys.argv[2]
if what == "hostRegistered":
    print("yes" if prop(*W, "IsStatusNotifierHostRegistered") else "no")
elif what == "items":
    print("\n".join(items()))
elif what == "tip":
    service, path = first()
    print(prop(service, path, "org.kde.StatusNotifierItem", "ToolTip")[2])
elif what == "icon":
    service, path = first()
    pixmaps = prop(service, path, "org.kde.StatusNotifierItem", "IconPixmap")
    name = prop(service, path, "org.kde.StatusNotifierItem", "IconName")
    print("pixmaps %d name '%s' largest %s" % (len(pixmaps), name,
          max((w for w, h, data in pixmaps if len(data) == 4 * w * h), default=0)))
elif what == "activate":
    service, path = first()
    call(service, path, "org.kde.StatusNotifierItem", "Activate", GLib.Variant("(ii)", (0, 0)))
PY
sni() { python3 "$bus/sni.py" ask "$@" 2>>"$bus/sni.log"; }
_watcher_up() { [ -n "$(sni hostRegistered)" ]; }
_desktop_until 20 _watcher_up || desktop_fail "status-notifier-watcher does not answer: $(cat "$bus/watcher.log")"
python3 "$bus/sni.py" host >"$bus/host.log" 2>&1 &
_desktop_pids+=($!)
_host_registered() { [ "$(sni hostRegistered)" = yes ]; }
_desktop_until 20 _host_registered || desktop_fail "the host did not register: $(cat "$bus/host.log" "$bus/sni.log")"
_one_item() { [ "$(sni items | grep -c .)" = 1 ]; }
_no_item() { [ -z "$(sni items)" ]; }

desktop_start_editor
main=$(desktop_wait_window '^ひそりエディタ$' 30) || desktop_fail "no main window"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
_no_item || desktop_fail "an icon before the compact mode: $(sni items)"

xdotool key --clearmodifiers ctrl+m
strip=$(wait_strip 20) || desktop_fail "no strip after Ctrl+M"
_desktop_until 20 _one_item || desktop_fail "no item at the watcher after Ctrl+M: '$(sni items)'"
[ "$(sni tip)" = "ひそりエディタ" ] || desktop_fail "the item's tip is '$(sni tip)'"
icon=$(sni icon)
case $icon in "pixmaps 0 name ''"*) desktop_fail "the item has no picture: $icon" ;; esac
echo "test_status_notifier: item $(sni items), tip $(sni tip), $icon"
# No error box: the only windows of the program are the main window (hidden) and the strip.
sleep 0.5
for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
  [ "$id" = "$strip" ] && continue
  name=$(desktop_window_name "$id")
  case $name in *ひそりエディタ*) desktop_fail "another window of the program shows: '$name' (an error box?)" ;; esac
done
shot=$(desktop_screenshot status-notifier-strip) || desktop_fail "no screenshot"
echo "test_status_notifier: screenshot $shot"

# 最小化 hides the strip, which the icon's activation brings back.
xdotool mousemove $(($(geom "$strip" | cut -d' ' -f1) + 20)) $(($(geom "$strip" | cut -d' ' -f2) + 5)) click 1
sleep 0.2
xdotool key --clearmodifiers ctrl+w
_desktop_until 10 _hidden "$strip" || desktop_fail "最小化 (Ctrl+W) did not hide the strip though the icon is there"
sni activate
_desktop_until 10 _visible "$strip" || desktop_fail "the icon's activation did not bring the strip back"

# Leaving the mode takes the icon out.
xdotool mousemove $(($(geom "$strip" | cut -d' ' -f1) + 20)) $(($(geom "$strip" | cut -d' ' -f2) + 5)) click 1
sleep 0.2
xdotool key --clearmodifiers ctrl+m
_desktop_until 20 _visible "$main" || desktop_fail "the main window did not come back"
_desktop_until 20 _no_item || desktop_fail "the item stays after leaving the mode: $(sni items)"

desktop_close_window "$main"
desktop_wait_exit "$HEDIT_PID" 15
code=$?
[ $code -eq 0 ] || desktop_fail "the editor ended with code $code"
echo "test_status_notifier: passed"
