#!/usr/bin/env bash
# Installs every Debian package Ovalin needs to build, run, test and benchmark.
# Runs apt-get as root, through sudo otherwise; does nothing when all are present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev
  qt6-base-dev libqt6svg6 libgl-dev libfontconfig-dev libfreetype-dev
  opentype-sanitizer python3-fonttools
  fonts-dejavu-core fonts-freefont-ttf fonts-droid-fallback fonts-open-sans
  xvfb xauth potrace poppler-utils imagemagick
  desktop-file-utils appstream man-db groff-base
  libharfbuzz-bin fonts-dejavu-extra fonts-lohit-deva fonts-hosny-amiri
  libwoff-dev woff2 libttfautohint-dev ttfautohint zlib1g-dev openbox
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
