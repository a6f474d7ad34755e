#!/usr/bin/env bash
# Sets up, builds (Release) and starts the editor with the given arguments.
# Usage: scripts/run.sh [file] [-J:line]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
HEDIT_BUILD_DIR=${HEDIT_BUILD_DIR:-$root/build} "$root/scripts/build.sh" Release
build=${HEDIT_BUILD_DIR:-$root/build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display. Start the editor under a virtual X server instead:" >&2
  echo "  xvfb-run -a -s '-screen 0 1280x800x24' $build/bin/hedit $*" >&2
  exit 1
fi
exec "$build/bin/hedit" "$@"
