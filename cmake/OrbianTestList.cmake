# Read by ctest as it starts (see OrbianTestDiscovery.cmake): lists one suite
# program's cases, unless the list it left is newer than the program and the
# include, and registers them.  The variables ORBIAN_LIST_* name the program
# and say how.
# (ctest reads this with its own old policies; an include has its own scope.)
cmake_policy(VERSION 3.25)
if(NOT EXISTS "${ORBIAN_LIST_PROGRAM}")
  # A test that fails, naming what is missing; with the flavour's suffix, so
  # that leaving out a flavour's tests (-E '\.release$') leaves it out too.
  add_test("${ORBIAN_LIST_TARGET}_NOT_BUILT${ORBIAN_LIST_SUFFIX}" "${ORBIAN_LIST_TARGET}_NOT_BUILT")
  set_tests_properties("${ORBIAN_LIST_TARGET}_NOT_BUILT${ORBIAN_LIST_SUFFIX}" PROPERTIES LABELS "${ORBIAN_LIST_LABEL}")
  return()
endif()

# Also listed again when the configuration wrote this include anew (a label
# that changed; cmake leaves an include it would write alike untouched).
if(NOT EXISTS "${ORBIAN_LIST_FILE}" OR "${ORBIAN_LIST_PROGRAM}" IS_NEWER_THAN "${ORBIAN_LIST_FILE}"
   OR "${ORBIAN_LIST_INCLUDE}" IS_NEWER_THAN "${ORBIAN_LIST_FILE}")
  execute_process(COMMAND "${ORBIAN_LIST_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${ORBIAN_LIST_DIRECTORY}"
    TIMEOUT 60
    OUTPUT_VARIABLE orbian_list_output
    ERROR_VARIABLE orbian_list_error
    RESULT_VARIABLE orbian_list_result)
  set(orbian_list_script "")
  if(NOT orbian_list_result EQUAL 0)
    # A program that cannot list its cases is a failing test, not a silent gap.
    string(REPLACE "\n" " " orbian_list_error "${orbian_list_error}")
    string(APPEND orbian_list_script
      "add_test([==[${ORBIAN_LIST_TARGET}_LIST_FAILED${ORBIAN_LIST_SUFFIX}]==] sh -c [==[echo 'listing the cases failed (${orbian_list_result}): ${orbian_list_error}'; exit 1]==])\n"
      "set_tests_properties([==[${ORBIAN_LIST_TARGET}_LIST_FAILED${ORBIAN_LIST_SUFFIX}]==] PROPERTIES LABELS [==[${ORBIAN_LIST_LABEL}]==])\n")
  else()
    # "Fixture." lines (a parameterised one followed by a comment), then
    # "  Case" lines (also perhaps with a comment).
    string(REPLACE "\n" ";" orbian_list_lines "${orbian_list_output}")
    set(orbian_list_fixture "")
    set(orbian_list_fixtures "")
    foreach(orbian_list_line IN LISTS orbian_list_lines)
      if(orbian_list_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(orbian_list_fixture "${CMAKE_MATCH_1}")
      elseif(orbian_list_line MATCHES "^  ([^ ]+)" AND NOT orbian_list_fixture STREQUAL "")
        set(orbian_list_case "${CMAKE_MATCH_1}")
        if(ORBIAN_LIST_PROCESS STREQUAL "case")
          set(orbian_list_name "${orbian_list_fixture}.${orbian_list_case}${ORBIAN_LIST_SUFFIX}")
          string(APPEND orbian_list_script
            "add_test([==[${orbian_list_name}]==] [==[${ORBIAN_LIST_PROGRAM}]==] [==[--gtest_filter=${orbian_list_fixture}.${orbian_list_case}]==])\n"
            "set_tests_properties([==[${orbian_list_name}]==] PROPERTIES LABELS [==[${ORBIAN_LIST_LABEL}]==] WORKING_DIRECTORY [==[${ORBIAN_LIST_DIRECTORY}]==])\n")
        elseif(NOT orbian_list_fixture IN_LIST orbian_list_fixtures)
          list(APPEND orbian_list_fixtures "${orbian_list_fixture}")
          set(orbian_list_name "${orbian_list_fixture}${ORBIAN_LIST_SUFFIX}")
          string(APPEND orbian_list_script
            "add_test([==[${orbian_list_name}]==] [==[${ORBIAN_LIST_PROGRAM}]==] [==[--gtest_filter=${orbian_list_fixture}.*]==] --each-in-child)\n"
            "set_tests_properties([==[${orbian_list_name}]==] PROPERTIES LABELS [==[${ORBIAN_LIST_LABEL}]==] WORKING_DIRECTORY [==[${ORBIAN_LIST_DIRECTORY}]==])\n")
        endif()
      endif()
    endforeach()
  endif()
  # Written aside under a name of this run's own: two ctest runs that start
  # in one build folder at once (the test command's sanitizer step runs two)
  # may both list the program, and one must never include the other's half
  # written list (its cases would silently not run).
  string(RANDOM LENGTH 12 orbian_list_tag)
  file(WRITE "${ORBIAN_LIST_FILE}.${orbian_list_tag}" "${orbian_list_script}")
  if(orbian_list_result EQUAL 0)
    file(RENAME "${ORBIAN_LIST_FILE}.${orbian_list_tag}" "${ORBIAN_LIST_FILE}")
  else()
    # Not kept: the next ctest lists the cases again.
    file(REMOVE "${ORBIAN_LIST_FILE}")
    include("${ORBIAN_LIST_FILE}.${orbian_list_tag}")
    file(REMOVE "${ORBIAN_LIST_FILE}.${orbian_list_tag}")
    return()
  endif()
endif()
include("${ORBIAN_LIST_FILE}")
