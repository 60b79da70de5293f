#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#  1. the full build (core, platform, user interface, tool) and its tests;
#  2. the core tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
scripts/build.sh
(cd build && ctest --output-on-failure -j2 --timeout 900)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOVALIN_SANITIZE=ON -DOVALIN_CORE_ONLY=ON >/dev/null
cmake --build build-asan -j2
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
   ctest --output-on-failure -j2 --timeout 900 -L sanitize)
