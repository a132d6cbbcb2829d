#!/usr/bin/env bash
# The model packer on every model source of the data folder: the package it
# writes, listed by astpack (which also loads it with the engine's readers),
# is its own --astpack description, and the build wrote the same package onto
# the disc; a source with a bad statement fails with its file and line.
#   mdlpack.sh MDLPACK ASTPACK SOURCE_ROOT DISC
set -uo pipefail
mdlpack=$1
astpack=$2
root=$3
disc=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
count=0
while IFS= read -r -d '' source; do
  count=$((count + 1))
  "$mdlpack" --astpack "$source" >"$work/described.txt" || fail "status $? for --astpack $source"
  "$mdlpack" "$source" "$work/package.ast" || fail "status $? for $source"
  "$astpack" --list "$work/package.ast" >"$work/listed.txt" 2>"$work/reports.txt" ||
    fail "astpack refuses the package of $source: $(cat "$work/reports.txt")"
  [ -s "$work/reports.txt" ] && fail "the engine reports on the package of $source: $(cat "$work/reports.txt")"
  diff -u "$work/described.txt" "$work/listed.txt" || fail "the listing of $source differs from its description"
  rel=${source#"$root/Data/Disc/"}
  if [ "$rel" != "$source" ]; then
    cmp -s "$work/package.ast" "$disc/${rel%.mdl}.ast" || fail "the disc's ${rel%.mdl}.ast is not the package of $source"
  fi
done < <(find "$root/Data" -name '*.mdl' -print0)
[ "$count" -gt 0 ] || fail "no model source under $root/Data"
printf 'model m\n  box 1 material=x\n  lod 1 meshes=1\n  wobble\n' >"$work/bad.mdl"
"$mdlpack" "$work/bad.mdl" "$work/bad.ast" 2>"$work/err.txt" && fail "a bad source was written"
grep -q "^$work/bad.mdl:4: unknown statement 'wobble'$" "$work/err.txt" || fail "no file and line for a bad statement: $(cat "$work/err.txt")"
echo "mdlpack: $count sources, each the listing of its package"
