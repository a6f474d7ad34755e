#!/usr/bin/env bash
# Sets up, builds and runs every test: the CTest suites (offscreen) and the
# desktop tests (a private Xvfb session with a window manager and a panel).
# Exits non-zero when anything fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" || exit 1
build=${HEDIT_BUILD_DIR:-$root/build}
HEDIT_BUILD_DIR=$build "$root/scripts/build.sh" Debug || exit 1

status=0
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)") || status=1

"$root/tests/desktop/run.sh" "$build/bin/hedit" || status=1

if [ $status -ne 0 ]; then
  echo "test: FAILED" >&2
fi
exit $status
