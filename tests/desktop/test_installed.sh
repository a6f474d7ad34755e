#!/usr/bin/env bash
# The program as `cmake --install` lays it out (bin/, share/hedit/): started
# with no display platform chosen it comes up on X11, finds its help file in
# the data folder, and leaves nothing beside itself in bin/.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

desktop_new_profile
prefix=$HEDIT_PROFILE/usr
cmake --install "$(dirname "$HEDIT_BIN")/.." --prefix "$prefix" >"$HEDIT_PROFILE/install.log" 2>&1 ||
  desktop_fail "cmake --install failed: $(cat "$HEDIT_PROFILE/install.log")"
[ -f "$prefix/share/hedit/Hedit.hlp" ] || desktop_fail "no help file in $prefix/share/hedit"
[ -f "$prefix/share/applications/hedit.desktop" ] || desktop_fail "no desktop entry installed"
[ -f "$prefix/share/metainfo/org.hisori.hedit.metainfo.xml" ] || desktop_fail "no AppStream metadata installed"
[ "$(ls "$prefix/bin")" = hedit ] || desktop_fail "bin/ holds $(ls "$prefix/bin" | tr '\n' ' ')"

HEDIT=$prefix/bin/hedit
HEDIT_QPA_PLATFORM= desktop_start_editor
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$w" >/dev/null 2>&1
xdotool key --window "$w" alt+h
sleep 0.3
xdotool key --clearmodifiers h
help=$(desktop_wait_window '^ひそりエディタ ヘルプ$' 15) || desktop_fail "no help window"
desktop_screenshot installed-help >/dev/null
desktop_close_window "$help"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15
code=$?
[ $code -eq 0 ] || desktop_fail "the editor ended with code $code"
[ "$(ls "$prefix/bin")" = hedit ] || desktop_fail "the editor left $(ls "$prefix/bin" | tr '\n' ' ') in bin/"
[ -f "$HEDIT_PROFILE/config/hedit/HEdit.Ini" ] || desktop_fail "the settings are not in the configuration folder"
echo "test_installed: passed"
