#!/usr/bin/env bash
# Configures and builds into build/ (or $HEDIT_BUILD_DIR) with the given build type.
# Usage: scripts/build.sh [Debug|Release] [extra cmake options]
# HEDIT_GENERATOR chooses CMake's generator (default Ninja, e.g. "Unix Makefiles");
# HEDIT_BUILD_TARGETS limits the build to those targets (space-separated).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${1:-Release}
shift || true
build=${HEDIT_BUILD_DIR:-$root/build}
generator=${HEDIT_GENERATOR:-Ninja}
targets=()
if [ -n "${HEDIT_BUILD_TARGETS:-}" ]; then
  read -r -a names <<<"$HEDIT_BUILD_TARGETS"
  targets=(--target "${names[@]}")
fi
cmake -S "$root" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
