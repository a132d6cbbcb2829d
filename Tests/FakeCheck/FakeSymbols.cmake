# Fails when a fake defines a symbol that none of the placeholders it replaces
# defines: a fake stands in only for code not built yet, never for real code
# that it would win over by the order of the link.  Its own test interface
# (functions named Fake..., and what they own) is its own.
#
#   cmake -DNM=<nm> -DLIST=<file written by the build> -P FakeSymbols.cmake
#
# LIST sets ORBIAN_CHECK_FAKES (the fakes), and for each fake F
# ORBIAN_CHECK_OBJECTS_F (its object files), ORBIAN_CHECK_REPLACES_F (the
# placeholders it names) and ORBIAN_CHECK_ALLOWED_F (symbols of real code it
# still replaces, by their demangled names); ORBIAN_CHECK_PLACEHOLDER_OBJECTS
# holds every placeholder's object file.
cmake_minimum_required(VERSION 3.16)
include(${LIST})

# The strong external symbols an object file defines, demangled, one a line.
function(strong_symbols object out)
  execute_process(COMMAND ${NM} --defined-only --extern-only -C ${object} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${object}")
  endif()
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(names "")
  foreach(line IN LISTS lines)
    # Weak definitions (inline functions, templates, vtables) never replace
    # anything: only T, D, B, R and G definitions count.
    if(line MATCHES "^[0-9a-fA-F]* [TDBRG] (.*)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(fake IN LISTS ORBIAN_CHECK_FAKES)
  set(known "")
  foreach(placeholder IN LISTS ORBIAN_CHECK_REPLACES_${fake})
    set(found FALSE)
    foreach(object IN LISTS ORBIAN_CHECK_PLACEHOLDER_OBJECTS)
      get_filename_component(file ${object} NAME)
      if(file MATCHES "^${placeholder}\\.c(pp)?\\.o(bj)?$")
        strong_symbols(${object} names)
        list(APPEND known ${names})
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      list(APPEND failures "${fake} names ${placeholder}, which has no object file")
    endif()
  endforeach()
  foreach(object IN LISTS ORBIAN_CHECK_OBJECTS_${fake})
    strong_symbols(${object} names)
    foreach(name IN LISTS names)
      if(name MATCHES "^Fake" OR name MATCHES "^guard variable for Fake")
        continue()
      endif()
      if(name IN_LIST known OR name IN_LIST ORBIAN_CHECK_ALLOWED_${fake})
        continue()
      endif()
      list(APPEND failures "${fake} defines ${name}, which no placeholder it replaces defines")
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Fakes that replace more than placeholders:\n  ${text}")
endif()
message(STATUS "Every fake defines only its placeholders' symbols and its own test interface")
