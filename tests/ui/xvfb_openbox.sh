#!/bin/sh
# Runs a test program on a virtual X display whose windows a real window
# manager (openbox) frames, stacks and focuses, as on a user's desktop. The
# program starts once openbox manages the display.
# Usage: xvfb_openbox.sh <program> [arguments...]
set -eu
for tool in xvfb-run openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing: scripts/install-deps.sh installs it" >&2
    exit 1
  fi
done
ready=$(mktemp -u)
trap 'rm -f "$ready"' EXIT
export OVALIN_WM_READY="$ready"
xvfb-run -a -s "-screen 0 1600x1000x24" sh -c '
  openbox --sm-disable --startup "touch $OVALIN_WM_READY" >/dev/null 2>&1 &
  wm=$!
  tries=0
  while [ ! -e "$OVALIN_WM_READY" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$wm" 2>/dev/null; then
      echo "openbox did not start" >&2
      exit 1
    fi
    sleep 0.05
  done
  rc=0
  OVALIN_TEST_PLATFORM=xcb OVALIN_TEST_WM=openbox "$@" || rc=$?
  kill "$wm" 2>/dev/null || true
  exit "$rc"' sh "$@"
