#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh), checks it with lintian,
# desktop-file-validate and appstreamcli, then installs it with apt into a
# clean Debian 12 root made by debootstrap and uses it there as a person
# would: the installed editor, started under Xvfb by an ordinary user, opens
# a Shift-JIS file, saves a change and shows its help; a run as root writes
# nothing beside the program. Screenshots go to build-package/shots/. Last,
# the package is purged and its dependencies removed, leaving the root as
# debootstrap made it. Runs as root (debootstrap, chroot); takes a few
# minutes, most of them downloading.
# Usage: scripts/package-test.sh     (HEDIT_DEBIAN_MIRROR overrides the mirror)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${HEDIT_PACKAGE_DIR:-$root/build-package}
export HEDIT_PACKAGE_DIR=$out

fail() { echo "package-test: $*" >&2; exit 1; }
step() { echo "package-test: $*"; }

[ "$(id -u)" -eq 0 ] || fail "run as root: debootstrap and chroot need it"
"$root/scripts/setup.sh" --packaging || fail "setup failed"
deb=$("$root/scripts/package.sh" | tail -n 1)
[ -f "$deb" ] || fail "no package was built"
step "built $deb"
dpkg-deb -f "$deb" Depends

# The package's own checks.
contents=$(mktemp -d)
dpkg-deb -x "$deb" "$contents"
desktop-file-validate "$contents/usr/share/applications/hedit.desktop" ||
  fail "desktop-file-validate found faults"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml ||
  fail "appstreamcli found faults"
for size in 16 32 48 64 128 256; do
  icon=$contents/usr/share/icons/hicolor/${size}x${size}/apps/hedit.png
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] ||
    fail "no ${size}x${size} icon"
done
rm -rf "$contents"
lintian_tags=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v 'running with root privileges')
[ -z "$lintian_tags" ] || { echo "$lintian_tags"; fail "lintian reports the above"; }
step "lintian, desktop-file-validate and appstreamcli: clean"

# The mirror apt uses here (the first Debian one that is not the security archive).
mirror=${HEDIT_DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
  mirror=$(awk 'tolower($1) == "uris:" && $2 !~ /security/ { print $2; exit }' \
    /etc/apt/sources.list.d/*.sources 2>/dev/null)
fi
if [ -z "$mirror" ]; then
  mirror=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/ && $i !~ /security/) { print $i; exit } }' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n 1)
fi
[ -n "$mirror" ] || fail "no Debian mirror found in /etc/apt/sources.list*"

# The clean root, and everything that is mounted in it, goes when this script ends.
rootfs=$out/debian12-root
source "$root/scripts/desktop-session.sh"
cleanup() {
  desktop_stop
  umount "$rootfs/dev/shm" "$rootfs/proc" 2>/dev/null
  if ! mountpoint -q "$rootfs/proc" && ! mountpoint -q "$rootfs/dev/shm"; then
    rm -rf --one-file-system "$rootfs"
  fi
}
trap cleanup EXIT
trap 'exit 143' TERM HUP INT
umount "$rootfs/dev/shm" "$rootfs/proc" 2>/dev/null
rm -rf --one-file-system "$rootfs"
mkdir -p "$out/debootstrap-cache"
step "debootstrap bookworm from $mirror"
debootstrap --variant=minbase --cache-dir="$out/debootstrap-cache" bookworm "$rootfs" "$mirror" \
  >"$out/debootstrap.log" 2>&1 || { tail -n 20 "$out/debootstrap.log" >&2; fail "debootstrap failed"; }
mount -t proc proc "$rootfs/proc" || fail "cannot mount proc in the root"
mkdir -p "$rootfs/dev/shm" && mount -t tmpfs -o mode=1777 shm "$rootfs/dev/shm" ||
  fail "cannot mount /dev/shm in the root"
in_root() { chroot "$rootfs" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

packages() { in_root dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }
packages >"$out/packages-before.txt"
cp "$deb" "$rootfs/tmp/"
step "apt install ./$(basename "$deb") (no recommended packages)"
in_root apt-get update -qq >"$out/apt.log" 2>&1 || { cat "$out/apt.log" >&2; fail "apt-get update failed"; }
in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ./$(basename "$deb")" \
  >>"$out/apt.log" 2>&1 || { tail -n 30 "$out/apt.log" >&2; fail "the package did not install"; }
packages >"$out/packages-installed.txt"
step "$(comm -13 "$out/packages-before.txt" "$out/packages-installed.txt" | wc -l) packages installed with it"
in_root dpkg -L hedit | sort >"$out/hedit-files.txt"

# The editor in the root, shown on a private X desktop outside it (the X
# server's abstract socket reaches into the chroot). No platform is chosen:
# the program picks X11 itself.
desktop_start || fail "the X session did not start"
shots=$out/shots
rm -rf "$shots" && mkdir -p "$shots"
in_root useradd -m tester || fail "cannot add a user in the root"
home=$rootfs/home/tester
# 表示 (the trail byte of 表 is a backslash), CR LF, half-width kana, no final break.
printf '\x95\x5c\x8e\xa6\r\n\xb1\xb2\xb3 end' >"$home/表.txt"
chroot "$rootfs" chown tester:tester /home/tester/表.txt
bin_before=$(ls "$rootfs/usr/bin" | sort)

editor_pid=
start_editor() { # user, home, arguments...
  local user=$1 dir=$2; shift 2
  in_root sh -c "mkdir -p /tmp/runtime-$user && chown $user /tmp/runtime-$user && chmod 700 /tmp/runtime-$user"
  chroot --userspec="$user:$user" "$rootfs" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 \
    HOME="$dir" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="/tmp/runtime-$user" \
    /usr/bin/hedit "$@" >>"$out/editor.log" 2>&1 &
  editor_pid=$!
  _desktop_pids+=("$editor_pid")
}
end_editor() { # window
  desktop_close_window "$1"
  desktop_wait_exit "$editor_pid" 15 || fail "the editor did not end (code $?): $(cat "$out/editor.log")"
}
: >"$out/editor.log"

step "the installed editor opens, edits and saves a file"
start_editor tester /home/tester /home/tester/表.txt
w=$(desktop_wait_window '^ひそりエディタ$' 30) || fail "no main window: $(cat "$out/editor.log")"
xdotool windowactivate --sync "$w" >/dev/null 2>&1
xdotool key --window "$w" ctrl+t
xdotool type --window "$w" --delay 30 'abc'
desktop_wait_title "$w" "/home/tester/表.txt - ひそりエディタ （更新）" ||
  fail "caption after typing is '$(desktop_window_name "$w")'"
xdotool key --window "$w" ctrl+s
desktop_wait_title "$w" "/home/tester/表.txt - ひそりエディタ" ||
  fail "caption after saving is '$(desktop_window_name "$w")'"
[ "$(od -An -tx1 <"$home/表.txt")" = "$(printf 'abc\x95\x5c\x8e\xa6\r\n\xb1\xb2\xb3 end' | od -An -tx1)" ] ||
  fail "the saved bytes differ: $(od -An -tx1 <"$home/表.txt")"
HEDIT_SHOTS_DIR=$shots desktop_screenshot installed-editor

step "its help comes from the data folder"
xdotool key --window "$w" alt+h
sleep 0.3
xdotool key --clearmodifiers h
help=$(desktop_wait_window '^ひそりエディタ ヘルプ$' 15) ||
  fail "no help window (windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'))"
HEDIT_SHOTS_DIR=$shots desktop_screenshot installed-help
desktop_close_window "$help"
end_editor "$w"
[ -f "$home/.config/hedit/HEdit.Ini" ] || fail "the settings are not in ~/.config/hedit"

step "run by root, it writes nothing beside itself"
start_editor root /root
w=$(desktop_wait_window '^ひそりエディタ$' 30) || fail "no main window for root: $(cat "$out/editor.log")"
end_editor "$w"
[ "$(ls "$rootfs/usr/bin" | sort)" = "$bin_before" ] || fail "files appeared in /usr/bin: $(ls "$rootfs/usr/bin" | sort | comm -13 <(echo "$bin_before") -)"
[ -f "$rootfs/root/.config/hedit/HEdit.Ini" ] || fail "root's settings are not in /root/.config/hedit"

step "purge, then remove what it pulled in"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y hedit >>"$out/apt.log" 2>&1 || fail "apt-get purge failed"
[ -z "$(in_root dpkg-query -W -f '${db:Status-Abbrev}' hedit 2>/dev/null | tr -d ' ')" ] ||
  [ "$(in_root dpkg-query -W -f '${db:Status-Abbrev}' hedit 2>/dev/null | tr -d ' ')" = un ] ||
  fail "hedit is still known to dpkg: $(in_root dpkg-query -W -f '${db:Status-Abbrev}' hedit)"
while read -r path; do
  [ -d "$rootfs$path" ] && continue
  [ -e "$rootfs$path" ] && fail "$path is left behind"
done <"$out/hedit-files.txt"
[ ! -e "$rootfs/usr/share/hedit" ] || fail "/usr/share/hedit is left behind"
in_root env DEBIAN_FRONTEND=noninteractive apt-get autoremove --purge -y >>"$out/apt.log" 2>&1 || fail "autoremove failed"
packages >"$out/packages-after.txt"
cmp -s "$out/packages-before.txt" "$out/packages-after.txt" ||
  fail "the root's packages differ from debootstrap's: $(diff "$out/packages-before.txt" "$out/packages-after.txt" | tr '\n' ' ')"
step "screenshots in $shots"
echo "package-test: 1 passed, 0 failed"
