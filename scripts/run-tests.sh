#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test.
#   scripts/run-tests.sh             the Debug build (build-tests/)
#   scripts/run-tests.sh --sanitize  the address + undefined-behaviour sanitizer build (build-asan/)
# Further arguments go to CMake (CI adds -DPELLARA_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

dir=build-tests
flags=(-DCMAKE_BUILD_TYPE=Debug -DPELLARA_BENCH=OFF)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=build-asan
  flags+=(-DPELLARA_SANITIZE=ON)
  export ASAN_OPTIONS="strict_string_checks=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
jobs=$(nproc)
cmake -S . -B "$dir" "${flags[@]}" "$@"
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
