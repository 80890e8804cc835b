#!/usr/bin/env bash
# Installs what the project needs, builds the game (Release) and runs it; arguments go to the program.
#   scripts/run-game.sh                 a window when a display exists, else headless
#   scripts/run-game.sh --autoplay 3    the built-in player plays three levels
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DPELLARA_TESTS=OFF -DPELLARA_BENCH=OFF
cmake --build build-release -j "$(nproc)" --target pellara
exec ./build-release/app/pellara "$@"
