#!/usr/bin/env bash
# The desktop's list of recent files (the XBEL file GTK and Qt desktops
# read, here in the profile's private XDG_DATA_HOME) gets the file the editor
# opened and, after a save, its use again; a file of /proc does not get in
# (the open refuses it, and nothing is listed for it either).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

desktop_new_profile
list=$HEDIT_PROFILE/data/recently-used.xbel
doc="$HEDIT_PROFILE/home/メモ 1.txt"
printf 'first line\r\n' >"$doc"
# The URI of the document: its UTF-8 bytes, percent-escaped but for "/".
uri="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$doc")"

# The use count of the document's entry for hedit, empty when there is none.
count() {
  python3 - "$list" "$uri" <<'PY'
import sys, xml.etree.ElementTree as ET
try:
    root = ET.parse(sys.argv[1]).getroot()
except (OSError, ET.ParseError):
    sys.exit(0)
ns = {"bookmark": "http://www.freedesktop.org/standards/desktop-bookmarks"}
for b in root.iter("bookmark"):
    if b.get("href") == sys.argv[2]:
        mime = b.find(".//mime:mime-type", {"mime": "http://www.freedesktop.org/standards/shared-mime-info"})
        for app in b.iter("{http://www.freedesktop.org/standards/desktop-bookmarks}application"):
            if app.get("name") == "hedit":
                print(app.get("count"), mime.get("type") if mime is not None else "no-mime")
PY
}

desktop_start_editor "$doc"
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
_listed_once() { [ "$(count)" = "1 text/plain" ]; }
_desktop_until 10 _listed_once || desktop_fail "after the open the list has '$(count)' for $uri: $(cat "$list" 2>&1)"

xdotool windowactivate --sync "$w" >/dev/null 2>&1
xdotool key --clearmodifiers End
desktop_type "x"
xdotool key --clearmodifiers ctrl+s
_listed_twice() { [ "$(count)" = "2 text/plain" ]; }
_desktop_until 10 _listed_twice || desktop_fail "after the save the list has '$(count)' for $uri"
grep -q 'x' "$doc" || desktop_fail "the save did not write the document"
desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"

# A file of the kernel is not listed.
before=$(md5sum <"$list")
desktop_start_editor /proc/version
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no window for /proc/version"
sleep 1
[ "$(md5sum <"$list")" = "$before" ] || desktop_fail "/proc/version went into the list: $(grep -o 'href="[^"]*"' "$list")"
desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"
echo "test_recent_files: passed"
