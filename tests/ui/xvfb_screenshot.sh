#!/bin/sh
# Starts the program on a real (virtual) X display with a font, lets it grab
# its own main window after the first paint, and keeps the image.
# Usage: xvfb_screenshot.sh <ovalin> <screenshot.png> [font]
set -eu
program=$1
shot=$2
font=${3:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
# A copy: the backup made on opening goes beside the file, never into a
# system fonts folder (the tests may run as root).
cp "$font" "$home/font.ttf"
font=$home/font.ttf
rm -f "$shot"

HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/runtime \
OVALIN_SCREENSHOT=$shot \
  timeout 60 xvfb-run -a -s "-screen 0 1280x900x24" "$program" "$font"

test -s "$shot"
echo "screenshot: $shot"
