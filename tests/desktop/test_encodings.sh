#!/usr/bin/env bash
# Japanese files in every encoding, through the real program: an EUC-JP, a
# JIS and a UTF-16 file open, are saved back byte for byte after an edit and
# its undo, and in their encoding after an edit; ファイル → 文字コード(K) →
# 保存する文字コード writes the next save in another encoding, and
# 指定して開き直す reads the file again as the encoding chosen. The status
# panel is in the screenshots (encodings-*.png).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

hex() { od -An -tx1 | tr -d ' \n'; }
bytes_are() { [ "$(hex < "$1")" = "$(printf '%b' "$2" | hex)" ]; }

# Opens the file, waits for its window; its id in w.
open_file() {
  desktop_start_editor "$1"
  w=$(desktop_wait_window '^ひそりエディタ$' 20) || desktop_fail "no window for $1"
  xdotool windowactivate --sync "$w" >/dev/null 2>&1
  sleep 0.3
}
close_editor() {
  desktop_close_window "$w"
  desktop_wait_exit "$HEDIT_PID" 15 || desktop_fail "the editor did not end ($1)"
}
# ファイル → 文字コード(K) → the submenu (0 指定して開き直す, 1 保存する文字コード)
# → the encoding at that place (0 Shift-JIS, 1 EUC-JP, 2 JIS, 3 UTF-8, ...).
choose_encoding() {
  xdotool key --window "$w" --delay 120 alt+f k
  local i
  for ((i = 0; i < $1; i++)); do xdotool key --delay 120 Down; done
  xdotool key --delay 120 Right
  for ((i = 0; i < $2; i++)); do xdotool key --delay 120 Down; done
  desktop_screenshot "encodings-menu-$1-$2" >/dev/null
  xdotool key --delay 120 Return
  sleep 0.3
}
type_at_start() {
  xdotool key --window "$w" ctrl+t
  xdotool type --window "$w" --delay 40 "$1"
  desktop_wait_title "$w" "$2 - ひそりエディタ （更新）" || desktop_fail "typing did not mark $2 modified"
}
save() {
  xdotool key --window "$w" ctrl+s
  desktop_wait_title "$w" "$1 - ひそりエディタ" || desktop_fail "saving $1 left the caption '$(desktop_window_name "$w")'"
}

desktop_new_profile

# ---- Each encoding: opened, written back as it was, and after an edit --------------
#      name      bytes                                                           after typing "ok"
cases=(
  "euc.txt;\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8\n\xad\xa1\n;ok\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8\n\xad\xa1\n"
  "jis.txt;\x1b\$BF|K\\\\8l\$N%F%-%9%H\x1b(B\r\n;ok\x1b\$BF|K\\\\8l\$N%F%-%9%H\x1b(B\r\n"
  "utf16.txt;\xff\xfe\xe5\x65\x2c\x67\x9e\x8a\x0a\x00;\xff\xfeo\x00k\x00\xe5\x65\x2c\x67\x9e\x8a\x0a\x00"
)
for c in "${cases[@]}"; do
  IFS=';' read -r name original edited <<<"$c"
  doc="$HEDIT_PROFILE/$name"
  printf '%b' "$original" > "$doc"
  open_file "$doc"
  desktop_screenshot "encodings-${name%.txt}" >/dev/null
  # An edit undone, then saved: the same bytes.
  type_at_start x "$doc"
  xdotool key --window "$w" BackSpace
  save "$doc"
  bytes_are "$doc" "$original" || desktop_fail "$name saved after an undone edit holds $(hex < "$doc")"
  type_at_start ok "$doc"
  save "$doc"
  bytes_are "$doc" "$edited" || desktop_fail "$name saved after an edit holds $(hex < "$doc")"
  close_editor "$name"
done

# ---- 保存する文字コード: the EUC-JP file written as UTF-8 ------------------------------
doc="$HEDIT_PROFILE/euc.txt"
printf '\xc6\xfc\xcb\xdc\n' > "$doc"
open_file "$doc"
choose_encoding 1 3
desktop_wait_title "$w" "$doc - ひそりエディタ （更新）" || desktop_fail "choosing the save encoding did not mark the document"
desktop_screenshot encodings-save-as-utf8 >/dev/null
save "$doc"
bytes_are "$doc" '\xe6\x97\xa5\xe6\x9c\xac\n' || desktop_fail "the save as UTF-8 holds $(hex < "$doc")"
close_editor save-encoding

# ---- 指定して開き直す: half-width kana in Shift-JIS read again as EUC-JP -------------
doc="$HEDIT_PROFILE/kana.txt"
printf '\xb1\xb2\xb3\xb4' > "$doc"
open_file "$doc"
desktop_screenshot encodings-kana-shift-jis >/dev/null
choose_encoding 0 1
desktop_screenshot encodings-kana-reopened-euc >/dev/null
desktop_wait_title "$w" "$doc - ひそりエディタ" || desktop_fail "the reopen left the caption '$(desktop_window_name "$w")'"
# Written as UTF-8, the text shows what it was read as: 渦慨.
choose_encoding 1 3
save "$doc"
bytes_are "$doc" '\xe6\xb8\xa6\xe6\x85\xa8' || desktop_fail "the reopened file saved as UTF-8 holds $(hex < "$doc")"
close_editor reopen
echo "test_encodings: passed"
