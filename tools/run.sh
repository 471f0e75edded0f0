#!/usr/bin/env bash
# Builds the tree for use and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPENDREL_TESTS=OFF -DPENDREL_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"

exec build/release/app/Pendrel "$@"
