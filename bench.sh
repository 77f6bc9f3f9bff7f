#!/usr/bin/env bash
# Builds the benchmarks (Release), generates the big drawings they read into
# build/bench-data when missing or older than the generator, runs every
# benchmark program and ends with one line per target:
#   target NAME: measured X, limit Y, met|not met
# Arguments are passed to every benchmark program (e.g. --benchmark_filter=FileIn).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
zv_ensure_packages
export QT_QPA_PLATFORM=offscreen

build=build/release-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BENCH=ON -DZV_TESTS=OFF >/dev/null
cmake --build "$build" -j 4

export ZV_BENCH_DATA="$PWD/build/bench-data"
mkdir -p "$ZV_BENCH_DATA"
gen() {  # NAME KIND COUNT [SEED]
  local out="$ZV_BENCH_DATA/$1.jww"
  if [ ! -f "$out" ] || [ tools/gen.cpp -nt "$out" ] || [ tests/support/JwwPlan.cpp -nt "$out" ]; then
    echo "generating $1.jww ($2, $3 objects)"
    "$build/bin/zv-gen" "$2" "$3" "$out.tmp" "${4:-1}" && mv "$out.tmp" "$out"
  fi
}
gen plan-100k plan 100000
gen plan-100k-b plan 100000 2
gen plan-1m plan 1000000
gen plan-1m-b plan 1000000 2
gen plan-5m plan 5000000
gen deep deep 1000000

log=$(mktemp)
run=
trap 'rm -f "$log"; [ -z "$run" ] || rm -rf "$run"' EXIT
# Qt wants a runtime folder; where the session gives none, one for the run.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then run=$(mktemp -d) && export XDG_RUNTIME_DIR="$run"; fi
for prog in "$build"/bench/bench_*; do
  [ -f "$prog" ] && [ -x "$prog" ] || continue
  echo
  echo "== $(basename "$prog")"
  "$prog" --benchmark_color=false "$@" | tee -a "$log"
done
echo
echo "== targets"
grep '^target ' "$log" || echo "(no target measured)"
