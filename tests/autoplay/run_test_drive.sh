#!/usr/bin/env bash
# One autoplay test drive through the real binary: MACHINE's test drive, headless, on a fresh save.
# Passes only when it exits 0, its last line says a container was moved, and the save holds no
# progress (a test drive earns nothing and finishes no level).
#   run_test_drive.sh QUAYSIDE MACHINE SEED
set -u
bin=$1 machine=$2 seed=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" --test-drive "$machine" --autoplay --headless --seed "$seed" --data-dir "$work/data" > "$work/out.txt"
rc=$?
last=$(tail -n 1 "$work/out.txt")
echo "$last"
value() { "$bin" prefs --data-dir "$work/data" | awk -v k="$1" '$1 == k { print $2 }'; }
fail=0
[ "$rc" -eq 0 ] || { echo "FAIL: exit code $rc"; fail=1; }
[[ "$last" =~ ^test\ drive\ $machine\ testdrive\ time\ [0-9.]+\ moved\ [0-9.]+$ ]] ||
  { echo "FAIL: the last line is not a test drive of $machine that moved a container"; fail=1; }
if [ "$fail" -eq 0 ]; then
  [ "$(value IstSceneLevelFinished)" = "0" ] || { echo "FAIL: a level is stored as finished"; fail=1; }
  [ "$(value EarnedXP)" = "0" ] || { echo "FAIL: the test drive earned points"; fail=1; }
fi
exit $fail
