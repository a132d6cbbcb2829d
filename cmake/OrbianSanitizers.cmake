# Sanitizer and fuzzer flags, applied to the whole tree when enabled.
if(ORBIAN_SANITIZE AND ORBIAN_TSAN)
  message(FATAL_ERROR "ORBIAN_SANITIZE and ORBIAN_TSAN cannot be combined")
endif()

if(ORBIAN_SANITIZE)
  set(ORBIAN_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  # -O1 with line tables: readable reports at a fraction of a full debug build's cost.
  add_compile_options(${ORBIAN_SAN_FLAGS} -O1 -gline-tables-only)
  add_link_options(${ORBIAN_SAN_FLAGS})
  add_compile_definitions(ORBIAN_ASAN=1)
endif()

if(ORBIAN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -gline-tables-only)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(ORBIAN_TSAN=1)
endif()

if(ORBIAN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORBIAN_FUZZ needs clang (libFuzzer)")
  endif()
  # The fuzz targets' coverage instrumentation, which guides the fuzzer.  Not
  # applied to the whole tree: it made the checks that share this build
  # (the development flavour's suites and program runs) take two thirds as
  # long again.  It instruments what the fuzz targets need to see
  # (orbian_add_fuzz_coverage): the console layer, which both flavours
  # share, the release flavour's engine, game and placeholders (if any), and each
  # fuzz target's own source.  The development flavour's targets fuzz with
  # the console layer's coverage only, from the inputs the release
  # flavour's found (scripts/test.sh runs those first).
  set(ORBIAN_COVERAGE_FLAGS -fsanitize=fuzzer-no-link)
endif()

# orbian_add_fuzz_coverage(<target>): instruments a target's sources for the
# fuzz targets' coverage, in a fuzzing build.
function(orbian_add_fuzz_coverage target)
  if(ORBIAN_FUZZ)
    target_compile_options(${target} PRIVATE ${ORBIAN_COVERAGE_FLAGS})
  endif()
endfunction()
