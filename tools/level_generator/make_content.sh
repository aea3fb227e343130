#!/usr/bin/env bash
# The whole content check: draws every generated level, plays every shipped level with the
# solver, draws again what it could not win, tunes the main levels' shots to the solver's
# line, lets the casual player play every main level, and writes the solver's and the casual
# player's tables, the level files and the info table with the star thresholds of both.
#   tools/level_generator/make_content.sh        (after a build of the default preset)
#   tools/level_generator/make_content.sh stars  the casual plays and the thresholds only, for
#                                                levels and shots that stay as they are
set -euo pipefail
cd "$(dirname "$0")/../.."
tools=build/default/tools
jobs=${JOBS:-8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Copies, so that a rebuild during the run does not change the tools under it.
cp $tools/level_generator/level_generator $tools/level_solver/level_solver "$work/"
gen=$work/level_generator
sol=$work/level_solver
table=tools/level_solver/solved_levels.csv
casual=tools/level_solver/casual_levels.csv
plays=3
start=$(date +%s)

# solve MODE IDFILE OUT: plays the listed levels, eight processes at a time.
solve() {
  xargs -a "$2" -n 40 -P "$jobs" "$sol" --mode "$1" | cut -d, -f1-7 | sort -t, -k1,1n -k2,2n > "$3"
}
# merge OUT IN...: the last row of each level wins (OUT may be one of the inputs).
merge() {
  local out=$1; shift
  cat "$@" | awk -F, '{ row[$1","$2] = $0 } END { for (k in row) print row[k] }' | sort -t, -k1,1n -k2,2n > "$out.new"
  mv "$out.new" "$out"
}
lost() { awk -F, '$3 == 0 { print $2 }' "$1"; }
# casual_stars: the casual player's plays of every main level the solver's table has won,
# then the info table and the stars of both tables under its thresholds.
casual_stars() {
  awk -F, '$1 == 0 && $3 == 1 { print $2 }' "$table" > "$work/casual.ids"
  xargs -a "$work/casual.ids" -n 20 -P "$jobs" "$sol" --mode 0 --casual "$plays" | cut -d, -f1-8 |
    sort -t, -k1,1n -k2,2n -k3,3n > "$work/casual.csv"
  { echo "# mode,id,play,won,shots,used,score,stars: the casual player's plays of every main level"
    cat "$work/casual.csv"; } > "$casual"
  "$gen" write
  # The stars each recorded play earns under the thresholds just written.
  "$gen" stars
  echo "casual plays: $(wc -l < "$work/casual.csv"), won: $(awk -F, '$4 == 1' "$work/casual.csv" | wc -l)"
}

if [ "${1:-}" = stars ]; then
  casual_stars
  echo "$(( $(date +%s) - start )) s"
  exit 0
fi

"$gen" write
seq 1 5500 > "$work/main.ids"
solve 0 "$work/main.ids" "$work/main.csv"
for round in 1 2 3 4; do
  lost "$work/main.csv" > "$work/lost.ids"
  [ -s "$work/lost.ids" ] || break
  echo "main levels lost (round $round): $(wc -l < "$work/lost.ids")"
  "$gen" retry --results "$work/main.csv"
  "$gen" write
  solve 0 "$work/lost.ids" "$work/retry.csv"
  merge "$work/main.csv" "$work/main.csv" "$work/retry.csv"
done
"$gen" shots --results "$work/main.csv"
"$gen" write
seq 21 5500 > "$work/tuned.ids"
solve 0 "$work/tuned.ids" "$work/tuned.csv"
merge "$work/main.csv" "$work/main.csv" "$work/tuned.csv"
lost "$work/main.csv" > "$work/lost.ids"
if [ -s "$work/lost.ids" ]; then
  echo "main levels lost with tuned shots: $(wc -l < "$work/lost.ids"), their budget restored"
  "$gen" restore --results "$work/main.csv"
  "$gen" write
  solve 0 "$work/lost.ids" "$work/restored.csv"
  merge "$work/main.csv" "$work/main.csv" "$work/restored.csv"
fi

# Challenge, plant and wow levels take their shots from the tables above.
seq 1 150 > "$work/3.ids"
seq 1 50 > "$work/4.ids"
"$gen" list --mode 5 > "$work/5.ids"
printf '10005\n10006\n10007\n' >> "$work/5.ids"
for mode in 3 4 5; do
  solve "$mode" "$work/$mode.ids" "$work/$mode.csv"
  for round in 1 2 3 4 5; do
    lost "$work/$mode.csv" > "$work/lost.ids"
    [ -s "$work/lost.ids" ] || break
    echo "mode $mode levels lost (round $round): $(wc -l < "$work/lost.ids")"
    "$gen" retry --results "$work/$mode.csv"
    "$gen" write
    solve "$mode" "$work/lost.ids" "$work/retry.csv"
    merge "$work/$mode.csv" "$work/$mode.csv" "$work/retry.csv"
  done
done

merge "$work/all.csv" "$work/main.csv" "$work/3.csv" "$work/4.csv" "$work/5.csv"
{ echo "# mode,id,won,shots,used,score,stars: the solver's play of every shipped level"; cat "$work/all.csv"; } > "$table"
casual_stars
echo "levels: $(wc -l < "$work/all.csv"), lost: $(awk -F, '$3 == 0' "$work/all.csv" | wc -l), $(( $(date +%s) - start )) s"
