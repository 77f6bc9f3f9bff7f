#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then runs each fuzz target for a
# short fixed time. Ends with the skipped and failed tests and one line each
# for the tests and the fuzz runs. Exits non-zero on any failure.
# The real drawings are looked for in ../shared/fixtures beside the checkout,
# or in the folder ZV_FIXTURES_DIR names: ZV_FIXTURES_DIR=/path ./test.sh
set -euo pipefail
fixtures=(-UZV_FIXTURES_DIR)  # the default, unless the environment names one
if [ -n "${ZV_FIXTURES_DIR:-}" ]; then fixtures=(-DZV_FIXTURES_DIR="$(realpath -m "$ZV_FIXTURES_DIR")"); fi
cd "$(dirname "$0")"
. scripts/deps.sh
zv_ensure_packages
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# The tools without sanitizers too (as run.sh builds them), for the tests
# that run them under an address-space limit.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs" --target zv-render zv-save zv-info zv-gen

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON -DZV_BENCH=ON \
      -DZV_PLAIN_TOOLS_DIR="$PWD/build/release/bin" "${fixtures[@]}" >/dev/null
cmake --build build/asan -j "$jobs"

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DZV_FUZZ=ON -DZV_WITH_QT=OFF -DZV_TESTS=OFF "${fixtures[@]}" >/dev/null
cmake --build build/fuzz -j "$jobs"

# What a run in BUILD wrote to BUILD/tests.xml, summed up (scripts/test-summary.awk).
summary() {
  local build=$1 kind=$2
  if [ -f "$build/tests.xml" ]; then
    awk -v kind="$kind" \
        -v fixtures="$(sed -n 's/^ZV_FIXTURES_DIR:PATH=//p' "$build/CMakeCache.txt")" \
        -v seconds="$(sed -n 's/^ZV_FUZZ_SECONDS:STRING=//p' "$build/CMakeCache.txt")" \
        -f scripts/test-summary.awk "$build/tests.xml" \
      || echo "$kind: the results in $build/tests.xml could not be read"
  else
    echo "$kind: ctest wrote no results"
  fi
}

status=0
# Every test has its time limit and environment (tests/support/TestEnvironment.cmake).
properties=()
for build in build/asan build/fuzz; do
  cmake -DCTEST=ctest -DBUILD="$build" -P tests/support/CheckTestProperties.cmake \
    || { properties+=("$build"); status=1; }
done
rm -f build/asan/tests.xml build/fuzz/tests.xml
ctest --test-dir build/asan -j "$jobs" --output-on-failure --output-junit tests.xml || status=1
fuzz=
if [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ]; then
  fuzz=1
  ctest --test-dir build/fuzz -j "$jobs" --output-on-failure --output-junit tests.xml || status=1
fi

echo
summary build/asan tests
if [ -n "$fuzz" ]; then summary build/fuzz fuzz; else echo "fuzz: no targets"; fi
for build in "${properties[@]}"; do echo "$build: tests without their time limit or environment (named above)"; done
exit $status
