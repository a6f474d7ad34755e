#!/usr/bin/env bash
# Runs every desktop test (tests/desktop/test_*.sh) inside one private X
# session (scripts/desktop-session.sh): the tests find it through DISPLAY and
# HEDIT_DESKTOP_DIR, and it is stopped when this script ends.
# Usage: tests/desktop/run.sh <path to hedit>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
HEDIT_BIN=$(cd "$(dirname "${1:?path to hedit}")" && pwd)/$(basename "$1")
export HEDIT_BIN
[ -x "$HEDIT_BIN" ] || { echo "desktop: no editor at $HEDIT_BIN" >&2; exit 1; }
export HEDIT_SHOTS_DIR=${HEDIT_SHOTS_DIR:-$(dirname "$HEDIT_BIN")/../desktop-shots}

# shellcheck source=../../scripts/desktop-session.sh
source "$root/scripts/desktop-session.sh"
trap desktop_stop EXIT
trap 'exit 143' TERM HUP INT
desktop_start || { echo "desktop: the X session did not start" >&2; exit 1; }

pass=0; fail=0
for t in "$here"/test_*.sh; do
  [ -e "$t" ] || continue
  name=$(basename "$t" .sh)
  if timeout 300 bash "$t"; then
    echo "desktop: $name passed"; pass=$((pass+1))
  else
    echo "desktop: $name FAILED"; fail=$((fail+1))
  fi
done
echo "desktop: $pass passed, $fail failed"
[ $fail -eq 0 ]
