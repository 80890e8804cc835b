#!/usr/bin/env bash
# Builds the benchmarks in Release, runs each of them and prints every benchmark beside its budget, marking the
# ones over it. A benchmark states its budget as the counter "budget", in its own time unit; one whose measure
# is not its time reports it as the counter "figure" with its unit as the label. Each program's full output is
# kept in build-bench/bench-results/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPELLARA_TESTS=OFF -DPELLARA_BENCH=ON
cmake --build build-bench -j "$(nproc)"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
results=build-bench/bench-results
mkdir -p "$results"
over=0
while read -r b; do
  name=$(basename "$b")
  echo "== $name"
  "$b" --benchmark_min_time=0.2 --benchmark_out="$results/$name.json" --benchmark_out_format=json \
    > "$results/$name.txt" 2>&1 || echo "   $name failed: see $results/$name.txt"
  # The JSON writer puts one field per line and one flat object per benchmark.
  awk '
    function value(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line); return line }
    /^ *"name":/        { name = value($0) }
    /^ *"real_time":/   { time = value($0) + 0 }
    /^ *"time_unit":/   { unit = value($0) }
    /^ *"budget":/      { budget = value($0); has = 1 }
    /^ *"figure":/      { figure = value($0); fig = 1 }
    /^ *"label":/       { label = value($0) }
    /^ *"error_message":/ { error = value($0) }
    /^ *}/ {
      if (name != "" && name !~ /_(stddev|cv)$/) {
        measured = fig ? figure + 0 : time; shown = fig ? label : unit
        if (error != "")     printf "  %-66s  %s\n", name, "ERROR: " error
        else if (has) {
          mark = (measured > budget + 0) ? "  OVER BUDGET" : ""
          printf "  %-66s %10.3g %-6s budget %8.3g %-6s%s\n", name, measured, shown, budget + 0, shown, mark
          if (mark != "") overs++
        } else printf "  %-66s %10.3g %-6s (figure only)\n", name, measured, shown
      }
      name = ""; has = 0; fig = 0; label = ""; error = ""
    }
    END { exit overs > 0 ? 3 : 0 }
  ' "$results/$name.json" || over=$((over + 1))
done < <(find build-bench/bench -type f -executable -name '*_bench' | sort)
if [ "$over" -gt 0 ]; then
  echo "benchmark programs with a result over budget: $over"
else
  echo "every benchmark is within its budget"
fi
