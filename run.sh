#!/usr/bin/env bash
# Installs what is missing, builds the program and its tools (Release) and
# starts the program.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
zv_ensure_packages
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF >/dev/null
cmake --build build/release
exec build/release/bin/zemlovar "$@"
