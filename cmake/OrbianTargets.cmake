# Target helpers: every engine, game, test and fuzz target is made here, so that
# adding a module means adding a folder, not editing the build.

set(ORBIAN_ROOT ${CMAKE_SOURCE_DIR})
set(ORBIAN_FLAVOURS debug release)

# Include roots of engine and game code.
set(ORBIAN_CORE_INCLUDES
  ${ORBIAN_ROOT}/QFLib/Include
  ${ORBIAN_ROOT}/QFLib/Src
  ${ORBIAN_ROOT}/Code)

# The program entry lives in this file; it is compiled into each deliverable and
# kept out of the libraries so that test executables can bring their own main.
set(ORBIAN_ENTRY_SOURCE ${ORBIAN_ROOT}/QFLib/Src/QFSys/Shared/QFSysEntry.cpp)

# Engine and game sources of one flavour.
function(orbian_core_sources out)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${ORBIAN_ROOT}/QFLib/Src/*.cpp
    ${ORBIAN_ROOT}/QFLib/Src/*.c
    ${ORBIAN_ROOT}/Code/*.cpp
    ${ORBIAN_ROOT}/Code/*.c)
  list(REMOVE_ITEM srcs ${ORBIAN_ENTRY_SOURCE})
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# Flavour settings that every target of a flavour carries.
function(orbian_flavour_settings target release)
  target_compile_definitions(${target} PUBLIC ORBIAN_RELEASE_BUILD=${release})
  target_include_directories(${target} PUBLIC ${ORBIAN_CORE_INCLUDES})
endfunction()

# orbian_core_<flavour>: the engine (QFLib) and the game (Code) of one flavour.
function(orbian_add_core flavour release)
  orbian_core_sources(srcs)
  set(target orbian_core_${flavour})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    orbian_warnings(${target})
    orbian_flavour_settings(${target} ${release})
    target_link_libraries(${target} PUBLIC orbian_platform Threads::Threads)
    foreach(dep IN LISTS ORBIAN_CORE_EXTRA_LIBS)
      target_link_libraries(${target} PUBLIC ${dep})
    endforeach()
  else()
    add_library(${target} INTERFACE)
    target_compile_definitions(${target} INTERFACE ORBIAN_RELEASE_BUILD=${release})
    target_include_directories(${target} INTERFACE ${ORBIAN_CORE_INCLUDES})
    target_link_libraries(${target} INTERFACE orbian_platform Threads::Threads)
  endif()
endfunction()

# A deliverable program of one flavour, written beside the sample disc.
function(orbian_add_program name flavour)
  add_executable(${name} ${ORBIAN_ENTRY_SOURCE})
  orbian_warnings(${name})
  target_link_libraries(${name} PRIVATE orbian_core_${flavour})
  target_compile_definitions(${name} PRIVATE
    ORBIAN_PROGRAM_NAME="${name}"
    ORBIAN_DEFAULT_DISC_NAME="disc")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(${name} sample_disc)
endfunction()
