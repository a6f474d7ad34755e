#!/usr/bin/env bash
# Sets up, builds the program alone (Release, no tests, no benchmarks) into a
# folder of its own, build-run/ (or $HEDIT_RUN_BUILD_DIR), so that it and
# scripts/test.sh never rebuild each other's work, and starts the editor with
# the given arguments.
# Usage: scripts/run.sh [--] [file] [-J:line]    scripts/run.sh --help | --version
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${HEDIT_RUN_BUILD_DIR:-$root/build-run}
HEDIT_BUILD_DIR=$build HEDIT_BUILD_TARGETS=hedit "$root/scripts/build.sh" Release -DBUILD_TESTING=OFF
# --help and --version need no display.
for arg in "$@"; do
  case $arg in
    --) break ;;
    --help | --version) exec "$build/bin/hedit" "$@" ;;
  esac
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display. Start the editor under a virtual X server instead:" >&2
  echo "  xvfb-run -a -s '-screen 0 1280x800x24' $build/bin/hedit $*" >&2
  exit 1
fi
exec "$build/bin/hedit" "$@"
