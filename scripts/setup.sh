#!/usr/bin/env bash
# Installs every Debian package the project needs, only those that are missing.
# Works as root, or as a normal user through sudo. This is the only place
# where packages are named. --fuzz adds what scripts/fuzz.sh needs.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libxcb1-dev
  # the desktop's list of recent files (GLib's bookmark file)
  libglib2.0-dev
  # Japanese texts of Qt's own dialogs, and of the system's reasons in messages
  qt6-translations-l10n libc-l10n
  # tests and benchmarks; clang: the test command builds the program with it too;
  # Qt's private headers: the accessibility tests switch Qt's accessibility on
  # without a screen reader
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang qt6-base-private-dev
  # the typing measurement of the real program (bench/desktop-typing.sh): its
  # probe reads the window's X damage
  python3-xlib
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
  # desktop test of the tray icon as a StatusNotifierItem (the watcher)
  haskell-status-notifier-item-utils
)
# scripts/setup.sh --packaging: also what scripts/package.sh and package-test.sh
# need to build and check the Debian package and to try it in a clean Debian 12 root.
PACKAGING_PACKAGES=(
  file debootstrap lintian desktop-file-utils appstream
)
# scripts/setup.sh --fuzz: also clang's libFuzzer and the symbolizer, for
# scripts/fuzz.sh.
FUZZ_PACKAGES=(libclang-rt-14-dev llvm)
if [ "${1:-}" = "--packaging" ]; then
  PACKAGES+=("${PACKAGING_PACKAGES[@]}")
elif [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=("${FUZZ_PACKAGES[@]}")
fi

# Installed, also while dpkg still has triggers to run for it (another apt
# run that is still going): what the package holds is in place. The second
# letter of the status is i (installed), t (triggers pending) or W (triggers
# awaited); the third, an error flag, is blank.
installed() {
  case $(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null) in
    ?[itW]" ") return 0 ;;
    *) return 1 ;;
  esac
}

missing=()
for p in "${PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
# While another apt or dpkg runs (an unattended upgrade, a second setup),
# wait for it rather than fail: apt's own lock timeout, in seconds.
lock_timeout=${HEDIT_APT_LOCK_TIMEOUT:-900}
APT=(env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get -o "DPkg::Lock::Timeout=$lock_timeout")

# apt-get update waits for dpkg's lock but not for that of the package
# lists, which another update holds while it downloads: so it is tried again
# until that lock is free or the same timeout has passed.
update_package_lists() {
  local deadline=$((SECONDS + lock_timeout)) said=false out
  while true; do
    if out=$("${SUDO[@]}" "${APT[@]}" update -qq 2>&1); then
      [ -z "$out" ] || printf '%s\n' "$out" >&2
      return 0
    fi
    if ! grep -q 'Could not get lock' <<<"$out" || [ $SECONDS -ge $deadline ]; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    $said || echo "setup: another apt is updating the package lists; waiting for it" >&2
    said=true
    sleep 1
  done
}

update_package_lists
"${SUDO[@]}" "${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
