#!/bin/sh
# Plays one input script headless several times, first in turn and then at
# once on a busy machine, and compares each run's standard output, standard
# error and last picture with the first run's: a headless run plays the same
# way every time, however busy the machine.
# Usage: same_every_run.sh PROGRAM DISC WORKDIR FRAMES INTURN ATONCE MUST SCRIPT...
# The scripts are joined in order into one input script.  Every run starts
# from an empty save folder in a folder of its own (so that what it prints
# names the same paths), on a copy of DISC that skips the intro, and draws
# only its last three frames.  The runs at once share two processors (the
# first two this script may use) with two busy loops beside them.  What the
# first run prints (on standard output or standard error, where the
# development program's log goes) must hold the line MUST (a check that the
# script played what it is meant to; none when MUST is empty).  A difference is
# shown and fails the check.
set -u
program=$1
disc=$2
work=$3
frames=$4
inturn=$5
atonce=$6
must=$7
shift 7
rm -rf "$work"
mkdir -p "$work"
cat "$@" > "$work/input.script" || exit 1
cp -r "$disc" "$work/disc" || exit 1
printf '[Local]\r\nSkipLogos = TRUE\r\n' > "$work/disc/local.ini"

# The first two processors of this process's set, as a taskset list.
pair=""
if command -v taskset >/dev/null 2>&1; then
  pair=$(taskset -cp $$ 2>/dev/null | sed 's/.*: //' | tr ',' '\n' |
         while IFS=- read -r first last; do seq "$first" "${last:-$first}"; done | head -n 2 | paste -sd, -)
fi
on_pair() {
  if [ -n "$pair" ]; then taskset -c "$pair" "$@"; else "$@"; fi
}

run() {
  dir="$work/run$1"
  mkdir -p "$dir/save" "$dir/out"
  (cd "$dir" && on_pair "$program" --headless --frames "$frames" --draw-from $((frames - 3)) \
     --input-script ../input.script --disc ../disc --save save --out out --screenshot shot.png \
     > stdout.txt 2> stderr.txt; echo $? > status)
}

i=1
while [ $i -le "$inturn" ]; do run $i; i=$((i + 1)); done

busy=""
stop_busy() { if [ -n "$busy" ]; then kill $busy 2>/dev/null; busy=""; fi; }
trap stop_busy EXIT INT TERM
for n in 1 2; do
  if [ -n "$pair" ]; then taskset -c "$pair" sh -c 'while :; do :; done' & else sh -c 'while :; do :; done' & fi
  busy="$busy $!"
done
runs=""
while [ $i -le $((inturn + atonce)) ]; do
  run $i &
  runs="$runs $!"
  i=$((i + 1))
done
wait $runs
stop_busy

failed=0
first="$work/run1"
if [ -n "$must" ] && ! cat "$first/stdout.txt" "$first/stderr.txt" | grep -qxF "$must"; then
  echo "the first run printed no line \"$must\": the script did not play as meant"
  failed=1
fi
n=1
while [ $n -lt $i ]; do
  dir="$work/run$n"
  if [ "$(cat "$dir/status")" != 0 ]; then echo "run $n ended with status $(cat "$dir/status")"; failed=1; fi
  if [ ! -s "$dir/shot.png" ]; then echo "run $n wrote no picture"; failed=1; fi
  if [ $n -gt 1 ]; then
    for file in stdout.txt stderr.txt; do
      if ! cmp -s "$first/$file" "$dir/$file"; then
        echo "run $n's $file differs from run 1's:"
        diff "$first/$file" "$dir/$file" | head -n 40
        failed=1
      fi
    done
    if ! cmp -s "$first/shot.png" "$dir/shot.png"; then echo "run $n's last picture differs from run 1's"; failed=1; fi
  fi
  n=$((n + 1))
done
if [ $failed -eq 0 ]; then echo "$((i - 1)) runs ($inturn in turn, $atonce at once) played the same"; fi
exit $failed
