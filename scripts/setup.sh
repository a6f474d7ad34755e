#!/usr/bin/env bash
# Installs every Debian package the project needs, only those that are missing.
# Works as root, or as a normal user through sudo. This is the only place
# where packages are named. --fuzz adds what scripts/fuzz.sh needs.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libxcb1-dev
  # Japanese texts of Qt's own dialogs, and of the system's reasons in messages
  qt6-translations-l10n libc-l10n
  # tests and benchmarks (Qt's private headers: the accessibility tests switch
  # Qt's accessibility on without a screen reader)
  googletest libgtest-dev libgmock-dev libbenchmark-dev qt6-base-private-dev
  # Japanese faces the editor maps the Windows font names to
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk
  # desktop tests: X server, window manager, panel with tray, drivers, screenshots
  xvfb icewm tint2 xdotool x11-utils x11-xserver-utils imagemagick python3
  # desktop test of the input method
  dbus-x11 ibus ibus-anthy python3-gi
  # desktop test of the screen-reader interface: the accessibility bus and its client
  at-spi2-core python3-pyatspi
  # desktop tests under a Japanese locale: the sources localedef builds ja_JP.UTF-8 from
  locales
)
# scripts/setup.sh --packaging: also what scripts/package.sh and package-test.sh
# need to build and check the Debian package and to try it in a clean Debian 12 root.
PACKAGING_PACKAGES=(
  file debootstrap lintian desktop-file-utils appstream
)
# scripts/setup.sh --fuzz: also clang with libFuzzer and the symbolizer, for
# scripts/fuzz.sh.
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm)
if [ "${1:-}" = "--packaging" ]; then
  PACKAGES+=("${PACKAGING_PACKAGES[@]}")
elif [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=("${FUZZ_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
