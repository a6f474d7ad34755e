#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang and libFuzzer, ASan and UBSan
# into build-fuzz/ (or $HEDIT_FUZZ_BUILD_DIR) and runs every target for the
# given number of seconds (default 60), all at once, one process each.
# Each starts from its corpus in fuzz/corpus/<target>/; what it learns goes to
# build-fuzz/corpus/<target>/, and an input that breaks a property is kept in
# build-fuzz/findings/<target>/ and named at the end: copy it into
# fuzz/corpus/<target>/ once it is mended, so the tests replay it.
# Exits non-zero when a target found anything.
# Usage: scripts/fuzz.sh [seconds] [target...]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --fuzz || exit 1
seconds=${1:-60}
shift || true
build=${HEDIT_FUZZ_BUILD_DIR:-$root/build-fuzz}
CC=clang CXX=clang++ HEDIT_BUILD_DIR=$build "$root/scripts/build.sh" RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBUILD_TESTING=OFF -DHEDIT_BUILD_FUZZ=ON || exit 1

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  "$build/bin/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" "$root/fuzz/corpus/$t" \
    >"$build/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$')
    echo "fuzz: $t ran ${runs:-?} inputs in ${seconds}s, nothing found"
  else
    status=1
    echo "fuzz: $t FOUND an input that breaks it (log: $build/$t.log):" >&2
    ls "$build/findings/$t" >&2
  fi
done
exit $status
