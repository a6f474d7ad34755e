#!/usr/bin/env bash
# Ctrl+C and Ctrl+V in the text fields of the find and replace dialogs, with
# real keys in the running program (whose menu shortcuts act in every window):
# a word copied in the editor is pasted into the find field and found; a text
# copied from the find field and from the replace field is pasted back into
# the editor; a word pasted into the replace field is what replaces.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

desktop_new_profile
doc="$HEDIT_PROFILE/doc.txt"
printf 'alpha beta gamma\r\ndelta\r\n' > "$doc"
desktop_start_editor "$doc"
w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no main window"
xdotool windowactivate --sync "$w" >/dev/null 2>&1

saved_is() { [ "$(od -An -tx1 < "$doc")" = "$(printf "$1" | od -An -tx1)" ]; }
save() {
  xdotool key --clearmodifiers ctrl+s
  desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "the save did not finish ($1)"
}

# "gamma" goes on the clipboard from the editor: the end of the first line,
# selected with Shift+Ctrl+Left.
xdotool key --clearmodifiers ctrl+t End shift+ctrl+Left ctrl+c
sleep 0.3

# Find: Ctrl+V pastes it, 検索 selects it in the editor, typing replaces it.
xdotool key --clearmodifiers ctrl+t ctrl+f
desktop_wait_focus '^検索$' || desktop_fail "the find dialog did not take the focus"
xdotool key --clearmodifiers ctrl+v
sleep 0.3
desktop_screenshot search-clipboard-find-pasted >/dev/null
xdotool key --clearmodifiers Return
sleep 0.3
xdotool key --clearmodifiers Escape
desktop_wait_focus 'ひそりエディタ' || desktop_fail "the main window did not get the focus back"
xdotool type --delay 30 'G'
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" ||
  desktop_fail "Ctrl+V in the find field: nothing was found (caption '$(desktop_window_name "$w")')"
save "after the find"
saved_is 'alpha beta G\r\ndelta\r\n' || desktop_fail "Ctrl+V in the find field: saved $(od -An -c < "$doc")"

# Ctrl+C in the find field: a typed text, selected, goes to the clipboard.
xdotool key --clearmodifiers ctrl+f
desktop_wait_focus '^検索$' || desktop_fail "the find dialog did not take the focus again"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 'omega'
xdotool key --clearmodifiers ctrl+a ctrl+c Escape
desktop_wait_focus 'ひそりエディタ' || desktop_fail "the main window did not get the focus back"
xdotool key --clearmodifiers ctrl+b ctrl+v
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" || desktop_fail "Ctrl+C in the find field: nothing pasted"
save "after the copy from the find field"
saved_is 'alpha beta G\r\ndelta\r\nomega' || desktop_fail "Ctrl+C in the find field: saved $(od -An -c < "$doc")"

# Replace (through its menu: Ctrl+R is 復帰): "delta" pasted into the find
# field, "beta" (copied from the editor) into the replace field.
xdotool key --clearmodifiers ctrl+t
for k in Right Right Right Right Right Right; do xdotool key --clearmodifiers $k; done
xdotool key --clearmodifiers shift+Right shift+Right shift+Right shift+Right ctrl+c   # "beta"
sleep 0.3
xdotool key --clearmodifiers ctrl+t alt+s
sleep 0.3
xdotool key --clearmodifiers r
desktop_wait_focus '^置換$' || desktop_fail "the replace dialog did not take the focus"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 'delta'
xdotool key --clearmodifiers Tab ctrl+a ctrl+v
sleep 0.3
desktop_screenshot search-clipboard-replace-pasted >/dev/null
xdotool key --clearmodifiers Tab Tab Tab space   # 置換え確認メッセージを表示する off
xdotool key --clearmodifiers Return
sleep 0.3
# Ctrl+C in the replace field (its text selected) and back into the editor.
xdotool key --clearmodifiers shift+Tab shift+Tab shift+Tab ctrl+a ctrl+c Escape
desktop_wait_focus 'ひそりエディタ' || desktop_fail "the main window did not get the focus back after replacing"
xdotool key --clearmodifiers ctrl+b ctrl+v
sleep 0.3
save "after the replace"
saved_is 'alpha beta G\r\nbeta\r\nomegabeta' || desktop_fail "replace: saved $(od -An -c < "$doc")"

desktop_close_window "$w"
desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end"
echo "test_search_clipboard: passed"
