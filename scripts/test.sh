#!/usr/bin/env bash
# Sets up, builds and runs every test: a packager's plain CMake with clang,
# run.sh's own build, the CTest suites (offscreen), again built with ASan and
# UBSan, and the desktop tests (a private Xvfb session with a window manager
# and a panel).
# Exits non-zero when anything fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" || exit 1
build=${HEDIT_BUILD_DIR:-$root/build}
HEDIT_BUILD_DIR=$build "$root/scripts/build.sh" Debug || exit 1
# The other generator and build type too (what a packager runs): the program,
# the suite that links every folder and the benchmarks (built only, so that
# they keep compiling), with Unix Makefiles in Release, gcc's warnings as
# errors (its optimiser finds what a Debug build does not).
makefiles=${HEDIT_MAKEFILES_BUILD_DIR:-$build-makefiles}
mkdir -p "$makefiles"
HEDIT_BUILD_DIR=$makefiles HEDIT_GENERATOR="Unix Makefiles" HEDIT_BUILD_TARGETS="hedit test_app hedit_bench" \
  "$root/scripts/build.sh" Release -DHEDIT_WARNINGS_AS_ERRORS=ON -DHEDIT_BUILD_BENCH=ON >"$makefiles/build.log" 2>&1 ||
  { tail -n 40 "$makefiles/build.log" >&2; echo "test: the Unix Makefiles build failed" >&2; exit 1; }

status=0
# A packager's plain CMake, with clang, warnings as errors in the project's
# own code: the default build type, and a package build with dpkg's flags on
# a machine without GoogleTest and Google Benchmark.
"$root/tests/build/plain_cmake_test.sh" "$build-plain" || status=1
# scripts/run.sh builds the program alone, in its own folder, once.
"$root/tests/build/run_script_test.sh" "$build-run" "$build" || status=1
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)") || status=1
(cd "$makefiles" && ctest --output-on-failure -R '^app$') || status=1

# The same suites, the fuzz corpus replay among them, built with ASan and
# UBSan in a build folder of their own. Leak reports are off: Qt and the
# font libraries keep their caches until the process ends.
asan=${HEDIT_ASAN_BUILD_DIR:-$build-asan}
if HEDIT_BUILD_DIR=$asan "$root/scripts/build.sh" RelWithDebInfo -DHEDIT_SANITIZE=ON; then
  (cd "$asan" && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure --parallel "$(nproc)") || status=1
else
  status=1
fi

"$root/tests/desktop/run.sh" "$build/bin/hedit" || status=1

if [ $status -ne 0 ]; then
  echo "test: FAILED" >&2
fi
exit $status
