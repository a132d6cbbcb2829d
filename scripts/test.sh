#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   1. both flavours with the default compiler (everything built): every
#      suite under ctest, with the programs' runs, the layer check and the
#      link check, less the development flavour's suites and program runs
#      that step 3 runs again with the same checks (label SanitizerRepeats);
#   2. every suite that starts threads, under ThreadSanitizer (the development
#      flavour), under ctest;
#   3. AddressSanitizer (leak detection on) and UndefinedBehaviorSanitizer
#      (clang): every fuzz target for a fixed time, the release flavour's
#      first, then the suites and the development flavour's programs under
#      ctest (see there), whose summary ends the log with the heap's release
#      suite's.  This build makes only what the step runs.
# Prints the wall time of each step as it starts and a table of them at the
# end; exits non-zero on the first failure.
#
#   ./scripts/test.sh            everything (what CI runs)
#   ./scripts/test.sh --quick    step 1's development flavour only: a
#                                developer's inner loop
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

quick=0
for arg in "$@"; do
  case $arg in
    --quick) quick=1 ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "test.sh: unknown option $arg (try --help)" >&2; exit 2 ;;
  esac
done

"$ROOT/scripts/setup.sh"
FUZZ_SECONDS=${FUZZ_SECONDS:-5}
# Fuzz targets run at a time: four per job, so that a target's start (reading
# its seeds, the sanitizer's set-up) overlaps another's fuzzing; each target
# still fuzzes for FUZZ_SECONDS of wall time, on a share of a core.
FUZZ_JOBS=${FUZZ_JOBS:-$(( 4 * JOBS ))}
# Checks run at a time: half as many again as there are jobs.  A program's
# run waits for its loading and sound threads, its virtual X server or its
# window's retrace for about a quarter of its time, which another check
# then fills.
TEST_JOBS=${TEST_JOBS:-$(( (3 * JOBS + 1) / 2 ))}
# Leak reports name the leak's claim; third-party leaks are suppressed, each
# with its reason, in Tests/Sanitizers/lsan.supp.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/Tests/Sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/Tests/Sanitizers/tsan.supp}

# The suites whose tests start threads, or whose code under test does.
THREADED_SUITES=(Platform XQMem QFThread QFSys QFFile QFText QFDebug QFComm QFAsset LoadingManager QFSavedG SaveGame GameFlow GX QFXml QFSnd QFBitmap QFFMV MenuLib QFInput QFFont QFWorld QFAnimBlender Audio QFModel QFParticle FE Cursor Main Globe Zantic Jigsaw Slide Screen)

start=$(date +%s)
step_names=()
step_times=()
step_loads=()
step_start=$start
current=""

# The machine's load average over the last minute: figures taken on a shared
# machine compare only at a like load.
load() { cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo '?'; }

end_step() {
  if [ -n "$current" ]; then
    step_names+=("$current")
    step_times+=($(( $(date +%s) - step_start )))
    step_loads+=("$(load)")
  fi
}
step() {
  end_step
  current=$*
  step_start=$(date +%s)
  echo; echo "=== $* ($(( step_start - start )) s)"
}
summary() {
  local status=$?
  end_step
  current=""
  echo
  echo "=== Step times (wall clock, $(nproc) processors, $JOBS jobs; the load average as each step ended)"
  local i
  for i in "${!step_names[@]}"; do
    printf '%6d s  load %5s  %s\n' "${step_times[$i]}" "${step_loads[$i]}" "${step_names[$i]}"
  done
  printf '%6d s  total%s\n' "$(( $(date +%s) - start ))" "$([ "$status" -ne 0 ] && echo ' (FAILED)' || true)"
}
trap summary EXIT

if [ "$quick" = 1 ]; then
  step "Build: development flavour"
  configure "$ROOT/build"
  cmake --build "$ROOT/build" -j "$JOBS" --target orbian_quick
  step "Tests: development flavour"
  (cd "$ROOT/build" && ctest -j "$TEST_JOBS" --output-on-failure --timeout 600 -E '\.release$')
  exit 0
fi

# A run from a fresh clone writes about 11 GB into its three build folders
# (most of it the sanitizer build's); a disk that fills meanwhile shows only
# as a compiler's or linker's crash, so a short disk is named first.
free_kb=$(df -Pk "$ROOT" 2>/dev/null | awk 'NR == 2 { print $4 }')
if [ -n "$free_kb" ] && [ "$free_kb" -lt $(( 12 * 1024 * 1024 )) ]; then
  echo "test.sh: warning: $(( free_kb / 1024 / 1024 )) GB free for $ROOT; a run from a fresh clone writes about 11 GB of build folders" >&2
fi

step "Build: both flavours"
configure "$ROOT/build"
cmake --build "$ROOT/build" -j "$JOBS"
step "Tests: both flavours"
# The development flavour's suites (less the few whose cases the sanitizer
# build shortens), played quizzes and scripted runs, whose checks the
# sanitizer step makes again, are left to that step (Tests/CMakeLists.txt
# names them).
(cd "$ROOT/build" && ctest -j "$TEST_JOBS" --output-on-failure --timeout 600 -LE '^SanitizerRepeats$')

step "Build: ThreadSanitizer (suites that start threads)"
configure "$ROOT/build-tsan" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBIAN_TSAN=ON
tsan_targets=()
tsan_labels=""
for suite in "${THREADED_SUITES[@]}"; do
  case $suite in
    Platform) tsan_targets+=(PlatformTests) ;;
    *) tsan_targets+=("${suite}Tests_debug") ;;
  esac
  tsan_labels+="${tsan_labels:+|}$suite"
done
# The save suite runs the save-file dump tool; the asset suite reads the
# sample disc.
cmake --build "$ROOT/build-tsan" -j "$JOBS" --target "${tsan_targets[@]}" savedump sample_disc
step "Tests: ThreadSanitizer (${THREADED_SUITES[*]})"
# Cases that run on one thread only run slowly under ThreadSanitizer: the
# drawing suites' shader, render and copy cases (through Mesa, which is not
# instrumented) and the heap's long single-threaded model runs.
(cd "$ROOT/build-tsan" && ctest -j "$TEST_JOBS" --output-on-failure --timeout 900 -L "^($tsan_labels)\$" \
   -E '\.release$|^GX(ShaderGen|Render|Copy)\.|^XQMemNormalModel\.')

step "Build: AddressSanitizer + UndefinedBehaviorSanitizer, with fuzz targets"
# The benchmarks are not built here (a benchmark under a sanitizer measures
# the sanitizer), nor the release flavour's demos, whose runs are step 1's
# (Tests/CMakeLists.txt).
# The suites run here in the development flavour, which compiles more of the
# code: its checks, reports and debug lists, which the release flavour leaves
# out.  What only the release flavour compiles is small (a few constants and
# shorter signatures), except in the heap (XQMem): its blocks are laid out
# apart, with the small-block allocator, and the sanitizer's poisoning follows
# that layout, so the heap's suite runs in both flavours.  Every suite's
# release flavour still runs in step 1, and every parser's fuzz target runs in
# both flavours below.
configure "$ROOT/build-asan" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORBIAN_SANITIZE=ON -DORBIAN_FUZZ=ON -DORBIAN_RELEASE_SUITES=XQMem
cmake --build "$ROOT/build-asan" -j "$JOBS"
step "Fuzz targets: ${FUZZ_SECONDS} s each, ${FUZZ_JOBS} at a time"
fuzz_one() {
  local f=$1 name corpus seeds
  name=$(basename "$f")
  corpus="$ROOT/build-asan/fuzz-corpus/$name"
  seeds="$ROOT/Tests/Fuzz/corpus/$(sed -E 's/_(debug|release)$//' <<<"$name")"
  mkdir -p "$corpus"
  local extra=() dict=()
  [ -d "$seeds" ] && extra+=("$seeds")
  # The development flavour's target starts from every input the release
  # flavour's found: its engine and game are not instrumented for coverage
  # (cmake/OrbianSanitizers.cmake), and it runs those inputs with its checks
  # and reports.
  case $name in
    *_debug) [ -d "${corpus%_debug}_release" ] && extra+=("${corpus%_debug}_release") ;;
  esac
  # The sample disc's files of the target's kind (Data/FuzzSeeds.cmake).
  [ -d "$ROOT/build-asan/fuzz-seeds/$(basename "$seeds")" ] && extra+=("$ROOT/build-asan/fuzz-seeds/$(basename "$seeds")")
  [ -f "$seeds.dict" ] && dict+=("-dict=$seeds.dict")
  if "$f" -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 "${dict[@]}" "$corpus" "${extra[@]}" \
       >"$ROOT/build-asan/fuzz-$name.log" 2>&1; then
    echo "--- $name: ok"
  else
    echo "--- $name: FAILED"; tail -n 40 "$ROOT/build-asan/fuzz-$name.log"; return 1
  fi
}
export -f fuzz_one
export ROOT FUZZ_SECONDS
# The release flavour's targets first (see fuzz_one).  Each runs through its
# link to its flavour's fuzzing program (Tests/CMakeLists.txt), which lists
# the targets it holds.
for flavour in release debug; do
  "$ROOT/build-asan/fuzz/orbian_fuzz_$flavour" --list | sed "s|^|$ROOT/build-asan/fuzz/|; s|\$|_$flavour|" |
    xargs -r -P "$FUZZ_JOBS" -I{} bash -c 'fuzz_one "$@"' _ {}
done

step "Tests: AddressSanitizer + UndefinedBehaviorSanitizer"
# Every check of the development flavour, and beside them, one at a time,
# the heap's suite in the release flavour (see above; run before them, its
# one long case kept the other processors idle), whose log follows.  The
# release flavour's program runs (the played quizzes, the pictures) ran in
# step 1; here they would play the same games over the same code again, a
# third of this step's time, for the few lines that only the release flavour
# compiles.
heap_log="$ROOT/build-asan/heap-release.log"
(cd "$ROOT/build-asan" && ctest -j 1 --output-on-failure --timeout 900 -L '^XQMem$' -R '\.release$' >"$heap_log" 2>&1) &
heap=$!
(cd "$ROOT/build-asan" && ctest -j "$TEST_JOBS" --output-on-failure --timeout 900 -E '\.release$') || { wait "$heap" || cat "$heap_log"; exit 1; }
heap_status=0
wait "$heap" || heap_status=$?
echo; echo "--- The heap's suite, release flavour:"
if [ "$heap_status" -ne 0 ]; then cat "$heap_log"; exit 1; fi
grep -E 'tests passed|Total Test time' "$heap_log"
