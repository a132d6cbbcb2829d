#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   1. both flavours with the default compiler, every suite under ctest;
#   2. the console layer's suites under ThreadSanitizer;
#   3. both flavours again with AddressSanitizer and UndefinedBehaviorSanitizer
#      (clang): every fuzz target for a fixed time, then every suite under ctest,
#      whose summary ends the log.
# Exits non-zero on the first failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$ROOT/scripts/setup.sh"
FUZZ_SECONDS=${FUZZ_SECONDS:-5}
start=$(date +%s)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

step() { echo; echo "=== $* ($(( $(date +%s) - start )) s)"; }

step "Build: both flavours"
configure "$ROOT/build"
cmake --build "$ROOT/build" -j "$JOBS"
step "Tests: both flavours"
(cd "$ROOT/build" && ctest -j "$JOBS" --output-on-failure --timeout 600)

step "Build: ThreadSanitizer (console layer)"
configure "$ROOT/build-tsan" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBIAN_TSAN=ON
cmake --build "$ROOT/build-tsan" -j "$JOBS" --target PlatformTests
step "Tests: ThreadSanitizer (console layer)"
"$ROOT/build-tsan/tests/PlatformTests" --gtest_brief=1

step "Build: AddressSanitizer + UndefinedBehaviorSanitizer, with fuzz targets"
configure "$ROOT/build-asan" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORBIAN_SANITIZE=ON -DORBIAN_FUZZ=ON
cmake --build "$ROOT/build-asan" -j "$JOBS"
step "Fuzz targets: ${FUZZ_SECONDS} s each, ${JOBS} at a time"
fuzz_one() {
  local f=$1 name corpus seeds
  name=$(basename "$f")
  corpus="$ROOT/build-asan/fuzz-corpus/$name"
  seeds="$ROOT/Tests/Fuzz/corpus/$(sed -E 's/_(debug|release)$//' <<<"$name")"
  mkdir -p "$corpus"
  local extra=()
  [ -d "$seeds" ] && extra+=("$seeds")
  if "$f" -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 "$corpus" "${extra[@]}" \
       >"$ROOT/build-asan/fuzz-$name.log" 2>&1; then
    echo "--- $name: ok"
  else
    echo "--- $name: FAILED"; tail -n 40 "$ROOT/build-asan/fuzz-$name.log"; return 1
  fi
}
export -f fuzz_one
export ROOT FUZZ_SECONDS
{ find "$ROOT/build-asan/fuzz" -maxdepth 1 -name 'fuzz_*' -type f 2>/dev/null || true; } | sort | xargs -r -P "$JOBS" -I{} bash -c 'fuzz_one "$@"' _ {}

step "Tests: AddressSanitizer + UndefinedBehaviorSanitizer"
(cd "$ROOT/build-asan" && ctest -j "$JOBS" --output-on-failure --timeout 900)

