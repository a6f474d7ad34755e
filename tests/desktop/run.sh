#!/usr/bin/env bash
# Runs every desktop test (tests/desktop/test_*.sh) inside one private X session.
# Usage: tests/desktop/run.sh <path to hedit>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export HEDIT_BIN=${1:?path to hedit}
pass=0; fail=0
for t in "$here"/test_*.sh; do
  [ -e "$t" ] || continue
  name=$(basename "$t" .sh)
  if bash "$t"; then
    echo "desktop: $name passed"; pass=$((pass+1))
  else
    echo "desktop: $name FAILED"; fail=$((fail+1))
  fi
done
echo "desktop: $pass passed, $fail failed"
[ $fail -eq 0 ]
