#!/bin/sh
# Plays a quiz with a quiz demo on a save folder and compares what it prints
# with the stored files: standard output with STORED.txt, the assertion
# reports on standard error with STORED.err (the reports the run is known to
# give; none when the file is absent).  Other lines on standard error (the
# sound layer's note of a slow host, the demo's note of loads given up) are
# not compared; a failed run prints them.  The run ends with status 0 and
# "saved", and never "stuck in".
# Usage: quiz_run.sh PROGRAM STORED SAVEDIR fresh|kept SAVEDUMP|- OPTIONS...
# "fresh" empties SAVEDIR first, "kept" plays on what an earlier run left.
# With a SAVEDUMP program the saved game must be valid and hold chunk 90 and
# the jigsaws' chunk 60 of its catalogue's size and the slide puzzles' chunk
# 10 of three 2,472-byte slots.  With QUIZ_RUN_UNLOCKS=N in the environment,
# standard error must hold N lines "unlocking piece %i" of N different pieces
# (the development build prints them).
# ORBIAN_UPDATE_OUTPUTS=1 rewrites the stored files (look at them before
# committing).
# The run compares no picture: every frame's draws are discarded (a
# --draw-from frame no run reaches), which leaves the software renderer's
# work out; the game runs each frame as it would drawn (nothing it does reads
# a picture back), so the transcript is the same.
set -u
program=$1
stored=$2
save=$3
mode=$4
savedump=$5
shift 5
if [ "$mode" = fresh ]; then rm -rf "$save"; fi
mkdir -p "$save"
err=$(mktemp)
out=$("$program" --headless --draw-from 2147483647 --save "$save" "$@" 2>"$err.all")
status=$?
grep ': assertion: ' "$err.all" > "$err"
grep -v ': assertion: ' "$err.all" > "$err.other"
rm -f "$err.all"
if [ "${ORBIAN_UPDATE_OUTPUTS:-0}" = 1 ]; then
  printf '%s\n' "$out" > "$stored.txt"
  if [ -s "$err" ]; then cp "$err" "$stored.err"; else rm -f "$stored.err"; fi
fi
failed=0
if [ $status -ne 0 ]; then echo "the program ended with status $status"; failed=1; fi
if printf '%s\n' "$out" | grep -q '^stuck in'; then echo "the quiz got stuck"; failed=1; fi
if [ "$(printf '%s\n' "$out" | tail -n 1)" != saved ]; then echo "the run did not end with \"saved\""; failed=1; fi
printf '%s\n' "$out" | diff -u "$stored.txt" - || failed=1
if [ -f "$stored.err" ]; then
  diff -u "$stored.err" "$err" || failed=1
elif [ -s "$err" ]; then
  cat "$err"; echo "reports on standard error"; failed=1
fi
rm -f "$err"
if [ "$savedump" != - ]; then
  dump=$("$savedump" "$save")
  printf '%s\n' "$dump" | grep -q '^valid$' || { printf '%s\n' "$dump"; echo "the saved game is not valid"; failed=1; }
  printf '%s\n' "$dump" | grep -q '^chunk 90 ' || { echo "the saved game holds no chunk 90"; failed=1; }
  printf '%s\n' "$dump" | grep -qx 'chunk 60 "JigsawData": 420468 bytes (3 slots of 140156), version 1' ||
    { echo "the saved game holds no jigsaw chunk of the catalogue's size"; failed=1; }
  printf '%s\n' "$dump" | grep -qx 'chunk 10 "SliderPuzzle": 7416 bytes (3 slots of 2472), version 1' ||
    { echo "the saved game holds no slide puzzle chunk of three 2,472-byte slots"; failed=1; }
fi
if [ -n "${QUIZ_RUN_UNLOCKS:-}" ]; then
  unlocks=$(grep -c '^unlocking piece [0-9]*$' "$err.other")
  distinct=$(grep '^unlocking piece [0-9]*$' "$err.other" | sort -u | wc -l)
  if [ "$unlocks" -ne "$QUIZ_RUN_UNLOCKS" ] || [ "$distinct" -ne "$QUIZ_RUN_UNLOCKS" ]; then
    echo "$unlocks pieces unlocked ($distinct different), $QUIZ_RUN_UNLOCKS expected"; failed=1
  fi
fi
if [ $failed -ne 0 ] && [ -s "$err.other" ]; then
  echo "other lines on standard error:"
  cat "$err.other"
fi
rm -f "$err.other"
exit $failed
