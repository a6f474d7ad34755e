#!/usr/bin/env bash
# Configures and builds into build/ (or $HEDIT_BUILD_DIR) with the given build type.
# Usage: scripts/build.sh [Debug|Release] [extra cmake options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${1:-Release}
shift || true
build=${HEDIT_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
