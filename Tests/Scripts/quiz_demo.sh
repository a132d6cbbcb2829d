#!/bin/sh
# Runs a quiz demo twice with the same options: both runs print the stored
# text exactly and report nothing on standard error.
# Usage: quiz_demo.sh PROGRAM STORED_FILE OPTIONS...
# ORBIAN_UPDATE_OUTPUTS=1 rewrites the stored text (look at it before committing).
set -u
program=$1
stored=$2
shift 2
first=$("$program" "$@" 2>quiz_demo.err) || { cat quiz_demo.err; echo "the program failed"; exit 1; }
if [ -s quiz_demo.err ]; then cat quiz_demo.err; echo "reports on standard error"; exit 1; fi
second=$("$program" "$@" 2>/dev/null)
[ "$first" = "$second" ] || { echo "two runs differ"; exit 1; }
if [ "${ORBIAN_UPDATE_OUTPUTS:-0}" = 1 ]; then printf '%s\n' "$first" > "$stored"; fi
printf '%s\n' "$first" | diff -u "$stored" - || exit 1
