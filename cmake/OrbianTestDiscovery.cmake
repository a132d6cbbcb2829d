# How ctest runs the suites' GoogleTest cases.
#
# ORBIAN_TEST_PROCESS=fixture (the default): one ctest test per fixture and
# flavour, "<Fixture>.<flavour>", which runs the fixture's cases in one
# program, each in a child process of its own (the suites' main, option
# --each-in-child): every case still starts from a fresh program's state,
# while the program is loaded and initialised once per fixture instead of
# once per case.  On a small machine that start-up was most of the test
# command's time.
# ORBIAN_TEST_PROCESS=case: one ctest test per case, "<Fixture>.<Case>.<flavour>",
# each its own program.
#
# Either way the cases are listed when ctest starts (the suite program is run
# with --gtest_list_tests whenever it is newer than the list it left).
set(ORBIAN_TEST_PROCESS fixture CACHE STRING "ctest test per GoogleTest fixture (fixture) or per case (case)")
set_property(CACHE ORBIAN_TEST_PROCESS PROPERTY STRINGS fixture case)
if(NOT ORBIAN_TEST_PROCESS MATCHES "^(fixture|case)$")
  message(FATAL_ERROR "ORBIAN_TEST_PROCESS is fixture or case, not ${ORBIAN_TEST_PROCESS}")
endif()

# orbian_discover_tests(<target> <suffix> <labels>): registers the cases of a
# suite program, as ORBIAN_TEST_PROCESS says, with the suffix after each name
# and the labels (a list) on each test.
function(orbian_discover_tests target suffix label)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests_${ORBIAN_TEST_PROCESS}.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(ORBIAN_LIST_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(ORBIAN_LIST_TARGET [==[${target}]==])
set(ORBIAN_LIST_SUFFIX [==[${suffix}]==])
set(ORBIAN_LIST_LABEL [==[${label}]==])
set(ORBIAN_LIST_PROCESS [==[${ORBIAN_TEST_PROCESS}]==])
set(ORBIAN_LIST_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(ORBIAN_LIST_FILE [==[${list_file}]==])
set(ORBIAN_LIST_INCLUDE [==[${include_file}]==])
include([==[${ORBIAN_ROOT}/cmake/OrbianTestList.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
