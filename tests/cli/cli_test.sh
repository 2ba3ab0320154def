#!/usr/bin/env bash
# End-to-end checks of the command line as a player or support person uses it: a headless run,
# the stored first-run values, the launch-to-launch flip, a damaged save, the lock, refusals.
set -u
bin=$1
work=$(mktemp -d)
trap 'kill $holder 2>/dev/null; rm -rf "$work"' EXIT
holder=
fails=0
passes=0
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then passes=$((passes + 1)); else echo "FAIL: $name"; fails=$((fails + 1)); fi
}
value() { "$bin" prefs --data-dir "$1" | awk -v k="$2" '$1 == k { $1 = ""; sub(/^ /, ""); print }'; }

d=$work/data
"$bin" --headless --frames 60 --data-dir "$d"; check "headless run exits 0" test $? -eq 0
check "first-run coins" test "$(value "$d" Coins)" = 100
check "first-run keycodes" test "$(value "$d" Keycodes)" = '"W;S;A;D;Z;X;Q;E;C;V;T"'
check "first-run build version" test "$(value "$d" BuildVersion)" = '"v1.09"'
check "first-run speeds" test "$(value "$d" ReachstackerSpeed)" = 35
check "first-run ads choice" test "$(value "$d" AdsChoice)" = 0
check "log file written" test -s "$d/quayside.log"

"$bin" --headless --frames 5 --data-dir "$d"
check "second launch flips AdsChoice" test "$(value "$d" AdsChoice)" = 1
"$bin" --headless --frames 5 --data-dir "$d"
check "third launch flips it back" test "$(value "$d" AdsChoice)" = 0

printf 'this is not a preferences file' > "$d/prefs.dat"
"$bin" --headless --frames 5 --data-dir "$d"; check "damaged file: run still exits 0" test $? -eq 0
check "damaged file kept aside" test -n "$(ls "$d" | grep '^prefs.dat.bad-')"
check "damaged file content kept" grep -q 'not a preferences file' "$d"/prefs.dat.bad-*
check "fresh start after damage" test "$(value "$d" AdsChoice)" = 0
check "damage logged" grep -q 'kept as prefs.dat.bad-' "$d/quayside.log"

"$bin" prefs reset --data-dir "$d" > /dev/null; check "prefs reset exits 0" test $? -eq 0
check "reset keeps defaults" test "$(value "$d" Coins)" = 100

"$bin" --headless --data-dir "$d" & holder=$!
sleep 0.5
err=$("$bin" --headless --frames 1 --data-dir "$d" 2>&1); code=$?
check "second process refused" test $code -eq 1
check "refusal names the folder" grep -q "already using the data folder" <<< "$err"
kill -TERM $holder; wait $holder; code=$?
check "SIGTERM ends the run cleanly" test $code -eq 0
holder=

for args in "--level abc" "--frames -3" "--nope" "--level 33" "--level 0 --headless" "--level -1" \
  "--level 3 --sandbox" "--level 3 --test-drive rtg" "--sandbox --test-drive ship" \
  "--test-drive bus" "--test-drive straddle"; do
  err=$("$bin" $args --data-dir "$d" 2>&1 >/dev/null); code=$?
  check "bad argument $args exits 2" test $code -eq 2
  check "bad argument $args says one line" test "$(printf '%s\n' "$err" | wc -l)" -eq 1
done

# An empty folder name is refused rather than taken as "no folder given" (the player's own saves).
xdg=$work/xdg
mkdir "$xdg"
err=$(XDG_DATA_HOME=$xdg "$bin" --headless --frames 1 --data-dir "" 2>&1 >/dev/null); code=$?
check "empty --data-dir exits 2" test $code -eq 2
check "empty --data-dir says one line" test "$(printf '%s\n' "$err" | wc -l)" -eq 1
check "empty --data-dir leaves the default saves alone" test -z "$(ls -A "$xdg")"

err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin" --data-dir "$d" 2>&1); code=$?
check "no display exits 1" test $code -eq 1
check "no display suggests --headless" grep -q -- "--headless" <<< "$err"

"$bin" --headless --frames 3 --level 5 --verbose --data-dir "$d" 2> "$work/verbose.txt"
check "--level reaches the level scene" grep -q "scene loaded: 1stScene" "$work/verbose.txt"
check "--level builds the level asked for" grep -q "level 5\b" "$work/verbose.txt"
# A test drive starts the level scene from a fresh folder, the menu's first run done on the way.
t=$work/test-drive
"$bin" --test-drive rtg --headless --frames 5 --verbose --data-dir "$t" 2> "$work/test_drive.txt"
check "--test-drive rtg exits 0" test $? -eq 0
check "--test-drive passes through the menu" grep -q "scene loaded: showcaseCameraScene" "$work/test_drive.txt"
check "--test-drive reaches the level scene" grep -q "scene loaded: 1stScene" "$work/test_drive.txt"
check "--test-drive builds the test level" grep -q "level -1\b" "$work/test_drive.txt"
check "--test-drive leaves first-run values" test "$(value "$t" Coins)" = 100
for m in reachstacker rtg portal ship; do
  "$bin" --test-drive $m --headless --frames 3 --verbose --data-dir "$t" 2> "$work/test_drive_$m.txt"
  check "--test-drive $m starts on that machine" grep -q "level -1 built: start $m\b" "$work/test_drive_$m.txt"
done
# Three frames are no time to play a level: the run ends unfinished, and says so last.
out=$("$bin" --autoplay --level 2 --headless --frames 3 --data-dir "$d"); code=$?
check "--autoplay cut short exits 1" test $code -eq 1
check "--autoplay cut short says unfinished" \
  grep -qE '^level 2 unfinished time [0-9.]+ distance [0-9.]+ angle [0-9.]+ points 0$' <<< "$(tail -n 1 <<< "$out")"
# The autoplay plays with no advert loaded: a loaded one would add 120 s to the level's limit.
err=$("$bin" --autoplay --level 2 --headless --frames 200 --verbose --data-dir "$d" 2>&1 >/dev/null)
check "--autoplay plays with every advert load failing" grep -q "told to fail every load" <<< "$err"
# A level the autoplay has no steps for yet (32: the ship crane onto the truck, the truck to the
# reachstacker) is refused with one line.
err=$("$bin" --level 32 --autoplay --headless --data-dir "$d" 2>&1); code=$?
check "--autoplay of level 32 exits 3" test $code -eq 3
check "--autoplay of level 32 says one line" test "$(printf '%s\n' "$err" | wc -l)" -eq 1

# The proving ground drives itself headless: through the mark, a turn, a stop, a container let go.
"$bin" --headless --sandbox --frames 600 --verbose --data-dir "$d" 2> "$work/sandbox.txt"
check "--sandbox runs and exits 0" test $? -eq 0
check "--sandbox loads the proving ground" grep -q "scene loaded: sandbox" "$work/sandbox.txt"
check "sandbox vehicle gets going" grep -Eq "speed [1-9][0-9]\.[0-9] km/h" "$work/sandbox.txt"
check "sandbox mark sees the vehicle in and out" \
  bash -c "grep -q 'TestVehicle entered the mark' '$work/sandbox.txt' && grep -q 'TestVehicle left the mark' '$work/sandbox.txt'"
check "sandbox container lands" grep -q "released container landed" "$work/sandbox.txt"
# A replayed script drives the proving ground with the player's own controls; a recording
# writes the session's input as a script.
printf '# hold W for seven seconds\nidle 10\nkeydown 119\nidle 350\nkeyup 119\n' > "$work/gas.txt"
"$bin" --headless --sandbox --replay "$work/gas.txt" --verbose --data-dir "$d" 2> "$work/replay.txt"
check "replay runs and exits 0" test $? -eq 0
check "replayed W gets the vehicle going" grep -Eq "speed (1|2)[0-9]\.[0-9] km/h" "$work/replay.txt"
check "replay ends with its script" test "$(grep -c 'km/h' "$work/replay.txt")" -le 8
printf 'idle 360\n' > "$work/still.txt"
"$bin" --headless --sandbox --replay "$work/still.txt" --verbose --data-dir "$d" 2> "$work/still_log.txt"
check "replayed idle leaves it standing" bash -c "! grep -Eq 'speed [1-9]' '$work/still_log.txt'"
"$bin" --headless --frames 40 --record "$work/rec.txt" --data-dir "$d"
check "record writes the session as a script" test "$(cat "$work/rec.txt")" = "idle 40"
"$bin" --headless --frames 5 --record /proc/none/rec.txt --data-dir "$d" 2>/dev/null
check "unwritable recording exits 1" test $? -eq 1
printf 'idle 3\nkeydown nosuchkey\n' > "$work/bad.txt"
for args in "--replay $work/bad.txt" "--replay $work/missing.txt" "--replay $work/gas.txt --record $work/r.txt"; do
  err=$("$bin" --headless $args --data-dir "$d" 2>&1 >/dev/null); code=$?
  check "refused: $args exits 2" test $code -eq 2
  check "refused: $args says one line" test "$(printf '%s\n' "$err" | wc -l)" -eq 1
done
check "a bad script names its line" bash -c "'$bin' --headless --replay '$work/bad.txt' --data-dir '$d' 2>&1 | grep -q 'line 2'"

# A replay names any path: devices, pipes and runaway files are refused at once, not read.
mkfifo "$work/fifo.txt"
head -c $((17 * 1024 * 1024)) /dev/zero | tr '\0' '\n' > "$work/huge.txt"
for f in /dev/zero "$work/fifo.txt" "$work/huge.txt" "$work"; do
  err=$(timeout 20 "$bin" --headless --replay "$f" --data-dir "$d" 2>&1 >/dev/null); code=$?
  check "refused replay $f exits 2" test $code -eq 2
  check "refused replay $f says one line" test "$(printf '%s\n' "$err" | wc -l)" -eq 1
  check "refused replay $f says why" grep -Eq "not a regular file|larger than" <<< "$err"
done
# A script may not ask for more frames, events or fingers than a replay can hold.
for i in $(seq 40); do echo "idle 1000000"; done > "$work/idle_flood.txt"
(for f in $(seq 4000); do printf 'fingerdown %d 1 1;' $f; done; echo) > "$work/fingers.txt"
for f in idle_flood fingers; do
  err=$(timeout 20 "$bin" --headless --replay "$work/$f.txt" --data-dir "$d" 2>&1 >/dev/null); code=$?
  check "greedy replay $f exits 2" test $code -eq 2
  check "greedy replay $f names its line" grep -q "line [0-9]" <<< "$err"
done
printf 'jump\0x\n' > "$work/nul.txt"
err=$("$bin" --headless --replay "$work/nul.txt" --data-dir "$d" 2>&1 >/dev/null)
check "a NUL in a script is shown escaped" grep -qF "'jump\\0x'" <<< "$err"
err=$("$bin" --headless --frames -1 --data-dir "$d" 2>&1 >/dev/null)
check "--frames -1 says what it expects" grep -q "expects a count of frames, 0 or more" <<< "$err"
# A data file replaced by a device stops the level with the file named, not a crash.
for f in yard.json lang/texts.json machines/truck.json; do
  rm -rf "$work/assets" && cp -r "$(dirname "$0")/../../assets" "$work/assets"
  ln -sf /dev/zero "$work/assets/$f"
  err=$(QUAYSIDE_ASSETS=$work/assets timeout 20 "$bin" --headless --frames 5 --level 1 \
    --data-dir "$d" 2>&1 >/dev/null); code=$?
  check "$f as a device exits 1" test $code -eq 1
  check "$f as a device is named" grep -q "$f: .*not a regular file" <<< "$err"
done
rm -rf "$work/assets"

SDL_VIDEODRIVER=offscreen "$bin" --frames 3 --window 320x200 --screenshot "$work/shot.png" --data-dir "$d"
check "screenshot run exits 0" test $? -eq 0
check "screenshot is a PNG" test "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a
check "screenshot has the window's size" test "$(od -An -tu1 -j16 -N8 "$work/shot.png" | tr -s ' ')" = " 0 0 1 64 0 0 0 200"
SDL_VIDEODRIVER=offscreen "$bin" --frames 1 --screenshot /proc/none/shot.png --data-dir "$d" 2>/dev/null
check "unwritable screenshot exits 1" test $? -eq 1
SDL_VIDEODRIVER=offscreen "$bin" --sandbox --replay "$work/gas.txt" --window 320x200 \
  --screenshot "$work/replayed.png" --verbose --data-dir "$d" 2> "$work/replay_shot.txt"
check "a replay's screenshot is of its last frame" test "$(grep -c 'km/h' "$work/replay_shot.txt")" -ge 5

echo "$passes passed, $fails failed"
test $fails -eq 0
