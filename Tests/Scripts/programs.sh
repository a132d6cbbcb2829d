#!/usr/bin/env bash
# Checks a deliverable program: its command line, a headless run on the
# sample disc, and power handling.
# Usage: programs.sh PROGRAM CASE
set -u
prog=$1
debug=0
case $(basename "$prog") in *debug*) debug=1 ;; esac
case $2 in
  help)
    out=$("$prog" --help) || { echo "--help failed"; exit 1; }
    for opt in --disc --save --out --headless --frames --screenshot --language --country \
               --aspect --sound --60hz --progressive --cable --tv --help F5; do
      grep -q -- "$opt" <<<"$out" || { echo "--help does not list $opt"; exit 1; }
    done ;;
  refuse)
    err=$(mktemp)
    "$prog" --no-such-option >/dev/null 2>"$err"; rc=$?
    [ $rc -eq 2 ] || { echo "unknown option gave status $rc"; exit 1; }
    grep -q "unknown option" "$err" || { echo "no message for an unknown option"; exit 1; }
    "$prog" --language klingon >/dev/null 2>"$err"; rc=$?
    [ $rc -eq 2 ] || { echo "bad language gave status $rc"; exit 1; }
    "$prog" --headless --disc /nonexistent/orbian-disc >/dev/null 2>"$err"; rc=$?
    [ $rc -ne 0 ] || { echo "a missing disc folder was accepted"; exit 1; }
    grep -q "/nonexistent/orbian-disc" "$err" || { echo "no message for a missing disc folder"; exit 1; }
    rm -f "$err" ;;
  start)
    out=$(mktemp)
    "$prog" --headless --frames 120 >"$out" 2>&1; rc=$?
    [ $rc -eq 0 ] || { echo "headless run ended with status $rc"; cat "$out"; exit 1; }
    if [ $debug -eq 1 ]; then
      a=$(grep -n "MountWAD: orbian.wad" "$out" | head -1 | cut -d: -f1)
      b=$(grep -n "MountWAD: orbian_images.wad" "$out" | head -1 | cut -d: -f1)
      c=$(grep -n -- "-- Start Main Loop --" "$out" | head -1 | cut -d: -f1)
      { [ -n "$a" ] && [ -n "$b" ] && [ -n "$c" ] && [ "$a" -lt "$b" ] && [ "$b" -lt "$c" ]; } ||
        { echo "mounts and main loop not in order"; cat "$out"; exit 1; }
      tail -n 1 "$out" | grep -q "OSShutdownSystem()" || { echo "no shutdown line at the end"; cat "$out"; exit 1; }
    else
      grep -q -- "-- Start Main Loop --" "$out" || { echo "no main loop line"; cat "$out"; exit 1; }
    fi
    rm -f "$out" ;;
  power)
    # The program prints "-- Start Main Loop --" (the debug build on the debug
    # channel, the release build on standard output) once its main loop runs;
    # from then on it answers power.  The bounds only end a hang: they lie far
    # beyond a start or an exit on a busy machine, within ctest's 120 s.
    out=$(mktemp)
    "$prog" --headless >"$out" 2>&1 &
    pid=$!
    started=0
    end=$((SECONDS + 60))
    while [ $SECONDS -lt $end ]; do
      if grep -q -- "-- Start Main Loop --" "$out"; then started=1; break; fi
      kill -0 $pid 2>/dev/null || break
      sleep 0.1
    done
    if [ $started -eq 0 ]; then
      if kill -0 $pid 2>/dev/null; then
        kill -KILL $pid; echo "no main loop line within 60 s"
      else
        wait $pid; echo "program ended with status $? before its main loop"
      fi
      cat "$out"; exit 1
    fi
    kill -TERM $pid
    end=$((SECONDS + 50))
    while [ $SECONDS -lt $end ] && kill -0 $pid 2>/dev/null; do sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then kill -KILL $pid; echo "SIGTERM did not end the program within 50 s"; cat "$out"; exit 1; fi
    wait $pid; rc=$?
    [ $rc -eq 0 ] || { echo "program ended with status $rc"; cat "$out"; exit 1; }
    if [ $debug -eq 1 ]; then
      tail -n 1 "$out" | grep -q "OSShutdownSystem()" || { echo "no shutdown line at the end"; cat "$out"; exit 1; }
    fi
    rm -f "$out" ;;
  *) echo "unknown case $2"; exit 2 ;;
esac
echo "ok"
