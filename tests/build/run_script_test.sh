#!/usr/bin/env bash
# scripts/run.sh builds the program alone, in a folder of its own, and a
# second run builds nothing; the test build's folder is left as it was.
# Usage: run_script_test.sh RUN_BUILD_DIR TEST_BUILD_DIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
run=${1:?run build folder} tests=${2:?test build folder}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
before=$(md5sum "$tests/.ninja_log" 2>/dev/null)

env -u DISPLAY -u WAYLAND_DISPLAY HEDIT_RUN_BUILD_DIR="$run" "$root/scripts/run.sh" --version >"$log" 2>&1 ||
  fail "run.sh --version fails: $(tail -n 20 "$log")"
grep -q '^hedit ' "$log" || fail "run.sh --version gives no version: $(tail -n 5 "$log")"
ls "$run/bin" | grep -Eq '^(test_|hedit_bench|fuzz_)' && fail "run.sh built more than the program: $(ls "$run/bin")"
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$run/CMakeCache.txt" || fail "run.sh's build is not Release"

env -u DISPLAY -u WAYLAND_DISPLAY HEDIT_RUN_BUILD_DIR="$run" "$root/scripts/run.sh" >"$log" 2>&1
[ $? -ne 0 ] || fail "run.sh without a display exits 0"
grep -q 'no work to do' "$log" || fail "a second run.sh rebuilds: $(head -n 5 "$log")"
grep -q 'xvfb-run' "$log" || fail "run.sh without a display does not say how to start under xvfb-run"
[ "$(md5sum "$tests/.ninja_log" 2>/dev/null)" = "$before" ] || fail "run.sh touched the test build in $tests"

if [ $failures -ne 0 ]; then
  echo "run script: $failures failure(s)" >&2
  exit 1
fi
echo "run script: all checks passed"
