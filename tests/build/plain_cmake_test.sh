#!/usr/bin/env bash
# The build as a packager runs it, with Debian's clang:
# - a plain `cmake -S . -B DIR`, no build type and no flags, is a Release
#   build and configures no benchmarks;
# - a package build as dpkg runs one (no build type, dpkg's flags in
#   CXXFLAGS, BUILD_TESTING=OFF) on a machine without GoogleTest and Google
#   Benchmark (CMake is told to find neither) configures, compiles with
#   dpkg's flags and nothing of a build type after them (no -O3, no
#   -DNDEBUG), builds no test, and its program answers --version. Warnings in
#   the project's own code are errors there.
# Usage: plain_cmake_test.sh BUILD_DIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:?build folder}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export CC=clang CXX=clang++
command -v clang++ >/dev/null || { echo "FAIL: clang++ is missing (scripts/setup.sh installs it)" >&2; exit 1; }

mkdir -p "$out"
plain=$out/plain
rm -rf "$plain"
if env -u CXXFLAGS -u CPPFLAGS cmake -S "$root" -B "$plain" -G Ninja >"$out/plain.log" 2>&1; then
  grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$plain/CMakeCache.txt" ||
    fail "a plain configure is not a Release build: $(grep '^CMAKE_BUILD_TYPE' "$plain/CMakeCache.txt")"
  grep -q 'hedit_bench' "$plain/build.ninja" && fail "a plain configure builds the benchmarks"
else
  fail "a plain configure fails: $(tail -n 20 "$out/plain.log")"
fi

package=$out/package
flags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
if CXXFLAGS=$flags cmake -S "$root" -B "$package" -G Ninja -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DHEDIT_WARNINGS_AS_ERRORS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$out/package.log" 2>&1; then
  grep -q '^CMAKE_BUILD_TYPE:STRING=$' "$package/CMakeCache.txt" ||
    fail "flags given, yet a build type was chosen: $(grep '^CMAKE_BUILD_TYPE' "$package/CMakeCache.txt")"
  grep -q '^CMAKE_CXX_COMPILER:FILEPATH=.*clang++' "$package/CMakeCache.txt" || fail "the build does not use clang"
  if cmake --build "$package" --parallel "$(nproc)" >>"$out/package.log" 2>&1; then
    python3 - "$package/compile_commands.json" "$root" <<'PY' || failures=$((failures + 1))
import json, sys
commands = [c["command"] for c in json.load(open(sys.argv[1])) if c["file"].startswith(sys.argv[2] + "/platform/")]
if not commands:
    sys.exit("FAIL: no compile command for platform/")
for c in commands:
    words = c.split()
    for want in ("-O2", "-fstack-protector-strong", "-Werror", "-Wall", "-Wextra"):
        if want not in words:
            sys.exit("FAIL: %s is missing from %s" % (want, c))
    for unwanted in ("-O3", "-DNDEBUG"):
        if unwanted in words:
            sys.exit("FAIL: %s after dpkg's flags in %s" % (unwanted, c))
PY
    ls "$package/bin" | grep -q '^test_' && fail "tests were built with BUILD_TESTING=OFF: $(ls "$package/bin")"
    "$package/bin/hedit" --version | grep -q '^hedit ' || fail "the package build's program does not answer --version"
  else
    fail "the package build with clang fails: $(grep -E 'error|warning' "$out/package.log" | head -n 20)"
  fi
else
  fail "the package configure without GoogleTest and Google Benchmark fails: $(tail -n 20 "$out/package.log")"
fi

if [ $failures -ne 0 ]; then
  echo "plain cmake: $failures failure(s)" >&2
  exit 1
fi
echo "plain cmake: all checks passed"
