#!/usr/bin/env bash
# Builds the benchmarks in Release mode and runs them; extra arguments go to
# the benchmark binary (e.g. --benchmark_filter=Open).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${HEDIT_BENCH_BUILD_DIR:-$root/build-bench}
HEDIT_BUILD_DIR=$build "$root/scripts/build.sh" Release -DBUILD_TESTING=OFF -DHEDIT_BUILD_BENCH=ON
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/hedit_bench" "$@"
