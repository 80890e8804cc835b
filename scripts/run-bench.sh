#!/usr/bin/env bash
# Builds the benchmarks in Release and runs each of them.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPELLARA_TESTS=OFF -DPELLARA_BENCH=ON
cmake --build build-bench -j "$(nproc)"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
find build-bench/bench -type f -executable -name '*_bench' | sort | while read -r b; do
  echo "== $b"
  "$b" --benchmark_min_time=0.2
done
