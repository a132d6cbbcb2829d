#!/usr/bin/env bash
# The animpack program on the built disc's menu items: its listing and the
# spin animation's pose at frame 15 (the root turned a quarter about y, the
# child with it) against the stored texts.
#   animpack.sh ANIMPACK DISC STORED
set -uo pipefail
tool=$1
package=$2/menu/items.ast
stored=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
"$tool" --list "$package" >"$out" || fail "status $? for --list"
diff -u "$stored/items.txt" "$out" || fail "the listing differs from $stored/items.txt"
"$tool" --pose "$package" items_anims 1 15 >"$out" || fail "status $? for --pose"
diff -u "$stored/items_spin_15.txt" "$out" || fail "the pose differs from $stored/items_spin_15.txt"
"$tool" --pose "$package" items_anims 7 15 >"$out" 2>&1 && fail "--pose of a missing animation succeeded"
grep -q "animpack: no animation 7 in list items_anims" "$out" || fail "no report for a missing animation: $(cat "$out")"
echo "animpack: listing and pose as stored"
