#!/usr/bin/env bash
# The platform services against the real desktop: the work area less the
# panel, and a tray icon whose clicks arrive as the system's mouse messages.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/desktop-session.sh"
desktop_attach || exit 1

tests=$(dirname "$HEDIT_BIN")/test_platform
if [ ! -x "$tests" ]; then
  echo "test_platform_services: $tests not built, skipped"
  exit 0
fi
desktop_new_profile
HOME="$HEDIT_PROFILE/home" XDG_CONFIG_HOME="$HEDIT_PROFILE/config" \
  XDG_RUNTIME_DIR="$HEDIT_PROFILE/runtime" QT_QPA_PLATFORM=xcb \
  "$tests" --gtest_filter='OnTheDesktop.*' --gtest_brief=1
