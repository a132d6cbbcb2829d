#!/bin/sh
# Plays quest 110 with every answer right on a fresh save folder, then reads
# the saved game with savedump: it must be valid, hold the quest chunk in
# three slots of SLOT bytes, and show in profile 0 the quest's episode
# (progression index 0 of its series) played and completed with 10 and the
# episode its unlock list names (index 1) unlocked; a release save (SLOT
# 14820) also shows the episode attempted, a development one has no
# attempted column.
# Usage: savedump_progression.sh PROGRAM SAVEDUMP SAVEDIR SLOT
set -u
program=$1
savedump=$2
save=$3
slot=$4
rm -rf "$save"
mkdir -p "$save"
out=$("$program" --headless --draw-from 2147483647 --save "$save" --quest 110 --answers cccccccccc --seed 1 2>/dev/null)
status=$?
failed=0
if [ $status -ne 0 ]; then echo "the quest ended with status $status"; failed=1; fi
if [ "$(printf '%s\n' "$out" | tail -n 1)" != saved ]; then echo "the quest did not end with \"saved\""; failed=1; fi
dump=$("$savedump" "$save")
if ! printf '%s\n' "$dump" | grep -q '^valid$'; then echo "the saved game is not valid:"; printf '%s\n' "$dump"; failed=1; fi
if ! printf '%s\n' "$dump" | grep -q "chunk 30 \"QuestProgress\": $((3 * slot)) bytes (3 slots of $slot)"; then
  echo "the quest chunk is not 3 slots of $slot:"; printf '%s\n' "$dump"; failed=1
fi
progression=$("$savedump" --progression "$save")
if [ "$slot" = 14820 ]; then
  attempted=' attempted 0x00000001'
else
  attempted=''
fi
pattern="^profile 0 series [0-9]*: unlocked 0x[0-9A-F]*[37BF] played 0x00000001 completed 0x00000001$attempted scores 0:10\$"
if ! printf '%s\n' "$progression" | grep -q "$pattern"; then
  echo "no series of profile 0 shows the quest's episode completed and the next unlocked:"
  printf '%s\n' "$progression"
  failed=1
fi
if [ "$slot" != 14820 ] && printf '%s\n' "$progression" | grep -q attempted; then
  echo "a development save has no attempted sets"; failed=1
fi
exit $failed
