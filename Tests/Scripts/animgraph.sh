#!/usr/bin/env bash
# The animgraph program on the built disc: the sample state graph's states,
# weights, movement and turns under commands, and the mascot's packages.
#   animgraph.sh ANIMGRAPH DISC
set -uo pipefail
tool=$1
disc=$2
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { "$tool" --disc "$disc" "$@" >"$out" 2>"$err"; }
# The states of frame F ("name weight ..." before the '|').
states() { awk -v f="$1:" '$1 == f { sub(/^[0-9]+: /, ""); sub(/ \|.*/, ""); print }' "$out"; }
field() { awk -v f="$1:" -v k="$2" '$1 == f { for (i = 1; i <= NF; ++i) if ($i == k) print $(i + 1) }' "$out"; }
pos_z() { awk -v f="$1:" '$1 == f { for (i = 1; i <= NF; ++i) if ($i == "pos") print $(i + 3) }' "$out"; }

run Samples/graph_sample //graph_sample/Root --frames 240 --command 30:Go --command 100:Stop --command 140:Jump ||
  fail "status $? for the walk and jump run"
[ -s "$err" ] && fail "reports: $(cat "$err")"
for f in 0 15 29; do [ "$(states $f)" = "idle   1.00" ] || fail "frame $f: $(states $f)"; done
[ "$(states 30)" = "idle   1.00 movement   0.00" ] || fail "frame 30: $(states 30)"
w31=$(states 31 | awk '{ print $4 }')
awk -v w="$w31" 'BEGIN { exit !(w == "0.06") }' || fail "frame 31: movement weight $w31"
[ "$(states 46 | awk '{ print $1 }')" = "idle" ] || fail "frame 46: $(states 46)"
[ "$(states 47 | awk '{ print $1, NF }')" = "movement 2" ] || fail "frame 47: $(states 47)"
[ "$(states 48)" = "movement   1.00" ] || fail "frame 48: $(states 48)"
awk -v a="$(pos_z 40)" -v b="$(pos_z 90)" 'BEGIN { exit !(b > a + 100) }' || fail "no movement while moving"
[ "$(states 117 | awk '{ print $1, NF }')" = "idle 2" ] || fail "frame 117: $(states 117)"
[ "$(states 140)" = "idle   1.00 jump   0.00" ] || fail "frame 140: $(states 140)"
land=$(awk '$1 ~ /^[0-9]+:$/ && $2 == "jump" && $4 == "idle" { sub(":", "", $1); print $1; exit }' "$out")
[ -n "$land" ] && [ "$land" -ge 200 ] && [ "$land" -le 215 ] || fail "landing at frame '$land'"
[ "$(states 239)" = "idle   1.00" ] || fail "frame 239: $(states 239)"

run Samples/graph_sample //graph_sample/Root --frames 20 --command 10:Fly || fail "status $? for Fly"
grep -q "Fly is not a valid command for the current state idle." "$err" || fail "no report for Fly: $(cat "$err")"
[ "$(states 10)" = "idle   1.00" ] || fail "Fly changed the states: $(states 10)"

run Samples/graph_sample //graph_sample/Root --frames 60 --command 10:Jump --command 20:CancelJump ||
  fail "status $? for CancelJump"
[ -s "$err" ] && fail "reports: $(cat "$err")"
[ "$(states 59)" = "idle   1.00" ] || fail "CancelJump: frame 59: $(states 59)"

run Samples/graph_sample //graph_sample/Root --frames 120 --command 10:TurnRight45 || fail "status $? for the turn"
full=$(field 119 heading)
[ "$(states 119)" = "idle   1.00" ] || fail "turn: frame 119: $(states 119)"
run Samples/graph_sample //graph_sample/Root --frames 120 --command 10:TurnRight45 --var 0:direction_adjust=30 ||
  fail "status $? for the adjusted turn"
less=$(field 119 heading)
awk -v a="$full" -v b="$less" 'BEGIN { exit !(a > 0 && b > 0 && b < a) }' || fail "headings $full and $less"

run home/mascot/mascot_anims //mascot/Root --frames 60 --command 10:Jump --command 20:CancelJump ||
  fail "status $? for the mascot"
[ -s "$err" ] && fail "mascot reports: $(cat "$err")"

# The card game's frog: onto card 1 and off it, then off the table and back
# on through "jump_on", ending in "idle".
run activities/zantic/zantic_mascot_anims //zantic/Root --frames 400 --command 10:jump_card_1 \
  --command 120:off_card_1 --command 240:start_game_jump_off_in || fail "status $? for the card-game frog"
[ -s "$err" ] && fail "card-game frog reports: $(cat "$err")"
for node in card_1_idle_1 jump_on; do
  awk -v n="$node" '$1 ~ /^[0-9]+:$/ && $2 == n { found = 1 } END { exit !found }' "$out" || fail "never in $node"
done
[ "$(states 399)" = "idle   1.00" ] || fail "card-game frog: frame 399: $(states 399)"

run Samples/nothing //nothing/Root
[ $? -eq 2 ] || fail "a missing package does not answer 2"
run Samples/graph_sample //graph_sample/Nothing
[ $? -eq 2 ] || fail "a missing graph does not answer 2"
echo "animgraph checks passed"
