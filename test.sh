#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then runs each fuzz target for a
# short fixed time. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
zv_ensure_packages
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON -DZV_BENCH=ON >/dev/null
cmake --build build/asan -j "$jobs"

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DZV_FUZZ=ON -DZV_WITH_QT=OFF -DZV_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$jobs"

status=0
ctest --test-dir build/asan -j "$jobs" --output-on-failure || status=1
if [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ]; then
  ctest --test-dir build/fuzz -j "$jobs" --output-on-failure || status=1
fi
exit $status
