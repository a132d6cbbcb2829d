#!/usr/bin/env bash
# Checks a deliverable program's command line and power handling.
# Usage: programs.sh PROGRAM CASE
set -u
prog=$1
case $2 in
  help)
    out=$("$prog" --help) || { echo "--help failed"; exit 1; }
    for opt in --disc --save --out --headless --frames --screenshot --language --country \
               --aspect --sound --60hz --progressive --cable --tv --help; do
      grep -q -- "$opt" <<<"$out" || { echo "--help does not list $opt"; exit 1; }
    done ;;
  refuse)
    err=$(mktemp)
    "$prog" --no-such-option >/dev/null 2>"$err"; rc=$?
    [ $rc -eq 2 ] || { echo "unknown option gave status $rc"; exit 1; }
    grep -q "unknown option" "$err" || { echo "no message for an unknown option"; exit 1; }
    "$prog" --language klingon >/dev/null 2>"$err"; rc=$?
    [ $rc -eq 2 ] || { echo "bad language gave status $rc"; exit 1; }
    rm -f "$err" ;;
  start)
    out=$("$prog" --headless --frames 3 --language german) || { echo "start failed"; exit 1; }
    grep -q "language: german" <<<"$out" || { echo "settings not printed"; exit 1; } ;;
  power)
    out=$(mktemp)
    "$prog" --frames 100000 >"$out" 2>&1 &
    pid=$!
    # The settings are printed once the power signals are in place.
    for _ in $(seq 1 200); do grep -q "^tv:" "$out" && break; sleep 0.05; done
    kill -TERM $pid
    for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
    if kill -0 $pid 2>/dev/null; then kill -KILL $pid; echo "SIGTERM did not end the program"; exit 1; fi
    wait $pid; rc=$?
    [ $rc -eq 0 ] || { echo "program ended with status $rc"; cat "$out"; exit 1; }
    grep -q "Power button pressed" "$out" || { echo "no power request seen"; cat "$out"; exit 1; }
    rm -f "$out" ;;
  *) echo "unknown case $2"; exit 2 ;;
esac
echo "ok"
