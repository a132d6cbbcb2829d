#!/usr/bin/env bash
# Instruction counts of a benchmark's measured runs, under valgrind's
# callgrind: a figure that a busy machine does not move, where the wall-clock
# rates that the benchmarks print vary from run to run.
#
#   Tests/Bench/callgrind_ratio.sh build/bench/bench_xqmem_release MeasureMalloc
#
# Every function of the benchmark named Measure... is one measured run (all its
# rounds together); the second argument names the reference.  For each run the
# script prints its instructions and their ratio to the reference's (for a
# rate, as bench_xqmem prints, the comparable figure is reference / run).
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BENCHMARK REFERENCE_FUNCTION" >&2
  exit 2
fi
program=$1
reference=$2
out=$(mktemp)
stub=$(mktemp -d)
trap 'rm -rf "$out" "$out.txt" "$stub"' EXIT
# FFmpeg's libraries are opened by the first movie a program plays (the
# other benchmarks never load them).  They bring libhwy, whose start-up reads
# the processor's clock with an instruction valgrind does not know (rdtscp);
# for the movie benchmark a stand-in for that one function, loaded first,
# lets the libraries load.
preload=()
if [[ $(basename "$program") == bench_movie* ]]; then
  printf '%s\n' '#include <cstdint>' \
    'namespace hwy { namespace platform { uint64_t TimerResolution() { return 1; } } }' >"$stub/hwy.cpp"
  c++ -shared -fPIC -O2 -o "$stub/hwy.so" "$stub/hwy.cpp"
  preload=(env LD_PRELOAD="$stub/hwy.so")
fi
"${preload[@]}" valgrind --tool=callgrind --callgrind-out-file="$out" "$program" >/dev/null 2>&1
callgrind_annotate --inclusive=yes --auto=no --threshold=100 "$out" >"$out.txt" 2>/dev/null
# A function's cost comes on several lines, one per source file its inlined
# code came from; they add up.
awk -v ref="$reference" '
  match($0, /::Measure[A-Za-z]*\(/) {
    name = substr($0, RSTART + 2, RLENGTH - 3)
    count = $1; gsub(",", "", count)
    if (!(name in counts)) order[n++] = name
    counts[name] += count
  }
  END {
    if (!(ref in counts)) { print "no function " ref " in the profile" > "/dev/stderr"; exit 1 }
    for (i = 0; i < n; ++i) {
      name = order[i]
      printf "%-28s %15.0f instructions  run/reference %8.3f  reference/run %8.3f\n", name, counts[name],
             counts[name] / counts[ref], counts[ref] / counts[name]
    }
  }' "$out.txt"
