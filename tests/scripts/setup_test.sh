#!/usr/bin/env bash
# scripts/setup.sh against stand-ins for dpkg-query, apt-get and sudo: a
# package whose triggers are pending counts as installed, apt waits for
# dpkg's lock with its own timeout, and an update that finds the package
# lists locked by another apt is tried again until the lock is free.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir "$work/bin"
# dpkg-query -W -f=FORMAT NAME: the status of NAME from $work/status ("name
# abbrev" lines); "ii " for every other package.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
name=${!#}
line=$(grep "^$name " "$STUB_DIR/status")
if [ -z "$line" ]; then printf 'ii '; exit 0; fi
abbrev=${line#* }
[ "$abbrev" = "absent" ] && { echo "dpkg-query: no packages found matching $name" >&2; exit 1; }
printf '%s' "$abbrev"
STUB
# apt-get: logs its arguments; "update" fails with apt's lock message as
# often as $work/locked_updates says, or with another error when
# $work/broken exists.
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STUB_DIR/apt.log"
case " $* " in
  *" update "*)
    if [ -e "$STUB_DIR/broken" ]; then echo "E: The repository is not signed." >&2; exit 100; fi
    n=$(cat "$STUB_DIR/locked_updates" 2>/dev/null || echo 0)
    if [ "$n" -gt 0 ]; then
      echo $((n - 1)) >"$STUB_DIR/locked_updates"
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      exit 100
    fi ;;
esac
exit 0
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
export STUB_DIR=$work PATH="$work/bin:$PATH"

# Runs setup.sh with the given package states; sets rc.
setup() {
  printf '%s\n' "$@" >"$work/status"
  rm -f "$work/apt.log"
  "$root/scripts/setup.sh" >"$work/out" 2>&1
  rc=$?
}
calls() { if [ -e "$work/apt.log" ]; then grep -c -- "$1" "$work/apt.log"; else echo 0; fi; }

setup "cmake it " "xvfb iW " "icewm hi "
[ $rc -eq 0 ] || fail "installed packages with pending triggers: setup exits $rc: $(cat "$work/out")"
[ ! -e "$work/apt.log" ] || fail "apt runs though every package is installed: $(cat "$work/apt.log")"

setup "cmake iU " "xvfb absent" "tint2 iF " "icewm iiR"
[ $rc -eq 0 ] || fail "setup of missing packages exits $rc: $(cat "$work/out")"
install=$(grep ' install ' "$work/apt.log")
for p in cmake xvfb tint2 icewm; do
  grep -q " $p\b" <<<"$install" || fail "$p (unpacked, absent, half-configured or to be reinstalled) is not installed: $install"
done
grep -q ' ninja-build' <<<"$install" && fail "an installed package is installed again: $install"
[ "$(calls 'DPkg::Lock::Timeout=')" -eq 2 ] || fail "update and install do not both wait for dpkg's lock: $(cat "$work/apt.log")"

echo 2 >"$work/locked_updates"
setup "cmake absent"
[ $rc -eq 0 ] || fail "setup gives up while another apt updates the lists (exit $rc): $(cat "$work/out")"
[ "$(calls ' update')" -eq 3 ] || fail "the update is not tried until the lists are free: $(cat "$work/apt.log")"
[ "$(calls ' install ')" -eq 1 ] || fail "no install after the lists were updated"

echo 1000 >"$work/locked_updates"
HEDIT_APT_LOCK_TIMEOUT=2 setup "cmake absent"
[ $rc -ne 0 ] || fail "setup succeeds though the lists stayed locked past the timeout"
[ "$(calls ' install ')" -eq 0 ] || fail "install runs after a failed update"
grep -q 'DPkg::Lock::Timeout=2' "$work/apt.log" || fail "HEDIT_APT_LOCK_TIMEOUT does not reach apt"
rm -f "$work/locked_updates"

touch "$work/broken"
setup "cmake absent"
[ $rc -ne 0 ] || fail "a failed update passes for a success"
[ "$(calls ' update')" -eq 1 ] || fail "an update that fails for another reason than the lock is tried again"
grep -q 'not signed' "$work/out" || fail "apt's error is not shown: $(cat "$work/out")"
rm -f "$work/broken"

if [ $failures -ne 0 ]; then
  echo "setup: $failures failure(s)" >&2
  exit 1
fi
echo "setup: all checks passed"
