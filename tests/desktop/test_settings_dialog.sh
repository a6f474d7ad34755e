#!/usr/bin/env bash
# 環境設定 opened from the main menu: a pick in the text colour list and a
# font chosen in the font dialog show in the editor at once after OK, and the
# settings file holds them.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1
source "$root/tests/desktop/locale.sh"

shot() { desktop_screenshot "settings_$1" >/dev/null || desktop_fail "no screenshot $1"; }

desktop_new_profile
desktop_start_editor
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$w" >/dev/null 2>&1
desktop_type "ABCabc"

# 表示(&V) → 環境設定(&O)...
xdotool key --clearmodifiers alt+v
sleep 0.3
xdotool key o
d=$(desktop_wait_window '^環境設定$' 10) || desktop_fail "the settings dialog did not open"
eval "$(xdotool getwindowgeometry --shell "$d")"
[ "$WIDTH" = 302 ] && [ "$HEIGHT" = 344 ] || desktop_fail "dialog is ${WIDTH}x${HEIGHT}, not 302x344"
dx=$X dy=$Y
echo "test_settings_dialog: dialog at $dx,$dy"

# Every page, turned with Ctrl+Tab.
for page in 0 1 2 3 4; do
  shot "page$page"
  xdotool key ctrl+Tab
  sleep 0.3
done

# Page システムフォント関連: focus OK → Cancel → tabs → the text colour list.
xdotool key ctrl+Tab ctrl+Tab
sleep 0.3
xdotool key Tab Tab Tab
xdotool type --delay 60 clRed
sleep 0.3
shot "colour"

# The font: a click on the font name field opens the font dialog.
xdotool mousemove $((dx + 150)) $((dy + 175)) click 1
f=$(desktop_wait_window '^フォント$' 10) || desktop_fail "the font dialog did not open"
sleep 0.5
shot "fontdialog"
echo "$f" >"$HEDIT_PROFILE/fontdialog.id"
# The face as the list spells it: in Japanese under a Japanese locale. The
# settings file keeps its Latin name either way.
case ${LANG:-} in
  ja_JP*) desktop_type "IPAゴシック" ;;
  *) xdotool type --delay 40 IPAGothic ;;
esac
xdotool key Tab Tab ctrl+a
xdotool type --delay 40 14
sleep 0.3
shot "fontchosen"
xdotool key Return
_desktop_until 10 eval "! xdotool search --onlyvisible --name '^フォント\$' >/dev/null" || desktop_fail "the font dialog did not close"
sleep 0.3
shot "afterfont"

# The confirmed font choice moved the focus to OK: Return accepts.
xdotool key Return
_desktop_until 10 eval "! xdotool search --onlyvisible --name '^環境設定\$' >/dev/null" || desktop_fail "the settings dialog did not close"
sleep 0.5
shot "applied"

ini=$HEDIT_PROFILE/config/hedit/HEdit.Ini
[ -f "$ini" ] || ini=$(find "$HEDIT_PROFILE" -name HEdit.Ini | head -n 1)
[ -f "$ini" ] || desktop_fail "no settings file was written"
grep -qi '=clRed' "$ini" || desktop_fail "the settings file lacks the text colour: $(cat "$ini")"
grep -q 'IPAGothic' "$ini" || desktop_fail "the settings file lacks the font: $(cat "$ini")"

# The editor draws its text red now.
crop=$(mktemp --suffix=.png)
import -window "$w" "$crop" || desktop_fail "cannot read the window"
red=$(convert "$crop" -fx '(r>0.6 && g<0.3 && b<0.3) ? 1 : 0' -format '%[fx:int(w*h*mean)]' info:)
rm -f "$crop"
[ "${red:-0}" -gt 20 ] || desktop_fail "no red text in the editor ($red red pixels)"

desktop_close_window "$w"
sleep 0.5
xdotool key alt+n   # 保存しない
desktop_wait_exit "$HEDIT_PID" 15
code=$?
[ $code -eq 0 ] || desktop_fail "the editor ended with code $code"
echo "test_settings_dialog: passed"
