#!/usr/bin/env bash
# Installs what is missing, checks the layout of the sources against
# .clang-format, builds, and runs every test:
#  1. the full build (core, platform, user interface, tool) and its tests;
#  2. the core tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
#  3. the tracer's tests (threads fitting side by side, cancelling at every
#     stage) under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A change whose layout drifts from .clang-format is refused.
scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen
scripts/build.sh
(cd build && ctest --output-on-failure -j2 --timeout 900)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOVALIN_SANITIZE=ON -DOVALIN_CORE_ONLY=ON >/dev/null
cmake --build build-asan -j2
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
   ctest --output-on-failure -j2 --timeout 900 -L sanitize)

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVALIN_TSAN=ON -DOVALIN_CORE_ONLY=ON >/dev/null
cmake --build build-tsan -j2 --target test_trace
# Some kernels randomise addresses more than ThreadSanitizer allows for;
# running without address randomisation avoids that where it is permitted.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "${norandom[@]}" build-tsan/tests/test_trace --gtest_brief=1
