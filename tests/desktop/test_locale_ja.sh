#!/usr/bin/env bash
# The font and message tests once more under a Japanese locale
# (ja_JP.UTF-8, generated here), where the font lists spell the IPA faces in
# Japanese: 「ＭＳ 明朝」 opens the font dialog on its own face, a face picked
# there is kept under its Latin name, and the message boxes read as in C.UTF-8.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1
source "$here/locale.sh"

export LOCPATH=$HEDIT_DESKTOP_DIR/locale
test_locale_generate "$LOCPATH" ja_JP.UTF-8 || desktop_fail "no ja_JP.UTF-8 locale"
export HEDIT_TEST_LOCALE=ja_JP.UTF-8
export HEDIT_SHOTS_DIR=${HEDIT_SHOTS_DIR:-$(dirname "$HEDIT_BIN")/../desktop-shots}/ja_JP
# The locale is the one the programs see.
[ "$(LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 date -d 2027-01-01 +%A)" = 金曜日 ] || desktop_fail "ja_JP.UTF-8 does not work"

status=0
tests=$(dirname "$HEDIT_BIN")/test_platform
if [ -x "$tests" ]; then
  desktop_new_profile
  LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 HOME="$HEDIT_PROFILE/home" XDG_CONFIG_HOME="$HEDIT_PROFILE/config" \
    XDG_RUNTIME_DIR="$HEDIT_PROFILE/runtime" QT_QPA_PLATFORM=xcb \
    "$tests" --gtest_filter='QtFileDialogs.*:MessageBox*' --gtest_brief=1 || { echo "test_locale_ja: the dialog tests failed"; status=1; }
else
  echo "test_locale_ja: $tests not built, its dialog tests skipped"
fi
for t in test_settings_dialog test_files; do
  if bash "$here/$t.sh"; then
    echo "test_locale_ja: $t passed under ja_JP.UTF-8"
  else
    echo "test_locale_ja: $t FAILED under ja_JP.UTF-8"; status=1
  fi
done
exit $status
