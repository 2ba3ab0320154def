#!/usr/bin/env bash
# One autoplay run as a script would make it: the real binary plays LEVEL with SEED headless on a
# fresh save. Passes only when it exits 0, its last line says the level was finished, and the
# save holds the result the way a player's finished level leaves it.
#   run_autoplay.sh QUAYSIDE LEVEL SEED
set -u
bin=$1 level=$2 seed=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" --level "$level" --autoplay --headless --seed "$seed" --data-dir "$work/data" > "$work/out.txt"
rc=$?
last=$(tail -n 1 "$work/out.txt")
echo "$last"
value() { "$bin" prefs --data-dir "$work/data" | awk -v k="$1" '$1 == k { print $2 }'; }
fail=0
[ "$rc" -eq 0 ] || { echo "FAIL: exit code $rc"; fail=1; }
[[ "$last" =~ ^level\ $level\ finished\ time\ [0-9.]+\ distance\ [0-9.]+\ angle\ [0-9.]+\ points\ ([0-9]+)$ ]] ||
  { echo "FAIL: the last line is not a finished level $level"; fail=1; }
points=${BASH_REMATCH[1]:-}
if [ "$fail" -eq 0 ]; then
  [ "$(value IstSceneLevelFinished)" = "$level" ] || { echo "FAIL: level $level not stored as finished"; fail=1; }
  [ "$(value EarnedXP)" = "$points" ] || { echo "FAIL: stored experience is not the $points points"; fail=1; }
fi
exit $fail
