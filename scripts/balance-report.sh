#!/usr/bin/env bash
# Plays every hand (on both arms) across every map headless with the autoplay player and writes a report of
# the runs: balance.md (a table hand x map: won or lost, seconds, kills, shots) and balance.svg (a heat map of
# the same). The hands are the ones the game offers (pellara --list-hands), the maps the ones in assets/Maps.
#   scripts/balance-report.sh                      one process per core, report in the current folder
#   scripts/balance-report.sh -j 4 -o out/         four processes, report in out/
#   scripts/balance-report.sh --program PATH       plays with an existing pellara build
#   scripts/balance-report.sh --hands crab,yeti --maps 1,2    a part of the table
# Builds the Release program (build-release/) when no --program is given; $PELLARA_ASSETS plays another assets
# folder (the maps and the hands are read from it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

jobs=$(nproc)
out=.
program=
seed=1
only_hands=
only_maps=
usage() { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="${2:?-j needs a number}"; shift 2 ;;
    -o) out="${2:?-o needs a folder}"; shift 2 ;;
    --program) program="${2:?--program needs a path}"; shift 2 ;;
    --seed) seed="${2:?--seed needs a number}"; shift 2 ;;
    --hands) only_hands="${2:?--hands needs names}"; shift 2 ;;
    --maps) only_maps="${2:?--maps needs numbers}"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "balance-report: unknown option '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
case "$jobs" in ''|*[!0-9]*|0) echo "balance-report: -j needs a whole number from 1, not '$jobs'" >&2; exit 2 ;; esac
case "$seed" in ''|*[!0-9]*) echo "balance-report: --seed needs a whole number, not '$seed'" >&2; exit 2 ;; esac

if [ -z "$program" ]; then
  cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DPELLARA_TESTS=OFF -DPELLARA_BENCH=OFF >/dev/null
  cmake --build "$root/build-release" -j "$jobs" --target pellara >/dev/null
  program="$root/build-release/app/pellara"
fi
[ -x "$program" ] || { echo "balance-report: no program at '$program'" >&2; exit 2; }
assets="${PELLARA_ASSETS:-$root/assets}"

mkdir -p "$out"
work="$(mktemp -d "${TMPDIR:-/tmp}/pellara-balance.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The hands, "index name" per line, as the game lists them; the maps, Map0 up to the first gap.
"$program" --headless --list-hands --assets "$assets" --data-dir "$work/list" --log-level error >"$work/hands"
if [ -n "$only_hands" ]; then
  tr ',' '\n' <<<"$only_hands" | while read -r want; do
    awk -v w="$want" '$1 == w || $2 == tolower(w) { print; found = 1 } END { exit !found }' "$work/hands" ||
      { echo "balance-report: no hand '$want'" >&2; exit 2; }
  done >"$work/hands.only"
  mv "$work/hands.only" "$work/hands"
fi
maps=0
while [ -f "$assets/Maps/Map$maps.prefab" ]; do maps=$((maps + 1)); done
[ "$maps" -gt 0 ] || { echo "balance-report: no maps in $assets/Maps" >&2; exit 1; }
if [ -n "$only_maps" ]; then levels=$(tr ',' ' ' <<<"$only_maps"); else levels=$(seq 1 "$maps"); fi
for level in $levels; do
  case "$level" in ''|*[!0-9]*|0) echo "balance-report: --maps takes numbers from 1 to $maps, not '$level'" >&2; exit 2 ;; esac
  [ "$level" -le "$maps" ] || { echo "balance-report: there are $maps maps, not $level" >&2; exit 2; }
done

# One job per hand and map: "index name level".
while read -r index name; do
  for level in $levels; do echo "$index $name $level"; done
done <"$work/hands" >"$work/jobs"
total=$(wc -l <"$work/jobs")
echo "balance-report: $total levels ($(wc -l <"$work/hands") hands x $(wc -w <<<"$levels") maps), $jobs at a time"

# Each run: one level, a frame cap of ten minutes of play at 60 frames per second, and a wall-clock guard.
export program assets work seed
play() {
  local index=$1 name=$2 level=$3
  local line
  line=$(LP_NUM_THREADS=1 timeout --foreground 1800 "$program" --headless --autoplay 1 --level "$level" --hands "$index,$index" \
           --seed "$seed" --frames 36000 --assets "$assets" --data-dir "$work/run-$index-$level" --log-level error \
           2>/dev/null | grep -E '^autoplay: level [0-9]+ (won|lost) ' | tail -n 1) || true
  rm -rf "$work/run-$index-$level"
  echo "$index $name $level ${line:-none}" >"$work/result-$index-$level"
  echo "  $name, map $level: ${line:-no result}"
}
export -f play
xargs -P "$jobs" -L 1 bash -c 'play "$@"' _ <"$work/jobs"

# Results: "index name level outcome seconds kills shots", in hand then map order.
while read -r index name level; do
  cat "$work/result-$index-$level"
done <"$work/jobs" | awk '{
    outcome = "none"; secs = ""; kills = ""; shots = ""
    for (i = 4; i <= NF; i++) {
      if ($i == "won" || $i == "lost") { outcome = $i; secs = $(i + 2) }
      if ($i == "kills") kills = $(i + 1) + 0
      if ($i == "shots") shots = $(i + 1) + 0
    }
    print $1, $2, $3, outcome, secs, kills, shots
  }' >"$work/results"

awk -v levels="$levels" -v seed="$seed" -v program="$(basename "$program")" -f - "$work/results" >"$out/balance.md" <<'AWK'
BEGIN { n = split(levels, L, " ") }
{ key = $1 SUBSEP $3; hand[$1] = $2; outcome[key] = $4; secs[key] = $5; kills[key] = $6; shots[key] = $7
  if (!($1 in seen)) { seen[$1] = 1; order[++hands] = $1 } }
END {
  print "# Balance report"
  print ""
  print "Every hand on both arms, one level per map, played headless by the autoplay player (seed " seed ")."
  print "A cell: won or lost, seconds of play, kills / shots."
  print ""
  head = "| hand |"; rule = "|---|"
  for (j = 1; j <= n; j++) { head = head " map " L[j] " |"; rule = rule "---|" }
  print head; print rule
  for (i = 1; i <= hands; i++) {
    h = order[i]; row = "| " hand[h] " |"; w = 0
    for (j = 1; j <= n; j++) {
      k = h SUBSEP L[j]
      if (outcome[k] == "none") cell = "no result"
      else cell = outcome[k] " " secs[k] " s, " kills[k] "/" shots[k]
      if (outcome[k] == "won") { cell = "**" cell "**"; w++ }
      row = row " " cell " |"
    }
    print row
    wins[h] = w
  }
  print ""
  print "| hand | maps won |"
  print "|---|---|"
  for (i = 1; i <= hands; i++) print "| " hand[order[i]] " | " wins[order[i]] " of " n " |"
}
AWK

# The heat map: green for a win (lighter the quicker against the map's other wins), red for a loss (darker
# with fewer kills), grey for no result.
awk -v levels="$levels" -f - "$work/results" >"$out/balance.svg" <<'AWK'
BEGIN { n = split(levels, L, " ") }
{ key = $1 SUBSEP $3; hand[$1] = $2; outcome[key] = $4; secs[key] = $5 + 0; kills[key] = $6 + 0; shots[key] = $7 + 0
  if (!($1 in seen)) { seen[$1] = 1; order[++hands] = $1 }
  if ($4 == "won") { if (!($3 in lo) || $5 + 0 < lo[$3]) lo[$3] = $5 + 0; if (!($3 in hi) || $5 + 0 > hi[$3]) hi[$3] = $5 + 0 }
  if ($6 + 0 > most[$3]) most[$3] = $6 + 0 }
function hex(v) { v = int(v); if (v < 0) v = 0; if (v > 255) v = 255; return sprintf("%02x", v) }
END {
  cw = 78; ch = 34; left = 96; top = 40
  W = left + n * cw + 10; if (W < 560) W = 560; H = top + hands * ch + 10
  printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" font-family=\"sans-serif\" font-size=\"11\">\n", W, H
  printf "<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", W, H
  printf "<text x=\"%d\" y=\"16\" font-size=\"13\" font-weight=\"bold\">Hand x map: won (green, lighter = quicker), lost (red, darker = fewer kills)</text>\n", 4
  for (j = 1; j <= n; j++) printf "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">map %s</text>\n", left + (j - 0.5) * cw, top - 6, L[j]
  for (i = 1; i <= hands; i++) {
    h = order[i]; y = top + (i - 1) * ch
    printf "<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%s</text>\n", left - 6, y + ch / 2 + 4, hand[h]
    for (j = 1; j <= n; j++) {
      k = h SUBSEP L[j]; x = left + (j - 1) * cw
      if (outcome[k] == "won") {
        span = hi[L[j]] - lo[L[j]]; t = span > 0 ? (secs[k] - lo[L[j]]) / span : 0
        fill = "#" hex(120 - 90 * t) hex(200 - 70 * t) hex(120 - 90 * t); label = secs[k] " s"
      } else if (outcome[k] == "lost") {
        f = most[L[j]] > 0 ? kills[k] / most[L[j]] : 0
        fill = "#" hex(140 + 100 * f) hex(30 + 90 * f) hex(30 + 90 * f); label = "lost " kills[k]
      } else { fill = "#bbbbbb"; label = "none" }
      printf "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"#ffffff\"><title>%s, map %s: %s %s s, kills %s, shots %s</title></rect>\n", x, y, cw, ch, fill, hand[h], L[j], outcome[k], secs[k], kills[k], shots[k]
      printf "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" fill=\"#ffffff\">%s</text>\n", x + cw / 2, y + ch / 2 + 4, label
    }
  }
  printf "</svg>\n"
}
AWK
echo "balance-report: wrote $out/balance.md and $out/balance.svg"
