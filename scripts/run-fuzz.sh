#!/usr/bin/env bash
# Fuzzes every data loader for a time budget, from the seeds its build lists.
#   scripts/run-fuzz.sh [BUILD_DIR [SECONDS]]   defaults: build-asan, 12 seconds per loader
# Works with both builds of the targets: the plain driver (GCC) and libFuzzer (clang, -DPELLARA_LIBFUZZER=ON).
# A crash or sanitizer report stops the script with the target's failure.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-asan}
seconds=${2:-12}
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shopt -s nullglob
targets=("$dir"/tests/fuzz/fuzz_*.seeds)
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzz: no fuzz targets in $dir (build it first)" >&2
  exit 1
fi
for seeds in "${targets[@]}"; do
  target=${seeds%.seeds}
  name=$(basename "$target")
  corpus="$work/$name"
  mkdir -p "$corpus"
  n=0
  IFS=';' read -ra list < "$seeds" || true # the list has no final newline
  for seed in "${list[@]}"; do
    for file in "$seed" "$seed"/*; do
      [ -f "$file" ] && cp "$file" "$corpus/$((n += 1))-$(basename "$file")"
    done
  done
  echo "== $name: $seconds s"
  "$target" -max_total_time="$seconds" -seed=1 "$corpus"
done
