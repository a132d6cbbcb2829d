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
  # Instrument everything for coverage; only the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
