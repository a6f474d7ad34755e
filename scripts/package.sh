#!/usr/bin/env bash
# Builds the Debian package hedit_<version>_amd64.deb (CPack's DEB generator)
# into build-package/ (or $HEDIT_PACKAGE_DIR) and prints its path.
# Installs with: apt install ./build-package/hedit_<version>_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --packaging
out=${HEDIT_PACKAGE_DIR:-$root/build-package}
build=$out/build
mkdir -p "$out"

# Debian's compiler and linker flags, hardening included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DHEDIT_DEBIAN_PACKAGE=ON \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$out"/hedit_*.deb
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") ||
  { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/hedit_*_amd64.deb)
echo "$deb"
