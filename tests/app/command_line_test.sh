#!/usr/bin/env bash
# The program's own command line without a display: --help and --version
# answer on standard output and exit 0, in Japanese under a Japanese locale;
# "--" ends the options. The version it gives is the build's one version
# number, which the AppStream file, the manual page and the package's
# changelog must carry too.
# Usage: command_line_test.sh HEDIT SOURCE_DIR VERSION
set -uo pipefail
hedit=$1 source=$2 version=$3
ulimit -c 0
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# Runs hedit with no display of any kind and the given locale; sets rc.
run() {
  local lang=$1
  shift
  # Through sh, whose report of an abort goes to the error file too.
  env -i PATH="$PATH" HOME="${TMPDIR:-/tmp}" ${lang:+LANG=$lang} sh -c '"$0" "$@"' "$hedit" "$@" >"$out" 2>"$err"
  rc=$?
}

run "" --help
[ $rc -eq 0 ] || fail "--help exits $rc: $(head -c 300 "$err")"
head -n 1 "$out" | grep -q '^Usage: hedit ' || fail "--help does not start with the usage: $(head -n 1 "$out")"
grep -q -- '-J:LINE' "$out" || fail "--help does not name -J:"
[ ! -s "$err" ] || fail "--help writes to standard error: $(head -c 300 "$err")"

run ja_JP.UTF-8 --help
[ $rc -eq 0 ] || fail "--help under ja_JP exits $rc"
head -n 1 "$out" | grep -q '^使い方: hedit ' || fail "--help under ja_JP is not Japanese: $(head -n 1 "$out")"
grep -q -- '-J:行番号' "$out" || fail "the Japanese --help does not name -J:"

run C.UTF-8 notes.txt -J:3 --version
[ $rc -eq 0 ] || fail "--version after a file exits $rc"
[ "$(cat "$out")" = "hedit $version" ] || fail "--version gives '$(cat "$out")', not 'hedit $version'"

run "" -- --help
[ $rc -ne 0 ] && ! grep -q 'Usage' "$out" ||
  fail "after --, --help is a file's name (it needs a display, so the start fails), not the usage (exit $rc)"

"$hedit" --help >/dev/full 2>"$err"
rc=$?
[ $rc -ne 0 ] || fail "--help into a full disk exits 0"
[ -s "$err" ] || fail "--help into a full disk says nothing"

# The one version number, wherever it is shown.
metainfo=$(grep -o '<release version="[^"]*"' "$source/resources/org.hisori.hedit.metainfo.xml" | head -n 1)
[ "$metainfo" = "<release version=\"$version\"" ] ||
  fail "the AppStream file's newest release is $metainfo, not $version"
head -n 1 "$source/resources/hedit.1" | grep -q "\"hedit $version\"" ||
  fail "the manual page's header does not say hedit $version: $(head -n 1 "$source/resources/hedit.1")"
head -n 1 "$source/packaging/changelog" | grep -q "^hedit ($version) " ||
  fail "packaging/changelog does not start with version $version"

if [ $failures -ne 0 ]; then
  echo "command line: $failures failure(s)" >&2
  exit 1
fi
echo "command line: all checks passed"
