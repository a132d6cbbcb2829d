#!/usr/bin/env bash
# A program on a damaged copy of the sample disc, played headless by
# Data/Programs/new_profile.script for 900 frames under `timeout 120`:
#
#   truncated     orbian.wad cut to half its length (its table then places
#                 entries past its end)
#   missing       no orbian.wad
#   flipped       orbian.wad with the first flag word of every packed entry
#                 inverted (its first token is then a copy from before the
#                 start of the data, which no packed entry can hold)
#   no-startmenu  orbian.wad packed again without Screens/startmenu.xml
#   no-mainmenu   orbian.wad packed again without Screens/mainmenu.xml
#
# Each run ends within the time with the disc-error status (4), says the
# disc error once on standard error with its cause, and its last picture is
# the disc-error screen (Programs/disc_error_<flavour>.png).  The development
# build also prints the archive's own report of the corrupt table.
#
#   empty         an empty disc folder: refused before anything starts,
#                 status 2 and "no disc in <folder>"
#   held-report   (development build) a disc without QF.reg: the report of the
#                 missing registry is on screen when the script presses PLUS
#                 at frame 300 and never lets go; --frames 900 still ends the
#                 run (status 0), and so does SIGTERM sent after frame 300
#                 (the time it took is printed; only a bound far beyond it,
#                 a hang, fails)
#
# Usage: damaged_disc.sh PROGRAM CASE.  A failing case keeps its folder.
set -u
prog=$1
flavour=release
case $(basename "$prog") in *debug*) flavour=debug ;; esac
here=$(dirname "$0")
wadtool=$(dirname "$prog")/tools/wadtool
script=$here/../Data/Programs/new_profile.script
dir=$(mktemp -d)
fail() { echo "$*"; echo "(the case's files are in $dir)"; exit 1; }

cp -r "$(dirname "$prog")/disc" "$dir/disc"
mkdir -p "$dir/save" "$dir/out"
wad=$dir/disc/orbian.wad

# invert4 FILE OFFSET: inverts the four bytes at OFFSET in place.
invert4() {
  local bytes=""
  for b in $(od -An -tu1 -j "$2" -N4 "$1"); do bytes+=$(printf '\\%03o' $((255 - b))); done
  printf "$bytes" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# without SCREEN: the archive packed again from its sources without one screen.
without() {
  cp -r "$here/../../Data/orbian" "$dir/src"
  rm "$dir/src/Screens/$1.xml" || fail "no $1.xml in the archive's sources"
  "$wadtool" pack --order big --version 0x101 --compress auto "$dir/src" "$wad" >/dev/null || fail "wadtool pack failed"
}
# run [OPTIONS...]: the headless run, its status in $rc.
run() {
  timeout 120 "$prog" --headless --frames 900 --draw-from 890 --disc "$dir/disc" --save "$dir/save" --out "$dir/out" \
    "$@" >"$dir/out.log" 2>"$dir/err.log"
  rc=$?
  [ $rc -ne 124 ] || fail "the run did not end within 120 s"
}

case $2 in
  truncated) head -c $(( $(stat -c %s "$wad") / 2 )) "$wad" >"$dir/half" && mv "$dir/half" "$wad"
             cause="the archive orbian.wad is corrupt" ;;
  missing) rm "$wad"; cause="the archive orbian.wad is missing" ;;
  flipped)
    offsets=$("$wadtool" list "$wad" | awk '$4 == "GT" { print $3 }')
    [ -n "$offsets" ] || fail "orbian.wad has no packed entry to damage"
    for offset in $offsets; do invert4 "$wad" "$offset"; done
    cause="the archive orbian.wad has a damaged entry" ;;
  no-startmenu) without startmenu; cause="the screen file Screens/startmenu.xml is missing" ;;
  no-mainmenu) without mainmenu; cause="the screen file Screens/mainmenu.xml is missing" ;;
  empty)
    rm -rf "$dir/disc" && mkdir "$dir/disc"
    run
    [ $rc -eq 2 ] || fail "an empty disc folder gave status $rc"
    grep -q -F "no disc in $dir/disc" "$dir/err.log" || { cat "$dir/err.log"; fail "no \"no disc in\" message"; }
    ! grep -q -- "-- Start Main Loop --" "$dir/out.log" "$dir/err.log" || fail "the program started on an empty disc"
    rm -rf "$dir"; echo "ok"; exit 0 ;;
  held-report)
    rm "$dir/disc/QF.reg"
    printf '5 0 connect\n300 0 press PLUS\n' >"$dir/hold.script"
    run --input-script "$dir/hold.script"
    [ $rc -eq 0 ] || { tail -n 20 "$dir/err.log"; fail "the held run ended with status $rc"; }
    grep -q "Couldn't read QF.reg" "$dir/err.log" || fail "no report of the missing registry"
    grep -q "^Input frame 300: user 0 pressed" "$dir/err.log" || fail "the press of frame 300 was not played"
    "$prog" --headless --disc "$dir/disc" --save "$dir/save" --out "$dir/out" --input-script "$dir/hold.script" \
      >"$dir/out.log" 2>"$dir/err.log" &
    pid=$!
    end=$((SECONDS + 100))
    until grep -q "^Input frame 300: user 0 pressed" "$dir/err.log"; do
      kill -0 $pid 2>/dev/null || fail "the program ended before frame 300"
      [ $SECONDS -lt $end ] || { kill -KILL $pid; fail "no frame 300 within 100 s"; }
      sleep 0.1
    done
    # A few more frames with the button held on the report.
    sleep 1
    signalled=$(date +%s%N)
    kill -TERM $pid
    end=$((SECONDS + 50))
    while [ $SECONDS -lt $end ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done
    if kill -0 $pid 2>/dev/null; then kill -KILL $pid; fail "SIGTERM did not end the program within 50 s"; fi
    wait $pid; rc=$?
    echo "SIGTERM to the end: $(( ($(date +%s%N) - signalled) / 1000000 )) ms"
    [ $rc -eq 0 ] || fail "the signalled run ended with status $rc"
    rm -rf "$dir"; echo "ok"; exit 0 ;;
  *) echo "unknown case $2"; exit 2 ;;
esac

run --input-script "$script" --screenshot "$dir/shot.png"
[ $rc -eq 4 ] || { tail -n 20 "$dir/err.log"; fail "the run ended with status $rc, not the disc-error status 4"; }
[ "$(grep -c "^Disc error: the disc cannot be read: " "$dir/err.log")" = 1 ] ||
  { cat "$dir/err.log"; fail "the disc error was not said once on standard error"; }
grep -q -F "Disc error: the disc cannot be read: $cause" "$dir/err.log" ||
  { grep "^Disc error" "$dir/err.log"; fail "the disc error does not say \"$cause\""; }
if [ $2 = truncated ] && [ $flavour = debug ]; then
  grep -q -F '"WAD File orbian.wad has a corrupt TOC"' "$dir/err.log" || fail "the archive's report is not printed"
fi
"${ORBIAN_PNG_PROBE:?the test names png_probe}" --compare "$dir/shot.png" "$here/../Data/Programs/disc_error_$flavour.png" ||
  fail "the last picture is not the disc-error screen"
rm -rf "$dir"
echo "ok"
