# Sourced by the desktop tests after desktop_attach: a test run under another
# locale (HEDIT_TEST_LOCALE, e.g. ja_JP.UTF-8, whose data test_locale_ja.sh
# generates into LOCPATH) instead of the session's C.UTF-8.
if [ -n "${HEDIT_TEST_LOCALE:-}" ]; then
  export LANG=$HEDIT_TEST_LOCALE LC_ALL=$HEDIT_TEST_LOCALE
fi

# Generates the data of a locale (e.g. ja_JP.UTF-8) into the folder $1 with
# localedef from the system's locale sources (Debian's locales package), so
# that no system file changes; prints nothing. Use with LOCPATH=$1.
test_locale_generate() { # dir locale
  local dir=$1 name=$2
  [ -f "$dir/$name/LC_CTYPE" ] && return 0
  command -v localedef >/dev/null || { echo "localedef is missing" >&2; return 1; }
  mkdir -p "$dir"
  localedef -i "${name%%.*}" -f "${name#*.}" "$dir/$name" >/dev/null 2>&1 || [ -f "$dir/$name/LC_CTYPE" ] ||
    { echo "localedef could not build $name (scripts/setup.sh installs locales)" >&2; return 1; }
}
